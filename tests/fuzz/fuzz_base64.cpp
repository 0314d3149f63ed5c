// Base64 encoder and the tolerant decoder on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/codes/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::string decoded = rebase64c(in);
  // Each whole group of four characters gives at most three bytes and a shorter tail none, so 7
  // characters may decode to 3 bytes at most.
  if (decoded.size() > in.size() / 4 * 3) std::abort();
  if (rebase64c(Base64(decoded)) != decoded) std::abort();
  const std::string coded = Base64(in);
  // Padding fills the last group: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
  if (coded.size() != (size + 2) / 3 * 4 || rebase64c(coded) != in) std::abort();
  return 0;
}
