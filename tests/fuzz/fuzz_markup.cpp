// Reads arbitrary bytes as report markup: it must never crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/PdfBox.h"
#include "platform/SysUtils.h"
#include "render/VelorHTML.h"

// fontconfig keeps its configuration (patterns of the default set) for the
// life of the process; that one-time allocation is not a leak of the reader.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TPdfBox box;  // measuring only: nothing is written
  std::string doc(reinterpret_cast<const char*>(data), size);
  TVelorHTML html;
  html.LienzoPDF = &box.Canvas();
  html.Margenes = {100, 100, 1000, 2800};
  html.Escala = 21;
  html.Divisor = 8;
  html.Documento = doc.c_str();
  try {
    html.Procesa();
  } catch (const Exception&) {
  }
  return 0;
}
