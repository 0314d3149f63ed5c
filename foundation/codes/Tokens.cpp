/*
 * Builds and reads two kinds of report token from an SID and a date. The KODE form packs decimal
 * digits into bytes, enciphers them and writes hexadecimal; the check form enciphers a readable
 * text with its own byte sum and writes Base64. Each reader undoes these steps in reverse and then
 * tests the plain text, by its digits or by its sum, giving the empty text on failure.
 */
#include "foundation/codes/Tokens.h"

#include <algorithm>

#include "foundation/codes/Base64.h"
#include "foundation/codes/Cifra.h"
#include "foundation/codes/Claves.h"
#include "platform/base/SysUtils.h"

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

int ValorHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string SumaDeCodigos(std::string_view s) {
  std::int64_t suma = 0;
  for (char c : s) suma += static_cast<unsigned char>(c);
  return IntToStr(suma);
}

}  // namespace

std::string PasaHexadecimal(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    const unsigned b = static_cast<unsigned char>(c);
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
  return out;
}

namespace esconde {

std::string Cifra(std::string_view key, std::int64_t sid, std::int64_t fecha) {
  if (sid < 0 || fecha < 0) return "";
  std::string d = IntToStr(sid) + IntToStr(fecha);
  // Packing needs pairs: SID 5 and date 20240131 give "520240131", nine digits, which becomes
  // "0520240131" and five bytes.
  if (d.size() % 2 != 0) d.insert(d.begin(), '0');
  std::string bytes(d.size() / 2, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(((d[2 * i] - '0') << 4) | (d[2 * i + 1] - '0'));
  ::Cifra(key, bytes);
  return PasaHexadecimal(bytes);
}

std::string DesCifra(std::string_view key, std::string_view token) {
  if (token.size() % 2 != 0) return "";
  std::string bytes(token.size() / 2, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int hi = ValorHex(token[2 * i]);
    const int lo = ValorHex(token[2 * i + 1]);
    if (hi < 0 || lo < 0) return "";
    bytes[i] = static_cast<char>((hi << 4) | lo);
  }
  try {
    ::DesCifra(key, bytes);
  } catch (const Exception&) {
    return "";
  }
  // Each packed byte holds two decimal digits, so its hexadecimal form is the digit string again;
  // a letter A to F shows that the token did not decipher properly.
  std::string digitos = PasaHexadecimal(bytes);
  const bool decimal =
      std::all_of(digitos.begin(), digitos.end(), [](char c) { return c >= '0' && c <= '9'; });
  return decimal ? digitos : "";
}

}  // namespace esconde

std::string SIDFECHACHECK(std::int64_t sid, std::int64_t fecha) {
  std::string s = IntToStr(fecha) + "-" + IntToStr(sid) + "-";
  // The sum covers the final "-" too: date 20240131 and SID 12 give "20240131-12-", whose codes
  // add up to 586.
  s += SumaDeCodigos(s);
  ::Cifra(Claves().check, s);
  return Base64(s);
}

std::string RETORNASIDFECHACHECK(std::string_view token) {
  std::string t = rebase64c(token);
  try {
    ::DesCifra(Claves().check, t);
  } catch (const Exception&) {
    return "";
  }
  // The sum follows the last "-", so the part up to and including it is what gets summed again and
  // compared.
  const std::size_t guion = t.rfind('-');
  const std::string h = guion == std::string::npos ? "" : t.substr(0, guion + 1);
  return h + SumaDeCodigos(h) == t ? t : "";
}
