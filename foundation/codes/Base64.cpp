/*
 * Converts between bytes and Base64 text, each direction moving 24 bits at a time through an
 * unsigned value: three bytes on one side, four 6-bit digits on the other. The encoder picks
 * digits from the alphabet string and the decoder uses a reverse table built from that same string
 * at compile time. Neither direction keeps state or raises an error of its own; the decoder turns
 * odd input into some bytes instead of rejecting it, so callers have to check the result.
 */
#include "foundation/codes/Base64.h"

#include <array>
#include <cstddef>

namespace {

constexpr char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 6-bit value of each byte; 0 for characters outside the alphabet.
constexpr std::array<unsigned char, 256> Valores() {
  std::array<unsigned char, 256> v{};
  for (unsigned i = 0; i < 64; ++i) v[static_cast<unsigned char>(kAlfabeto[i])] = static_cast<unsigned char>(i);
  return v;
}
constexpr auto kValor = Valores();

}  // namespace

std::string Base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The casts keep bytes above 127 from being sign-extended into the higher bits of the group.
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kAlfabeto[(v >> 18) & 63];
    out += kAlfabeto[(v >> 12) & 63];
    out += kAlfabeto[(v >> 6) & 63];
    out += kAlfabeto[v & 63];
  }
  // One or two bytes can remain. "M" (4D hex) gives the digits 19 and 16 and two pads, "TQ==";
  // "Ma" gives "TWE=".
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    unsigned v = static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 16;
    if (rest == 2) v |= static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out += kAlfabeto[(v >> 18) & 63];
    out += kAlfabeto[(v >> 12) & 63];
    out += rest == 2 ? kAlfabeto[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string rebase64c(std::string_view text) {
  std::string limpio;
  limpio.reserve(text.size());
  for (char c : text)
    if (c != '\r' && c != '\n') limpio += c;

  std::string out;
  out.reserve(limpio.size() / 4 * 3);
  for (std::size_t g = 0; g + 4 <= limpio.size(); g += 4) {
    // Only the first character decides the skip; a blank further inside a group counts as a digit
    // of value 0.
    if (static_cast<unsigned char>(limpio[g]) <= 32) continue;
    unsigned v = 0;
    int relleno = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const char c = limpio[g + k];
      unsigned bits = kValor[static_cast<unsigned char>(c)];
      // An "=" in first place is not counted here and simply has the value 0.
      if (k > 0 && c == '=') {
        ++relleno;
        bits = 0;
      }
      v = (v << 6) | bits;
    }
    const char tres[3] = {static_cast<char>(v >> 16), static_cast<char>((v >> 8) & 0xFF),
                          static_cast<char>(v & 0xFF)};
    // "TQ==" has two pads, so only the first of the three bytes is kept.
    out.append(tres, relleno == 0 ? 3 : relleno == 1 ? 2 : 1);
  }
  return out;
}
