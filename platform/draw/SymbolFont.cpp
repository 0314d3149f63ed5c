#include "platform/draw/SymbolFont.h"

#include "platform/text/Cp1252.h"
#include "platform/base/SysUtils.h"

namespace symbolfont {
namespace {

// The Unicode character of a Symbol byte, or 0 when the byte keeps its
// Windows-1252 meaning.
unsigned Unicode(unsigned char b) {
  // Capitals A..Z and small letters a..z, in the font's order.
  static constexpr unsigned kMayusculas[26] = {
      0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C,
      0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396};
  static constexpr unsigned kMinusculas[26] = {
      0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC,
      0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6};
  if (b >= 'A' && b <= 'Z') return kMayusculas[b - 'A'];
  if (b >= 'a' && b <= 'z') return kMinusculas[b - 'a'];
  switch (b) {
    case 0x22: return 0x2200;  // for all
    case 0x24: return 0x2203;  // there exists
    case 0x27: return 0x220B;  // contains as member
    case 0x2A: return 0x2217;  // asterisk operator
    case 0x2D: return 0x2212;  // minus
    case 0x40: return 0x2245;  // approximately equal
    case 0x5C: return 0x2234;  // therefore
    case 0x5E: return 0x22A5;  // perpendicular
    case 0x7E: return 0x223C;  // tilde operator
    case 0xA1: return 0x03D2;
    case 0xA2: return 0x2032;  // prime
    case 0xA3: return 0x2264;  // less or equal
    case 0xA4: return 0x2044;  // fraction slash
    case 0xA5: return 0x221E;  // infinity
    case 0xA6: return 0x0192;
    case 0xA7: return 0x2663;
    case 0xA8: return 0x2666;
    case 0xA9: return 0x2665;
    case 0xAA: return 0x2660;
    case 0xAB: return 0x2194;
    case 0xAC: return 0x2190;
    case 0xAD: return 0x2191;
    case 0xAE: return 0x2192;
    case 0xAF: return 0x2193;
    case 0xB0: return 0x00B0;  // degree
    case 0xB1: return 0x00B1;  // plus-minus
    case 0xB2: return 0x2033;  // double prime
    case 0xB3: return 0x2265;  // greater or equal
    case 0xB4: return 0x00D7;  // multiplication
    case 0xB5: return 0x221D;  // proportional
    case 0xB6: return 0x2202;  // partial differential
    case 0xB7: return 0x2022;  // bullet
    case 0xB8: return 0x00F7;  // division
    case 0xB9: return 0x2260;  // not equal
    case 0xBA: return 0x2261;  // identical
    case 0xBB: return 0x2248;  // almost equal
    case 0xBC: return 0x2026;  // ellipsis
    case 0xC0: return 0x2135;
    case 0xC6: return 0x2205;  // empty set
    case 0xC7: return 0x2229;
    case 0xC8: return 0x222A;
    case 0xCE: return 0x2208;  // element of
    case 0xCF: return 0x2209;
    case 0xD1: return 0x2207;
    case 0xD2: return 0x00AE;
    case 0xD3: return 0x00A9;
    case 0xD4: return 0x2122;
    case 0xD5: return 0x220F;  // product
    case 0xD6: return 0x221A;  // square root
    case 0xD7: return 0x22C5;  // dot operator
    case 0xD8: return 0x00AC;
    case 0xD9: return 0x2227;
    case 0xDA: return 0x2228;
    case 0xDB: return 0x21D4;
    case 0xDC: return 0x21D0;
    case 0xDD: return 0x21D1;
    case 0xDE: return 0x21D2;
    case 0xDF: return 0x21D3;
    case 0xE5: return 0x2211;  // sum
    case 0xF2: return 0x222B;  // integral
    default: return 0;
  }
}

}  // namespace

bool EsSymbol(std::string_view face) { return SameText(face, "Symbol"); }

std::string ToUtf8(std::string_view symbol) {
  std::string out;
  out.reserve(symbol.size() * 2);
  for (const char ch : symbol) {
    const auto b = static_cast<unsigned char>(ch);
    const unsigned u = Unicode(b);
    if (u != 0)
      cp1252::AppendUtf8(out, u);
    else
      out += cp1252::ToUtf8(std::string_view(&ch, 1));
  }
  return out;
}

}  // namespace symbolfont
