/*
 * Builds text from a pattern and a list of typed arguments. FormatArgs walks the pattern once,
 * copies plain characters, and for a conversion reads index, width and precision, checks the
 * argument's kind and renders it into a piece that is padded and appended. One running position
 * hands out the arguments, both for "*" and for the conversions themselves. A mismatch goes to
 * Bad, whose exception discards the output built so far.
 */
#include "platform/text/Format.h"

#include <cmath>
#include <cstdio>

#include "platform/base/SysUtils.h"

namespace {

[[noreturn]] void Bad(std::string_view pattern) {
  throw EConvertError("Format '" + std::string(pattern) + "' invalid or incompatible with argument");
}

// Groups the integer digits from the right. Sign and fraction are set aside first, so no comma can
// follow the minus: "-123456.50" becomes "-123,456.50".
std::string Thousands(const std::string& fixed) {
  std::size_t start = (fixed[0] == '-') ? 1 : 0;
  std::size_t dot = fixed.find('.');
  if (dot == std::string::npos) dot = fixed.size();
  std::string intpart = fixed.substr(start, dot - start);
  std::string grouped;
  int n = 0;
  for (std::size_t i = intpart.size(); i-- > 0;) {
    grouped.insert(grouped.begin(), intpart[i]);
    if (++n % 3 == 0 && i > 0) grouped.insert(grouped.begin(), ',');
  }
  return fixed.substr(0, start) + grouped + fixed.substr(dot);
}

// The precision counts significant digits, one of them before the point, so printf gets one less.
// Its exponent may have only two digits and is filled to three: 1500 with precision 2 goes from
// "1.5E+03" to "1.5E+003".
std::string Scientific(double v, int prec) {
  if (prec < 1) prec = 1;
  if (prec > 18) prec = 18;
  if (!std::isfinite(v)) return FloatToStr(v);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*E", prec - 1, v);
  std::string s = buf;
  const std::size_t e = s.find('E');
  std::string mant = s.substr(0, e);
  const char sign = s[e + 1];
  std::string digits = s.substr(e + 2);
  while (digits.size() < 3) digits.insert(digits.begin(), '0');
  return mant + "E" + sign + digits;
}

}  // namespace

std::string FormatArgs(std::string_view pat, const std::vector<FmtArg>& args) {
  std::string out;
  std::size_t next = 0;
  std::size_t i = 0;
  // Moves the position on, so the value to print follows its "*" arguments: "%*d" with 5 and 42
  // writes 42 in five columns.
  auto takeInt = [&](std::size_t& idx) -> std::int64_t {
    if (idx >= args.size() || args[idx].kind != FmtArg::Int) Bad(pat);
    return args[idx++].i;
  };
  while (i < pat.size()) {
    const char c = pat[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    ++i;
    if (i >= pat.size()) Bad(pat);
    if (pat[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // [index:]
    std::size_t j = i;
    int num = -1;
    bool star = false;
    auto readNum = [&]() -> int {
      if (j < pat.size() && pat[j] == '*') {
        ++j;
        star = true;
        return static_cast<int>(takeInt(next));
      }
      if (j >= pat.size() || pat[j] < '0' || pat[j] > '9') return -1;
      int v = 0;
      while (j < pat.size() && pat[j] >= '0' && pat[j] <= '9') {
        v = v * 10 + (pat[j] - '0');
        // Tested after each digit, so v cannot overflow however long the number is.
        if (v > 10000) Bad(pat);
        ++j;
      }
      return v;
    };
    // This number may be an index or a width; only a ":" after it tells. In "%2:5d" the 2 is an
    // index and 5 is read later as the width, while in "%5d" the 5 is kept as the width.
    num = readNum();
    if (j < pat.size() && pat[j] == ':' && !star) {
      if (num < 0) num = 0;
      // The index moves the running position for good: "%1:s %s" with a, b, c gives "b c".
      next = static_cast<std::size_t>(num);
      ++j;
      num = -1;
    }
    bool left = false;
    if (num < 0 && j < pat.size() && pat[j] == '-') {
      left = true;
      ++j;
    }
    int width = num >= 0 ? num : readNum();
    int prec = -1;
    if (j < pat.size() && pat[j] == '.') {
      ++j;
      prec = readNum();
      if (prec < 0) prec = 0;
    }
    if (j >= pat.size()) Bad(pat);
    // Setting this bit turns an ASCII capital into its small letter, so "%D" works as "%d".
    const char type = static_cast<char>(pat[j] | 0x20);
    ++j;
    i = j;
    if (next >= args.size()) Bad(pat);
    const FmtArg& a = args[next++];
    std::string piece;
    switch (type) {
      case 'd':
      case 'u': {
        if (a.kind != FmtArg::Int) Bad(pat);
        std::int64_t v = a.i;
        // A negative value is reduced to its low 32 bits: -1 prints as 4294967295.
        if (type == 'u' && v < 0) v = static_cast<std::int64_t>(static_cast<std::uint32_t>(v));
        // Negated in unsigned arithmetic, because the lowest 64-bit integer has no positive signed
        // counterpart.
        const unsigned long long mag =
            v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        std::string digits = std::to_string(mag);
        while (prec > 0 && static_cast<int>(digits.size()) < prec) digits.insert(digits.begin(), '0');
        piece = (v < 0 ? "-" : "") + digits;
        break;
      }
      case 'x': {
        if (a.kind != FmtArg::Int) Bad(pat);
        piece = IntToHex(static_cast<std::uint64_t>(a.i < 0 ? static_cast<std::uint32_t>(a.i) : a.i),
                         prec > 0 ? prec : 0);
        break;
      }
      case 's': {
        if (a.kind != FmtArg::Text) Bad(pat);
        piece = a.s;
        if (prec >= 0 && static_cast<std::size_t>(prec) < piece.size()) piece.resize(static_cast<std::size_t>(prec));
        break;
      }
      case 'f':
      case 'n':
      case 'e':
      case 'g': {
        double v;
        if (a.kind == FmtArg::Float) v = a.f;
        else Bad(pat);
        if (type == 'f') piece = FloatToStrFixed(v, prec < 0 ? 2 : prec);
        else if (type == 'n') piece = Thousands(FloatToStrFixed(v, prec < 0 ? 2 : prec));
        else if (type == 'e') piece = Scientific(v, prec < 0 ? 15 : prec);
        else piece = FloatToStr(v);
        break;
      }
      default:
        Bad(pat);
    }
    if (width > 0 && static_cast<int>(piece.size()) < width) {
      const std::string pad(static_cast<std::size_t>(width) - piece.size(), ' ');
      piece = left ? piece + pad : pad + piece;
    }
    out += piece;
  }
  return out;
}
