// The platform's Format: a pattern with "%" conversions filled from a list of
// arguments. Only the conversions below are known; any other, a missing
// argument or an argument of the wrong kind raises EConvertError, so a pattern
// that comes from data can never reach printf.
//
//   %[index:][-][width][.precision]type     type: d u x s f e g n, and %%
//
// d, u: integer (precision = minimum digits); x: upper-case hexadecimal;
// s: text (precision = maximum characters); f: fixed (2 decimals by default);
// n: fixed with "," thousands separators; e: scientific ("1.5E+003");
// g: general (15 significant digits). Widths pad with blanks, on the left
// unless "-" is given. "*" takes a width or precision from the arguments.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

struct FmtArg {
  enum Kind { Int, Float, Text } kind;
  std::int64_t i = 0;
  double f = 0;
  std::string s;
  FmtArg(int v) : kind(Int), i(v) {}
  FmtArg(unsigned v) : kind(Int), i(v) {}
  FmtArg(long v) : kind(Int), i(v) {}
  FmtArg(long long v) : kind(Int), i(v) {}
  FmtArg(unsigned long v) : kind(Int), i(static_cast<std::int64_t>(v)) {}
  FmtArg(double v) : kind(Float), f(v) {}
  FmtArg(const char* v) : kind(Text), s(v) {}
  FmtArg(std::string v) : kind(Text), s(std::move(v)) {}
  FmtArg(std::string_view v) : kind(Text), s(v) {}
};

std::string FormatArgs(std::string_view pattern, const std::vector<FmtArg>& args);

template <typename... A>
std::string Format(std::string_view pattern, A&&... args) {
  return FormatArgs(pattern, std::vector<FmtArg>{FmtArg(std::forward<A>(args))...});
}

// The platform's float pattern: "0" a digit always written, "#" a digit
// written only when significant, "." the decimal point, "," anywhere in the
// integer part groups thousands, "E+0"/"E-0" scientific with that many
// exponent digits, text in quotes and other characters copied before or
// after the number; up to three sections "positive;negative;zero". Rounded by
// the program's one rounding rule. An empty pattern gives FloatToStr.
// Examples: "####.0" 5 -> "5.0", 0.25 -> ".3"; "0.00" 2.675 -> "2.68";
// "#,##0" 1234567 -> "1,234,567".
std::string FormatFloat(std::string_view pattern, double value);
