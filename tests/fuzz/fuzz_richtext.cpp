// Reads arbitrary bytes as a rich-text document, lays it out in a width taken
// from the first byte and paints it: it must never crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/draw/PdfBox.h"
#include "platform/base/SysUtils.h"
#include "render/xml/XmlDocumento.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TPdfBox box;  // measuring and drawing on its scratch surface
  if (size < 1) return 0;
  const int ancho = 1 + data[0] * 8;
  std::string texto(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    TXmlDocumento d(texto);
    EstilosBloqueXML(d.Estilos);
    d.Formatea(box.Canvas(), ancho, false);
    d.Suma(10, 10);
    d.Paint(box.Canvas(), false);
  } catch (const Exception&) {
  }
  std::string r;
  AjustaTW(texto, "<t w=40>", 100, r, 350);
  SacaTab(texto);
  return 0;
}
