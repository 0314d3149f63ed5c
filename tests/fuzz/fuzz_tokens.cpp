// The KODE and check token readers, and the cipher under them, on arbitrary
// input: readers give the empty text or a well-formed answer, never more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/codes/Base64.h"
#include "foundation/codes/Cifra.h"
#include "foundation/codes/Claves.h"
#include "foundation/codes/Tokens.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);

  const std::string digits = esconde::DesCifra(Claves().kode, in);
  if (!digits.empty() &&
      (digits.size() != in.size() || digits.find_first_not_of("0123456789") != std::string::npos))
    std::abort();

  const std::string check = RETORNASIDFECHACHECK(in);
  if (!check.empty()) {
    std::string again = check;
    Cifra(Claves().check, again);
    if (RETORNASIDFECHACHECK(Base64(again)) != check) std::abort();
  }

  // The cipher with a key taken from the input's first bytes.
  if (size >= 2) {
    const std::size_t keyLen = 1 + data[0] % 16 < size ? 1 + data[0] % 16 : size - 1;
    const std::string key(in.substr(1, keyLen));
    const std::string plain(in.substr(1 + keyLen));
    std::string text = plain;
    Cifra(key, text);
    if (text.size() != plain.size()) std::abort();
    DesCifra(key, text);
    if (text != plain) std::abort();
  }

  // Tokens made from numbers in the input read back.
  if (size >= 8) {
    std::int64_t sid = 0, fecha = 0;
    for (std::size_t i = 0; i < 4; ++i) sid = sid * 256 + data[i];
    for (std::size_t i = 4; i < 8; ++i) fecha = fecha * 256 + data[i];
    const std::string kode = esconde::DesCifra(Claves().kode, esconde::Cifra(Claves().kode, sid, fecha));
    std::string expected = std::to_string(sid) + std::to_string(fecha);
    if (expected.size() % 2) expected.insert(0, "0");
    if (kode != expected) std::abort();
    const std::string read = RETORNASIDFECHACHECK(SIDFECHACHECK(sid, fecha));
    const std::string head = std::to_string(fecha) + "-" + std::to_string(sid) + "-";
    if (read.compare(0, head.size(), head) != 0) std::abort();
  }
  return 0;
}
