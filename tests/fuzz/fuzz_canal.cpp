// The remote query channel's envelope: the decoder and decipherer on
// arbitrary text, and the reading of the deciphered lines (data source name,
// request kind, the single-statement check) on arbitrary lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/text/StringList.h"
#include "web/channel/Canal.h"

namespace {
const std::string kClave = "Canal-13-fuzz";

void Lineas(const std::string& texto) {
  const TStringList peticion(texto);
  const std::string base = peticion.Values("BASE");
  const std::string orden = peticion.Values("ORDEN");
  const std::string tipo = canal::TipoDeOrden(orden);
  if (tipo.size() > orden.size()) std::abort();
  if (canal::EsOrigenValido(base))
    for (char c : base)
      if (c == ';' || c == '=' || c == '{' || c == '}') std::abort();
  // A statement with nothing after its first ";" is a single one.
  const std::size_t p = orden.find(';');
  if (p != std::string::npos && orden.find_first_of("'\"-/", 0) == std::string::npos &&
      orden.find_first_not_of(" ;\t", p) == std::string::npos && !canal::EsSentenciaUnica(orden))
    std::abort();
  if (orden.find_first_of(";'\"-/") == std::string::npos && !canal::EsSentenciaUnica(orden)) std::abort();
  // A text taken as a single statement has no ";" but at its end.
  if (canal::EsSentenciaUnica(orden) && p != std::string::npos &&
      orden.find_first_not_of(" ;\t", p) != std::string::npos)
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size);
  // As an envelope: whatever it holds deciphers to some text of bounded size.
  const std::string texto = RecuperaBD(in, kClave);
  if (texto.size() > in.size()) std::abort();
  Lineas(texto);
  // As the deciphered request itself.
  Lineas(in);
  // The envelope of any text gives that text back.
  if (RecuperaBD(COnvierteBD(in, kClave), kClave) != in) std::abort();
  return 0;
}
