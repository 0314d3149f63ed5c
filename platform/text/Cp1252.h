// platform/text: stands in for the system text routines: Windows-1252 text, string lists, delimited text and the checked Format.
// Windows-1252 text: the program keeps every text as Windows-1252 bytes in
// std::string. Source files are UTF-8, so a literal with non-ASCII letters
// is written with the suffix _w, which converts it at compile time:
//
//     std::string s = "Acceso no válido: ("_w;
//
// A literal with a character that Windows-1252 cannot hold does not compile.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cp1252 {

// Unicode code point -> Windows-1252 byte, or -1 when it has none.
constexpr int FromCodePoint(unsigned cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  switch (cp) {
    case 0x20AC: return 0x80; case 0x201A: return 0x82; case 0x0192: return 0x83;
    case 0x201E: return 0x84; case 0x2026: return 0x85; case 0x2020: return 0x86;
    case 0x2021: return 0x87; case 0x02C6: return 0x88; case 0x2030: return 0x89;
    case 0x0160: return 0x8A; case 0x2039: return 0x8B; case 0x0152: return 0x8C;
    case 0x017D: return 0x8E; case 0x2018: return 0x91; case 0x2019: return 0x92;
    case 0x201C: return 0x93; case 0x201D: return 0x94; case 0x2022: return 0x95;
    case 0x2013: return 0x96; case 0x2014: return 0x97; case 0x02DC: return 0x98;
    case 0x2122: return 0x99; case 0x0161: return 0x9A; case 0x203A: return 0x9B;
    case 0x0153: return 0x9C; case 0x017E: return 0x9E; case 0x0178: return 0x9F;
    default: return -1;
  }
}

// Windows-1252 byte -> Unicode code point; 0 for the five undefined bytes.
unsigned ToCodePoint(unsigned char b);

template <std::size_t N>
struct Literal {
  char bytes[N]{};
  std::size_t size = 0;
  consteval Literal(const char (&s)[N]) {
    std::size_t o = 0;
    for (std::size_t i = 0; i + 1 < N;) {
      const unsigned c = static_cast<unsigned char>(s[i]);
      unsigned cp = 0;
      std::size_t len = 1;
      if (c < 0x80) {
        cp = c;
      } else if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F; len = 2;
      } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F; len = 3;
      } else {
        throw "literal holds a character outside Windows-1252";
      }
      if (i + len >= N) throw "truncated UTF-8 in literal";
      for (std::size_t k = 1; k < len; ++k) {
        const unsigned cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) throw "invalid UTF-8 in literal";
        cp = (cp << 6) | (cc & 0x3F);
      }
      const int b = FromCodePoint(cp);
      if (b < 0) throw "literal holds a character outside Windows-1252";
      bytes[o++] = static_cast<char>(b);
      i += len;
    }
    size = o;
  }
};

template <Literal L>
struct Stored {
  static constexpr Literal<sizeof(L.bytes)> value = L;
};

// Conversions at the edges. Utf8To1252 replaces what it cannot map by '?'.
std::string Utf8To1252(std::string_view utf8);
std::string ToUtf8(std::string_view text1252);
// Appends one code point as UTF-8 (one to four bytes); a surrogate or a
// number past U+10FFFF is written as U+FFFD.
void AppendUtf8(std::string& out, unsigned codePoint);

// Case of Windows-1252 letters (ASCII, the accented Latin-1 letters, Š Œ Ž Ÿ).
char Upper(char c);
char Lower(char c);

}  // namespace cp1252

template <cp1252::Literal L>
std::string operator""_w() {
  return std::string(cp1252::Stored<L>::value.bytes, cp1252::Stored<L>::value.size);
}
