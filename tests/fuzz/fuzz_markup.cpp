// Reads arbitrary bytes as report markup, lays them out and draws the first
// pages and the last: it must never crash, hang or leak.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/draw/PdfBox.h"
#include "platform/base/SysUtils.h"
#include "render/VelorHTML.h"

// fontconfig keeps its configuration (patterns of the default set) for the
// life of the process; that one-time allocation is not a leak of the reader.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TPdfBox box;  // measuring and drawing on its scratch surface: nothing is written
  std::string doc(reinterpret_cast<const char*>(data), size);
  TVelorHTML html;
  html.LienzoPDF = &box.Canvas();
  html.Margenes = {100, 100, 1000, 2800};
  html.Escala = 21;
  html.Divisor = 8;
  html.Documento = doc.c_str();
  try {
    html.Procesa();
    double suma = 0;
    for (int p = 1; p <= std::min(html.Paginas, 3); ++p) suma = html.Visualiza(p, suma);
    if (html.Paginas > 3) html.Visualiza(html.Paginas, suma);
  } catch (const Exception&) {
  }
  return 0;
}
