/*
 * Cuts a laid-out line into pieces, one per call: a run of bytes from 32 up, or a control byte
 * with its operands. The caller repeats Siguiente with the same position until it returns Fin, at
 * the end of the line, at a NUL or after a malformed code.
 */
#include "render/CodigoLinea.h"

namespace codigo {
namespace {

// Hexadecimal digits up to ";" (at most eight are taken; more are skipped).
bool Hex(const std::string& s, std::size_t& pos, int& out) {
  unsigned v = 0;
  int digits = 0;
  while (pos < s.size() && s[pos] != ';') {
    const char ch = s[pos++];
    int d;
    if (ch >= '0' && ch <= '9') d = ch - '0';
    else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
    else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
    else return false;
    if (digits++ < 8) v = v * 16 + static_cast<unsigned>(d);
  }
  if (pos >= s.size()) return false;
  ++pos;  // ";"
  // The top bit is cleared to keep the result from being negative: "FFFFFFFF;" gives 0x7FFFFFFF.
  out = static_cast<int>(v & 0x7FFFFFFF);
  return true;
}

}  // namespace

TPieza Siguiente(const std::string& s, std::size_t& pos) {
  TPieza p;
  // The position stays put, so further calls give Fin again.
  if (pos >= s.size() || s[pos] == '\0') return p;
  const auto u = static_cast<unsigned char>(s[pos]);
  if (u >= 32) {
    p.tipo = Pieza::Texto;
    // A longer run continues in the next call: 300 bytes come as 251 and 49.
    const std::size_t start = pos;
    while (pos < s.size() && static_cast<unsigned char>(s[pos]) >= 32 && pos - start < kMaxRun) ++pos;
    p.texto.assign(s, start, pos - start);
    return p;
  }
  p.tipo = Pieza::Codigo;
  p.codigo = u;
  ++pos;
  auto byte = [&](int& out) {
    if (pos >= s.size()) return false;
    out = static_cast<unsigned char>(s[pos++]);
    return true;
  };
  bool ok = true;
  switch (u) {
    case 1:
      ok = byte(p.sub) && Hex(s, pos, p.a);
      break;
    case 2:
      ok = byte(p.sub);
      if (ok && p.sub == 1) ok = byte(p.a);
      else if (ok && p.sub == 2) ok = Hex(s, pos, p.a);
      else if (ok && p.sub == 3) ok = Hex(s, pos, p.a) && Hex(s, pos, p.b) && Hex(s, pos, p.c);
      break;
    case 3:
      ok = byte(p.sub);
      break;
    case 4:
    case 6:
      ok = Hex(s, pos, p.a);
      break;
    case 10:
      ok = byte(p.sub);
      if (ok && (p.sub == 9 || p.sub == 10)) {
        // The text ends at the next byte 10, the same value that opened the code.
        const std::size_t end = s.find('\x0A', pos);
        if (end == std::string::npos) {
          ok = false;
        } else {
          p.texto.assign(s, pos, end - pos);
          pos = end + 1;
        }
      }
      break;
    default: break;  // 5, 7, 8, 16 and unknown codes have no operands
  }
  if (!ok) {
    // Half-read operands are dropped, and the next call also gives Fin.
    pos = s.size();
    p = TPieza{};
  }
  return p;
}

}  // namespace codigo
