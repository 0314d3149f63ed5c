/*
 * Writes a number by a pattern of up to three sections. Sections cuts the pattern, Lee turns a
 * section into a Plantilla, and Numero writes the magnitude from it. FormatFloat picks the
 * section: the first is parsed in each case that uses the pattern, since its decimals decide
 * whether the value counts as zero. Numero expects a value without sign; the minus is added at the
 * end, and only when the first section serves a negative value.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"

namespace {

// Quote marks stay in the result because Lee still needs them to tell literal text from
// placeholders. A ";" inside quotes does not split, nor does one after the third section has
// begun. There is at least one section, so the caller may read the first unchecked.
std::vector<std::string> Sections(std::string_view pattern) {
  std::vector<std::string> out(1);
  char quote = 0;
  for (char c : pattern) {
    if (quote) {
      if (c == quote) quote = 0;
      out.back() += c;
    } else if (c == '"' || c == '\'') {
      quote = c;
      out.back() += c;
    } else if (c == ';' && out.size() < 3) {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

// The parts of one section: literal text before and after the digits, the
// digit placeholders of each side, grouping and the exponent.
struct Plantilla {
  std::string prefix, suffix;
  int minInt = 0;          // "0" places from the first "0" to the point
  int minFrac = 0, maxFrac = 0;
  bool point = false, grouping = false, hasDigits = false;
  bool scientific = false, expPlus = false;
  int expDigits = 0;
};

// Text goes to the prefix until the number starts and to the suffix afterwards. Once another
// character ends the number, later "0" and "#" are plain text. "0.0#%" gives minInt 1, minFrac 1,
// maxFrac 2 and suffix "%".
Plantilla Lee(const std::string& sec) {
  Plantilla p;
  bool inNumber = false, after = false, seenZero = false;
  int intPlaces = 0;
  char quote = 0;
  auto literal = [&](char c) { (inNumber || after ? p.suffix : p.prefix) += c; };
  for (size_t i = 0; i < sec.size(); ++i) {
    const char c = sec[i];
    if (quote) {
      if (c == quote) quote = 0;
      else literal(c);
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      if (inNumber) after = true, inNumber = false;
      continue;
    }
    if (!after && (c == '0' || c == '#')) {
      inNumber = p.hasDigits = true;
      if (p.point) {
        ++p.maxFrac;
        // The last "0" sets the minimum, so a "#" before it counts as well: ".#0" always writes
        // two decimals.
        if (c == '0') p.minFrac = p.maxFrac;
      } else {
        if (c == '0') seenZero = true;
        if (seenZero) ++intPlaces;
      }
    } else if (!after && c == '.' && !p.point) {
      p.point = inNumber = true;
    } else if (!after && c == ',' && inNumber && !p.point) {
      p.grouping = true;
    } else if (!after && inNumber && (c == 'E' || c == 'e') && i + 1 < sec.size() &&
               (sec[i + 1] == '+' || sec[i + 1] == '-')) {
      p.scientific = true;
      p.expPlus = sec[i + 1] == '+';
      i += 2;
      while (i < sec.size() && sec[i] == '0') ++p.expDigits, ++i;
      // Stays on the last character used, since the loop's own increment moves past it.
      --i;
      inNumber = false;
      after = true;
    } else {
      if (inNumber) after = true, inNumber = false;
      literal(c);
    }
  }
  p.minInt = intPlaces;
  return p;
}

std::string Agrupa(const std::string& digits) {
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // A comma goes in where the digits still to come are a multiple of three: in 12345 before the
    // 3.
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// The magnitude written by the section, without its sign.
std::string Numero(const Plantilla& p, double v) {
  int exponent = 0;
  if (p.scientific && v != 0) {
    // One integer place: the value scaled to [1, 10), then rounded again.
    exponent = static_cast<int>(std::floor(std::log10(v)));
    v /= std::pow(10.0, exponent);
    // With one decimal 9.96 rounds to 10.0, which has two integer places; it becomes 0.996 with
    // the exponent raised, written as 1.0E+1.
    if (RoundFixed(v, p.maxFrac) >= 10) v /= 10, ++exponent;
  }
  std::string fixed = FloatToStrFixed(v, p.maxFrac);
  std::string ent = fixed, frac;
  const size_t dot = fixed.find('.');
  if (dot != std::string::npos) ent = fixed.substr(0, dot), frac = fixed.substr(dot + 1);
  // Zeros beyond the required decimals are dropped: under "0.0##" 2.5 is first "2.500", then
  // "2.5".
  while (static_cast<int>(frac.size()) > p.minFrac && !frac.empty() && frac.back() == '0')
    frac.pop_back();
  // Integer digits: leading zeros only as far as the "0" places ask.
  size_t lead = 0;
  while (lead + 1 < ent.size() && ent[lead] == '0') ++lead;
  ent = ent.substr(lead);
  // Without a "0" before the point a lone integer zero is left out, so "#" writes nothing for 0.
  if (ent == "0" && p.minInt == 0) ent.clear();
  while (static_cast<int>(ent.size()) < p.minInt) ent.insert(ent.begin(), '0');
  // Grouping comes after the zero filling, so the added zeros are grouped too.
  if (p.grouping) ent = Agrupa(ent);
  std::string out = ent;
  if (!frac.empty()) out += "." + frac;
  if (p.scientific) {
    std::string e = std::to_string(std::abs(exponent));
    while (static_cast<int>(e.size()) < p.expDigits) e.insert(e.begin(), '0');
    out += "E";
    if (exponent < 0) out += "-";
    else if (p.expPlus) out += "+";
    out += e;
  }
  return out;
}

}  // namespace

std::string FormatFloat(std::string_view pattern, double value) {
  if (pattern.empty() || !std::isfinite(value)) return FloatToStr(value);
  const std::vector<std::string> sec = Sections(pattern);
  const Plantilla pos = Lee(sec[0]);
  // A value that rounds to zero under the first section takes the zero
  // section when there is one, as the platform does.
  const bool zero = pos.hasDigits && !pos.scientific && RoundFixed(value, pos.maxFrac) == 0;
  if (zero && sec.size() >= 3 && !sec[2].empty()) {
    const Plantilla z = Lee(sec[2]);
    return z.hasDigits ? z.prefix + Numero(z, 0) + z.suffix : z.prefix + z.suffix;
  }
  if (value < 0 && sec.size() >= 2 && !sec[1].empty()) {
    const Plantilla n = Lee(sec[1]);
    // No minus is added: the section's own text has to show the sign, as "0;(0)" writes -5 as
    // "(5)".
    return n.hasDigits ? n.prefix + Numero(n, -value) + n.suffix : n.prefix + n.suffix;
  }
  if (!pos.hasDigits) return pos.prefix + pos.suffix;
  const std::string magnitude = Numero(pos, std::fabs(value));
  // A value that rounds to zero loses its minus: -0.04 under "0.0" gives "0.0".
  const bool minus = value < 0 && !zero;
  return (minus ? "-" : "") + pos.prefix + magnitude + pos.suffix;
}
