// Tokenizer of the formula language.
#include <cmath>
#include <cstdint>
#include <limits>

#include "languages/FormulaParser.h"
#include "platform/base/SysUtils.h"

namespace {

// The accented letters are compared as single Latin-1 bytes. The parameter is unsigned because a
// signed char would be negative for them and never equal 0xC7.
bool IsNameStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == 0xC7 ||
         c == 0xD1 || c == 0xE7 || c == 0xF1;  // Ç Ñ ç ñ
}

// A dot belongs to the name, so A.1 is one variable; "-" does not, so A-1 is a subtraction.
bool IsNameChar(unsigned char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '#' || c == '%' || c == '.';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

FormulaParser::FormulaParser(TFormula& owner, std::string_view source, bool check, bool format)
    : f_(owner), src_(source), skip_(check || format),
      check_(check),
      format_(format),
      numeric_(owner.Tipo == tfNumerica) {
  // The grammar methods expect the current token to be loaded already. A bad first token therefore
  // fails inside the constructor.
  Next();
}

FormulaParser::Nest::Nest(FormulaParser& p) : p_(p) {
  // Formulas of the laboratory nest a few levels; a deeper one is refused
  // before it can exhaust the stack.
  constexpr int kMaxDepth = 200;
  // Counted before the test: level 200 passes and level 201 is refused.
  if (++p_.depth_ > kMaxDepth) p_.Fail(5);
}

void FormulaParser::Fail(int code) {
  // Stored first, because HazError does not come back. The position is that of the next unread
  // character, counted from 1.
  f_.posicion_ = Position();
  f_.HazError(code);
}

void FormulaParser::Next() {
  while (pos_ < src_.size()) {
    const char c = src_[pos_];
    if (c != 7 && c != 10 && c != 13 && c != 32) break;
    ++pos_;
  }
  // The fresh token has kind End, which is what remains when the source is used up.
  tok_ = Token();
  if (pos_ >= src_.size()) return;  // end
  const std::size_t start = pos_;
  const unsigned char c = static_cast<unsigned char>(src_[pos_]);
  switch (c) {
    case '&': case '(': case ')': case '*': case '+': case ',': case '-': case '/':
    case ':': case '=': case '?': case '[': case ']': case '^': case '|':
      tok_.kind = Tok::Char;
      tok_.ch = static_cast<char>(c);
      ++pos_;
      return;
    case '<':
    case '>': {
      ++pos_;
      const char n = pos_ < src_.size() ? src_[pos_] : 0;
      if (n == '=') {
        tok_.kind = c == '<' ? Tok::LE : Tok::GE;
        ++pos_;
      } else if (c == '<' && n == '>') {
        tok_.kind = Tok::NE;
        ++pos_;
      } else {
        tok_.kind = Tok::Char;
        tok_.ch = static_cast<char>(c);
      }
      return;
    }
    case '"': {
      // There is no escape for a quote: the next one closes the text. Spaces inside are kept, and
      // two quotes in a row give an empty text.
      const std::size_t close = src_.find('"', pos_ + 1);
      if (close == std::string_view::npos) Fail(11);
      tok_.kind = Tok::Text;
      tok_.text = src_.substr(pos_ + 1, close - pos_ - 1);
      pos_ = close + 1;
      return;
    }
    case '@': {
      ++pos_;
      while (pos_ < src_.size() && IsNameStart(static_cast<unsigned char>(src_[pos_]))) ++pos_;
      // Only letters and underscores are taken, so @Log2( yields Log followed by the number 2, and
      // FunctionCall then misses its "(".
      const std::string_view name = src_.substr(start + 1, pos_ - start - 1);
      tok_.kind = Tok::Func;
      if (SameText(name, "FALSE")) tok_.func = Func::False;
      else if (SameText(name, "TRUE")) tok_.func = Func::True;
      else if (SameText(name, "EXP")) tok_.func = Func::Exp;
      else if (SameText(name, "LN")) tok_.func = Func::Ln;
      else if (SameText(name, "LOG")) tok_.func = Func::Log;
      else Fail(9);
      tok_.text = name;
      return;
    }
    default:
      break;
  }
  if (IsDigit(static_cast<char>(c))) {
    while (pos_ < src_.size() && IsDigit(src_[pos_])) ++pos_;
    bool real = false;
    // A dot counts only with a digit behind it: 3.5 is one Real, while "3." gives the Int 3 and
    // the dot fails as the next token.
    if (pos_ + 1 < src_.size() && src_[pos_] == '.' && IsDigit(src_[pos_ + 1])) {
      real = true;
      ++pos_;
      while (pos_ < src_.size() && IsDigit(src_[pos_])) ++pos_;
    }
    tok_.text = src_.substr(start, pos_ - start);
    double v = 0;
    if (!TryStrToFloat(tok_.text, v) || !std::isfinite(v)) Fail(8);
    tok_.value = v;
    // Whole numbers above 2147483647 become Real, so a token of kind Int fits in 32 bits.
    tok_.kind = real || v > std::numeric_limits<std::int32_t>::max() ? Tok::Real : Tok::Int;
    return;
  }
  if (IsNameStart(c)) {
    while (pos_ < src_.size() && IsNameChar(static_cast<unsigned char>(src_[pos_]))) ++pos_;
    tok_.kind = Tok::Var;
    tok_.text = src_.substr(start, pos_ - start);
    return;
  }
  Fail(1);
}
