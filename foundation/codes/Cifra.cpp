#include "foundation/codes/Cifra.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "platform/text/Cp1252.h"
#include "platform/base/SysUtils.h"

namespace {

// Bits of the key: bits 6..0 of its first byte, then bits 7..0 of each
// following byte, then round again from bit 7 of the first byte.
class BitsDeClave {
 public:
  explicit BitsDeClave(std::string_view key) : key_(key) {}
  bool Siguiente() {
    mask_ >>= 1;
    if (mask_ == 0) {
      mask_ = 128;
      if (++pos_ >= key_.size()) pos_ = 0;
    }
    return (static_cast<unsigned char>(key_[pos_]) & mask_) != 0;
  }

 private:
  std::string_view key_;
  std::size_t pos_ = 0;
  unsigned mask_ = 128;
};

unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

// With 1 the 2-bit groups 7-6 and 5-4 trade places, with 0 the groups 3-2 and 1-0.
void Paso2(std::string_view key, std::string& data) {
  BitsDeClave bits(key);
  for (char& ch : data) {
    const unsigned b = Byte(ch);
    if (bits.Siguiente())
      ch = static_cast<char>((b & 0x0F) | ((b & 0xC0) >> 2) | ((b & 0x30) << 2));
    else
      ch = static_cast<char>((b & 0xF0) | ((b & 0x0C) >> 2) | ((b & 0x03) << 2));
  }
}

void CambiaMitades(char& ch) {
  const unsigned b = Byte(ch);
  ch = static_cast<char>(((b & 0x0F) << 4) | (b >> 4));
}

// Pairs of bytes: the key bit picks which byte of the pair has its halves
// swapped; the last byte of an odd length is not touched.
void Paso4(std::string_view key, std::string& data) {
  BitsDeClave bits(key);
  for (std::size_t i = 0; i + 1 < data.size(); i += 2)
    CambiaMitades(data[bits.Siguiente() ? i : i + 1]);
}

// Groups of four blocks of s bytes: the key bit picks whether the first two
// or the last two blocks trade places; a block cut by the end of the data is
// exchanged only as far as both blocks reach.
void PasoBloques(std::string_view key, std::string& data, std::size_t s) {
  BitsDeClave bits(key);
  const std::size_t n = data.size();
  for (std::size_t p = 0; p + 1 < n; p += 4 * s) {
    const std::size_t q = bits.Siguiente() ? p : p + 2 * s;
    if (q + s >= n) continue;  // the second block starts past the end
    const std::size_t c = std::min(s, n - q - s);
    for (std::size_t k = 0; k < c; ++k) std::swap(data[q + k], data[q + s + k]);
  }
}

}  // namespace

void HtodoCifra(std::string_view key, std::string& data, bool descifra) {
  const std::size_t n = data.size();
  if (n == 0) return;
  if (key.empty()) throw Exception("Cifra: clave vacía"_w);
  if (!descifra) {
    Paso2(key, data);
    Paso4(key, data);
    for (std::size_t s = 1; s < n; s *= 2) PasoBloques(key, data, s);
  } else {
    std::size_t s = 1;
    while (s * 2 < n) s *= 2;
    for (; n > 1 && s >= 1; s /= 2) PasoBloques(key, data, s);
    Paso4(key, data);
    Paso2(key, data);
  }
}

void Cifra(std::string_view key, std::string& data) { HtodoCifra(key, data, false); }
void DesCifra(std::string_view key, std::string& data) { HtodoCifra(key, data, true); }
