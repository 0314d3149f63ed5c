// The range bar's reading of limits and values on arbitrary input, split at
// 0x01 bytes into the reference text, the value and the previous value; a
// bar that is made is drawn, and its spans and colour are checked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "labcore/results/GraficoSOL.h"
#include "platform/draw/Canvas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::string partes[3];
  for (int i = 0; i < 2; ++i) {
    const std::size_t sep = in.find('\x01');
    if (sep == std::string_view::npos) break;
    partes[i] = std::string(in.substr(0, sep));
    in.remove_prefix(sep + 1);
  }
  partes[2] = std::string(in);
  graficosol::Barra b;
  if (!graficosol::Calcula(partes[0], partes[1], partes[2], b)) return 0;
  if (b.pBajo == 100) std::abort();
  if (b.color != graficosol::kVerde && b.color != graficosol::kAmarillo && b.color != graficosol::kRojo) std::abort();
  if (b.x1 != 151 && b.x1 != 152) std::abort();
  static TRasterCanvas canvas(graficosol::kAncho, graficosol::kAlto);
  graficosol::Dibuja(canvas, b);
  if (canvas.Pixel(0, 0) != graficosol::kNegro || canvas.Pixel(301, 41) != graficosol::kNegro) std::abort();
  return 0;
}
