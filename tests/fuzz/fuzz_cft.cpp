// The ".cft" reader on arbitrary file contents: a settings text or one of its
// defined errors (Exception), nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/codes/Cft.h"
#include "foundation/codes/Cifra.h"
#include "foundation/codes/Claves.h"
#include "platform/base/SysUtils.h"

namespace {

void Lee(const std::string& content, std::string_view key) {
  try {
    LeeContenidoCft(content, "fuzz.cft", key);
  } catch (const Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size);
  // As the file's bytes.
  Lee(in, "CLAVE");
  // As the file's deciphered text, so that the header checks are reached.
  std::string file = in;
  Cifra(Claves().cft, file);
  Lee(file, "CLAVE");
  // With the key its header names, the body comes back.
  const std::size_t cr = in.find('\r');
  if (cr != std::string::npos && in.compare(0, 3, "Ctf") == 0 && cr > 3) {
    const std::string key = in.substr(3, cr - 3);
    std::string body = LeeContenidoCft(file, "fuzz.cft", key);
    Cifra(key, body);
    if (body != in.substr(cr + 1)) std::abort();
  }
  return 0;
}
