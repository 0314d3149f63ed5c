/*
 * Computes a CRC-32 byte by byte from a table built at compile time, and derives the stored
 * password text from it.
 */
#include "foundation/codes/Crc32.h"

#include <array>

#include "foundation/codes/Claves.h"

namespace {

constexpr std::array<std::uint32_t, 256> Tabla() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[n] = c;
  }
  return t;
}
constexpr auto kTabla = Tabla();

}  // namespace

// Works on the raw running value: the caller supplies the all-ones start and the final complement,
// as crc2 does.
void updcrc32(unsigned char byte, std::uint32_t& value) {
  value = kTabla[(value ^ byte) & 0xFF] ^ (value >> 8);
}

std::uint32_t crc2(std::string_view text) {
  std::uint32_t v = 0xFFFFFFFFu;
  for (char c : text) updcrc32(static_cast<unsigned char>(c), v);
  return ~v;
}

void Scramble(std::string_view user, std::string& password) {
  std::string t(user);
  t += Claves().separadorHash;
  t += password;
  const std::uint32_t crc = crc2(t);
  static constexpr char kDigitos[] = "GH23456789ABCDEF";
  std::string hash(8, ' ');
  // Takes the highest four bits first and keeps leading zeros, so the text always has eight
  // characters: 10AB0234 becomes "HGABG234".
  for (int i = 0; i < 8; ++i) hash[i] = kDigitos[(crc >> (28 - 4 * i)) & 0xF];
  password = hash;
}
