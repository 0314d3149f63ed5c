/*
 * Converts text between Windows-1252 bytes and UTF-8 and changes letter case directly on the
 * bytes. Both conversions pass through a Unicode code point: ToUtf8 looks a byte up with
 * ToCodePoint and writes the result with AppendUtf8, while Utf8To1252 decodes a sequence and hands
 * it to FromCodePoint. What cannot be converted becomes '?' instead of raising an error. No state
 * is kept between calls.
 */
#include "platform/text/Cp1252.h"

namespace cp1252 {

namespace {
// Indexed by byte minus 0x80. A 0 marks 0x81, 0x8D, 0x8F, 0x90 and 0x9D; the other entries must
// stay the inverse of the switch in FromCodePoint.
constexpr unsigned kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

unsigned ToCodePoint(unsigned char b) {
  if (b >= 0x80 && b < 0xA0) return kHigh[b - 0x80];
  return b;
}

void AppendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // A lone surrogate is no character: the replacement character stands for it.
    if (cp >= 0xD800 && cp < 0xE000) cp = 0xFFFD;
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x110000) {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    AppendUtf8(out, 0xFFFD);  // past the last code point
  }
}

std::string ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char ch : text) {
    const unsigned cp = ToCodePoint(static_cast<unsigned char>(ch));
    // A real NUL byte also gives 0, so the byte itself is tested too and NUL passes through.
    if (cp == 0 && ch != '\0')
      out += '?';
    else
      AppendUtf8(out, cp);
  }
  return out;
}

std::string Utf8To1252(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned c = static_cast<unsigned char>(s[i]);
    std::size_t len = 1;
    unsigned cp = c;
    if (c >= 0x80) {
      if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
      else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
      else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
      else { out += '?'; ++i; continue; }
      if (i + len > s.size()) { out += '?'; break; }
      bool ok = true;
      for (std::size_t k = 1; k < len; ++k) {
        const unsigned cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) { ok = false; break; }
        // The euro sign, bytes E2 82 AC, goes 0x02, 0x82, 0x20AC.
        cp = (cp << 6) | (cc & 0x3F);
      }
      // Only the lead byte is passed over, so the byte that broke the sequence is read again by
      // itself: C3 41 gives "?A".
      if (!ok) { out += '?'; ++i; continue; }
    }
    const int b = FromCodePoint(cp);
    out += b < 0 ? '?' : static_cast<char>(b);
    i += len;
  }
  return out;
}

char Upper(char ch) {
  const unsigned char c = static_cast<unsigned char>(ch);
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  // 0xF7 is the division sign, no letter. 0xFF is left to the switch because 32 less would be
  // 0xDF, the sharp s.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char>(c - 32);
  switch (c) {
    case 0x9A: return static_cast<char>(0x8A);
    case 0x9C: return static_cast<char>(0x8C);
    case 0x9E: return static_cast<char>(0x8E);
    case 0xFF: return static_cast<char>(0x9F);
    default: return ch;
  }
}

char Lower(char ch) {
  const unsigned char c = static_cast<unsigned char>(ch);
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
  // 0xD7 is the multiplication sign, so it stays as it is.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char>(c + 32);
  switch (c) {
    case 0x8A: return static_cast<char>(0x9A);
    case 0x8C: return static_cast<char>(0x9C);
    case 0x8E: return static_cast<char>(0x9E);
    case 0x9F: return static_cast<char>(0xFF);
    default: return ch;
  }
}

}  // namespace cp1252
