// Reads arbitrary bytes as an XML page block of a report page and draws it
// on the PDF canvas and on a raster canvas: never a crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/draw/PdfBox.h"
#include "platform/base/SysUtils.h"
#include "render/VelorHTML.h"
#include "render/xml/BloqueXML.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TPdfBox box;
  static TRasterCanvas lienzo(200, 300, 96);
  const std::string bloque(reinterpret_cast<const char*>(data), size);
  for (bool pdf : {true, false}) {
    TVelorHTML html;
    tHTMLParrafo linea(&html);
    linea.TextoXML = bloque;
    html.ModoPDF = pdf;
    html.Escala = 21;
    html.Divisor = 8;
    PonEscalaXY(html.Escala, html.Divisor);
    html.OnLeeGrafico = [](const std::string& f, std::string& bytes) { bytes = f.substr(1); };
    try {
      DibujaBloqueXML(html, pdf ? box.Canvas() : static_cast<TCanvas&>(lienzo), linea, 150);
    } catch (const Exception&) {
    }
  }
  XmlAlturaMaxima(bloque);
  xmlSumata(bloque, "M", 100);
  Inicial(bloque);
  AjustaCabecera(bloque, 100);
  return 0;
}
