/*
 * Trims, folds, compares and replaces single-byte text, and converts numbers to and from text. The
 * Try functions hold the parsing rules and report failure by their result, leaving the output
 * untouched; the StrTo forms wrap them and raise EConvertError or give a default. Printing a float
 * goes through decimal digits: Digits15 or DigitsN turn the value into a digit string and an
 * exponent, and FloatToStr and FloatToStrFixed place the point. RoundFixed prints and parses
 * again, so rounded values agree with the printed ones.
 */
#include "platform/base/SysUtils.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/text/Cp1252.h"

namespace {
// Compared as unsigned: as a signed char, accented Windows-1252 letters (128 and up) would be
// negative and get trimmed too.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

std::string EInOutError::Motivo() const { return codigo_ ? std::strerror(codigo_) : std::string(); }

std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsTrimmed(s[b])) ++b;
  while (e > b && IsTrimmed(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

std::string TrimLeft(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && IsTrimmed(s[b])) ++b;
  return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
  std::size_t e = s.size();
  while (e > 0 && IsTrimmed(s[e - 1])) --e;
  return std::string(s.substr(0, e));
}

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

std::string AnsiUpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = cp1252::Upper(c);
  return r;
}

std::string AnsiLowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = cp1252::Lower(c);
  return r;
}

// Bytes outside a-z must match exactly, so accented letters that differ in case differ here;
// AnsiSameText is the one that folds them.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Orders by the byte value of the upper-cased letters, not as a dictionary would; when one text is
// the start of the other, the shorter comes first ("AB" before "abc").
int AnsiCompareText(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(cp1252::Upper(a[i]));
    const auto y = static_cast<unsigned char>(cp1252::Upper(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool AnsiSameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && AnsiCompareText(a, b) == 0;
}

bool StartsText(std::string_view prefix, std::string_view s) {
  return s.size() >= prefix.size() && SameText(prefix, s.substr(0, prefix.size()));
}

bool ContainsText(std::string_view s, std::string_view part) {
  return AnsiUpperCase(s).find(AnsiUpperCase(part)) != std::string::npos;
}

std::string StringReplace(std::string_view s, std::string_view old, std::string_view by,
                          unsigned flags) {
  // An empty `old` would be found at every position without `pos` moving on, so the replace-all
  // loop would never end.
  if (old.empty()) return std::string(s);
  const bool ignore = flags & rfIgnoreCase;
  // Only a search that ignores case needs folded copies to search in.
  std::string hayFolded, needleFolded;
  if (ignore) {
    // Folding maps byte for byte, so a position found in the folded copy is the same position in
    // `s`, and the untouched parts keep their own case.
    hayFolded = AnsiUpperCase(s);
    needleFolded = AnsiUpperCase(old);
  }
  const std::string_view hay = ignore ? std::string_view(hayFolded) : s;
  const std::string_view needle = ignore ? std::string_view(needleFolded) : old;
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (true) {
    const std::size_t f = hay.find(needle, pos);
    if (f == std::string::npos) break;
    out.append(s.substr(pos, f - pos));
    out.append(by);
    // Goes on after the match in the source, so the text put in is never searched: "a" by "aa" in
    // "aba" gives "aabaa".
    pos = f + old.size();
    if (!(flags & rfReplaceAll)) break;
  }
  out.append(s.substr(pos));
  return out;
}

bool TryStrToInt64(std::string_view s, std::int64_t& out) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return false;
  unsigned long long v = 0;
  // The negative side reaches one further, so "-9223372036854775808" is accepted while the same
  // digits without the sign are refused.
  const unsigned long long limit = neg ? 9223372036854775808ULL : 9223372036854775807ULL;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    // Tests before multiplying, because v * base + d could wrap round. For 9223372036854775808
    // without a sign, v is 922337203685477580 at the last digit and (limit - 8) / 10 is
    // 922337203685477579, so it is refused.
    if (v > (limit - static_cast<unsigned>(d)) / static_cast<unsigned>(base)) return false;
    v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
  }
  // Negated while still unsigned, since the magnitude of the smallest value does not fit in a
  // signed 64-bit number.
  out = neg ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
  return true;
}

bool TryStrToInt(std::string_view s, int& out) {
  std::int64_t v;
  if (!TryStrToInt64(s, v)) return false;
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(v);
  return true;
}

int StrToInt(std::string_view s) {
  int v;
  if (!TryStrToInt(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
  return v;
}

int StrToIntDef(std::string_view s, int def) {
  int v;
  return TryStrToInt(s, v) ? v : def;
}

std::int64_t StrToInt64Def(std::string_view s, std::int64_t def) {
  std::int64_t v;
  return TryStrToInt64(s, v) ? v : def;
}

std::string IntToStr(std::int64_t v) { return std::to_string(v); }

std::string IntToHex(std::uint64_t v, int digits) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string r;
  // A do loop, so that 0 still gives one digit. `digits` is a minimum width: 26 at 4 gives "001A",
  // and longer numbers are not cut.
  do {
    r.insert(r.begin(), kHex[v & 15]);
    v >>= 4;
  } while (v);
  while (static_cast<int>(r.size()) < digits) r.insert(r.begin(), '0');
  return r;
}

bool TryStrToFloat(std::string_view sv, double& out) {
  const std::string s = Trim(sv);
  if (s.empty()) return false;
  // Only the characters of a plain decimal number: no "inf", "nan", hex floats.
  std::size_t i = 0;
  if (s[i] == '+' || s[i] == '-') ++i;
  std::size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  // Digits on either side of the point are enough: "5." and ".5" pass, "." and "-" do not.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t ed = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++ed;
    if (ed == 0) return false;
  }
  if (i != s.size()) return false;
  errno = 0;
  const double v = std::strtod(s.c_str(), nullptr);  // the process never sets a numeric locale
  // A well-formed number can still be too large: "1e999" becomes infinity in strtod and is
  // refused.
  if (!std::isfinite(v)) return false;
  out = v;
  return true;
}

double StrToFloat(std::string_view s) {
  double v;
  if (!TryStrToFloat(s, v))
    throw EConvertError("'" + std::string(s) + "' is not a valid floating point value");
  return v;
}

namespace {

// Decimal digits of |v| rounded to 15 significant digits: digits (no dot) and
// the decimal exponent of the first digit.
void Digits15(double v, std::string& digits, int& exp10) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
  // buf: d.dddddddddddddde[+-]xx
  digits.clear();
  digits += buf[0];
  digits.append(buf + 2, 14);
  // Index 17 is the sign of the exponent, after one digit, the point, 14 digits and the "e".
  // 1234.5 gives "12345" followed by ten zeros, and exponent 3.
  exp10 = std::atoi(buf + 17);
}

// The same with `n` significant digits (15 to 18), rounded half away from
// zero on the value's exact decimal expansion.
void DigitsN(double v, int n, std::string& digits, int& exp10) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.24e", std::fabs(v));
  // buf: d.ddd...(24)e[+-]xx
  std::string all;
  all += buf[0];
  all.append(buf + 2, 24);
  exp10 = std::atoi(buf + 27);
  digits = all.substr(0, static_cast<std::size_t>(n));
  if (all[static_cast<std::size_t>(n)] >= '5') {
    // Carries the rounding leftwards through nines. When all are nines the number gains a digit:
    // with three digits, 999 becomes 1000, kept as "100" with the exponent one higher.
    int i = n - 1;
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') digits[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0) {
      ++digits[static_cast<std::size_t>(i)];
    } else {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exp10;
    }
  }
}

}  // namespace

std::string FloatToStr(double v) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  if (v == 0) return "0";
  std::string d;
  int e;
  Digits15(v, d, e);
  while (d.size() > 1 && d.back() == '0') d.pop_back();
  std::string r = v < 0 ? "-" : "";
  // `e` is the power of ten of the first digit. 0.00012 has "12" and -4, giving "0." + "000" +
  // "12"; 1200 has "12" and 3, so two zeros are appended.
  if (e >= 15 || e < -5) {
    r += d[0];
    if (d.size() > 1) r += "." + d.substr(1);
    r += "E" + std::to_string(e);
  } else if (e < 0) {
    r += "0." + std::string(static_cast<std::size_t>(-e - 1), '0') + d;
  } else {
    if (static_cast<int>(d.size()) <= e + 1) {
      r += d + std::string(static_cast<std::size_t>(e + 1) - d.size(), '0');
    } else {
      r += d.substr(0, static_cast<std::size_t>(e + 1)) + "." +
           d.substr(static_cast<std::size_t>(e + 1));
    }
  }
  return r;
}

std::string FloatToStrFixed(double v, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 18) decimals = 18;
  if (!std::isfinite(v)) return FloatToStr(v);
  if (std::fabs(v) >= 1e18) {
    // Enough for the largest double: 309 integer digits, the point, 18 decimals and a sign.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
  }
  std::string d;
  int e = 0;
  if (v != 0) Digits15(v, d, e);
  else d = "0";
  // A value of more than 15 integer digits keeps them all (up to 18): its
  // digits come from the value itself.
  if (v != 0 && e >= 15) DigitsN(v, e + 1, d, e);
  // Place the digits on a fixed grid: integer part and `decimals` places.
  std::string intpart, frac;
  if (e >= 0) {
    if (static_cast<int>(d.size()) > e + 1) {
      intpart = d.substr(0, static_cast<std::size_t>(e + 1));
      frac = d.substr(static_cast<std::size_t>(e + 1));
    } else {
      intpart = d + std::string(static_cast<std::size_t>(e + 1) - d.size(), '0');
    }
  } else {
    intpart = "0";
    frac = std::string(static_cast<std::size_t>(-e - 1), '0') + d;
  }
  bool up = false;
  if (static_cast<int>(frac.size()) > decimals) {
    // Only the first dropped digit decides. 2.675 is stored slightly below that number, but its 15
    // digits are 2675 and zeros, so at 2 decimals the first digit dropped is a 5 and the result is
    // "2.68".
    up = frac[static_cast<std::size_t>(decimals)] >= '5';
    frac.resize(static_cast<std::size_t>(decimals));
  }
  frac.append(static_cast<std::size_t>(decimals) - frac.size(), '0');
  std::string all = intpart + frac;
  if (up) {
    int i = static_cast<int>(all.size()) - 1;
    while (i >= 0) {
      if (all[static_cast<std::size_t>(i)] == '9') {
        all[static_cast<std::size_t>(i)] = '0';
        --i;
      } else {
        ++all[static_cast<std::size_t>(i)];
        break;
      }
    }
    // Every digit was a 9 and is now 0: 9.99 at 1 decimal goes from "99" to "00" and then "100",
    // read as "10.0".
    if (i < 0) all.insert(all.begin(), '1');
  }
  const std::size_t ilen = all.size() - static_cast<std::size_t>(decimals);
  std::string r = all.substr(0, ilen);
  if (decimals > 0) r += "." + all.substr(ilen);
  // A negative value that rounds to nothing loses its sign: -0.004 at 2 decimals gives "0.00".
  bool zero = true;
  for (char c : all)
    if (c != '0') zero = false;
  if (v < 0 && !zero) r.insert(r.begin(), '-');
  return r;
}

double RoundFixed(double v, int decimals) {
  if (!std::isfinite(v)) return v;
  return StrToFloat(FloatToStrFixed(v, decimals));
}
