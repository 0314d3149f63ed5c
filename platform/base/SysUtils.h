// platform/base: stands in for the system run-time library: exceptions, dates and times, files, ini files, archives, libraries opened on first use.
// The platform's run-time library as the program uses it: exceptions that
// carry a message, text trimming and case, and the locale-free number
// conversions ("." as decimal separator, no thousands separator on reading).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// Every exception of the program carries its (Windows-1252) message.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// A text that is not a number, a date that is not a date.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A file that cannot be opened, read or written. The message names the file;
// Motivo() is the system's reason alone, for a log that must not show the
// file's name (a session file is named by its secret id).
class EInOutError : public Exception {
 public:
  explicit EInOutError(const std::string& message, int codigo = 0) : Exception(message), codigo_(codigo) {}
  // The system's text for the error number; "" when none was given.
  std::string Motivo() const;

 private:
  int codigo_;
};

// Trim drops leading and trailing characters up to and including the blank
// (control characters too), as the platform does.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// UpperCase/LowerCase fold ASCII only; the Ansi forms fold Windows-1252 letters.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);      // ASCII folding
bool AnsiSameText(std::string_view a, std::string_view b);  // Windows-1252 folding
int AnsiCompareText(std::string_view a, std::string_view b);

bool StartsText(std::string_view prefix, std::string_view s);  // ignoring ASCII case
bool ContainsText(std::string_view s, std::string_view part);  // ignoring Windows-1252 case

enum ReplaceFlags : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
std::string StringReplace(std::string_view s, std::string_view old, std::string_view by,
                          unsigned flags);

// Integers: optional blanks before, optional sign, decimal digits or "$"/"0x"
// hexadecimal; nothing after. StrToInt raises EConvertError.
bool TryStrToInt(std::string_view s, int& out);
bool TryStrToInt64(std::string_view s, std::int64_t& out);
int StrToInt(std::string_view s);
int StrToIntDef(std::string_view s, int def);
std::int64_t StrToInt64Def(std::string_view s, std::int64_t def);
std::string IntToStr(std::int64_t v);
std::string IntToHex(std::uint64_t v, int digits);

// Floats: "." decimal separator, optional exponent, blanks around allowed.
bool TryStrToFloat(std::string_view s, double& out);
double StrToFloat(std::string_view s);
// The platform's general float text: up to 15 significant digits, no
// trailing zeros, scientific form ("1E-7", "1.5E20") for very small or large values.
std::string FloatToStr(double v);
// Fixed text with `decimals` digits, rounded half away from zero on the
// decimal digits (2.5 gives "3", 0.125 at 2 gives "0.13", 2.675 at 2 gives
// "2.68"). The digits are the value's 15 significant ones, or all of its
// integer digits when it has 16 to 18, so that long integers keep them.
// This is the one rounding rule of the program's numbers.
std::string FloatToStrFixed(double v, int decimals);
// The value rounded by that rule to `decimals` places.
double RoundFixed(double v, int decimals);
