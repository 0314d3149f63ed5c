// Template expander under arbitrary templates: the first byte picks what the
// handler does (answer, jump, pause), the rest is the template. Parse must
// end (jumps are bounded here, as the report builder bounds them) and never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "languages/Parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const unsigned mode = data[0];
  TParser p;
  p.Plantilla().SetText(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  int saltos = 0;
  p.OnToken = [&](TParser& s, std::string& token) {
    if ((mode & 1) && token[0] == '!' && saltos < 300) {
      ++saltos;
      s.Salta("#" + token.substr(1));
    }
    if (mode & 2) token = "<" + token + ">";
    if ((mode & 4) && token.size() == 1) s.Plantilla().Add("[" + token + "]");
    if (mode & 8) token.clear();
  };
  for (int i = 0; i < 4; ++i) p.Parse();
  if (p.Documento().size() > (64u << 20)) __builtin_trap();
  return 0;
}
