// Builds barcode symbols of arbitrary bytes in every symbology with
// arbitrary limits, and draws them: never a crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/draw/Canvas.h"
#include "render/barcode/Barcode.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TRasterCanvas lienzo(300, 100, 96);
  if (size < 4) return 0;
  TBarcode b;
  b.Tipo = static_cast<tBarcodeType>(data[0] % 9);
  b.SetBase(data[1] - 20);
  b.SetLongitud(data[2] - 5);
  b.SetAlto(data[3] * 10);
  b.SetTexto(std::string(reinterpret_cast<const char*>(data + 4), size - 4));
  if (data[0] & 0x80) b.SetCodigo(static_cast<int>(data[1]) * 65536 + data[2] * 256 + data[3]);
  const std::string& s = b.Simbolo();
  for (char e : s)
    if (e != 'X' && (e < '1' || e > '4')) __builtin_trap();
  b.GetAncho();
  b.Draw(lienzo, -50, 0);
  return 0;
}
