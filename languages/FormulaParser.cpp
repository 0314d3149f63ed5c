// Grammar of the formula language: numeric formulas with their "?" chains
// and ":" suffix, logical formulas with text and censored comparisons.
#include "languages/FormulaParser.h"

#include <cmath>
#include <vector>

#include "foundation/Tipos.h"
#include "platform/base/SysUtils.h"

namespace {

// Just under the largest double (about 1.797e308), so the marker is still finite and passes
// Finite.
constexpr double kSinValor = 1.7e308;  // the no-value marker "-:"

bool Finite(double v) { return std::isfinite(v); }

}  // namespace

// ---------------------------------------------------------------------------
// Numeric formulas

FormulaParser::Num FormulaParser::NumericFormula(char& sign, int& decimals) {
  Num r = IsChar('?') ? Chain() : Expression();
  sign = '+';
  decimals = 2;
  // Expression leaves the ":" of "-:" unread, so "-:2" reaches this line with the marker as its
  // value and then takes 2 as its decimals.
  if (IsChar(':')) Suffix(sign, decimals, r.s);
  if (tok_.kind != Tok::End) Fail(1);
  return r;
}

// ? condition : value { ? condition : value } : default
// Every condition is evaluated; once one is true, the values after it and the
// default are only parsed.
FormulaParser::Num FormulaParser::Chain() {
  // In check and format runs skip_ is already on. The chain must go back to this state, not to
  // false, or those runs would start computing.
  const bool base = skip_;
  bool found = false;
  Num r;
  for (;;) {
    Next();  // past "?"
    // The previous value may have been read with skip_ on. Without this reset the next condition
    // would not be evaluated, and its errors would go unnoticed.
    skip_ = base;
    Log c = LogExpression();
    if (!IsChar(':')) Fail(1);
    Next();
    // With ?A="X":1?B="Y":2:3 and both conditions true, 1 is kept and found turns on, so 2 and 3
    // are read without being computed. A value ahead of the first true condition is computed even
    // when its own condition is false, so a division by zero there still fails.
    skip_ = base || found;
    Num v = Expression();
    if (!skip_ && c.v) {
      r.v = v.v;
      found = true;
    }
    if (format_) r.s += "?" + c.s + ":" + v.s;
    if (IsChar('?')) continue;
    if (IsChar(':')) break;
    Fail(1);
  }
  Next();  // past ":" of the default
  skip_ = base || found;
  Num d = Expression();
  if (!skip_) r.v = d.v;
  if (format_) r.s += ":" + d.s;
  skip_ = base;
  return r;
}

// Reads an optional sign and then the decimals: ":-3" sets sign to '-' and decimals to 3, while
// ":3" keeps the caller's '+'. The digits are written back as typed.
void FormulaParser::Suffix(char& sign, int& decimals, std::string& out) {
  Next();  // past ":"
  std::string written = ":";
  if (IsChar('+') || IsChar('-')) {
    sign = tok_.ch;
    written += tok_.ch;
    Next();
  }
  // A Real such as 2.0 is refused because its kind is not Int. Number tokens carry no sign, so the
  // accepted range is 0 to 6.
  if (tok_.kind != Tok::Int || tok_.value > 6) Fail(10);
  decimals = static_cast<int>(tok_.value);
  written += tok_.text;
  Next();
  if (format_) out += written;
}

// A leading sign belongs to the whole first term, so -2^2 is -(2^2) = -4 and -3+5 is 2. Signs are
// accepted only at the start of an expression: 2*-3 fails in Element, 2*(-3) is read.
FormulaParser::Num FormulaParser::Expression() {
  char lead = 0;
  if (IsChar('+') || IsChar('-')) {
    lead = tok_.ch;
    Next();
    // The ":" is only looked at, not consumed, because the caller needs it: Suffix for the
    // decimals, or Chain to begin the default, as in ?A="X":-:5.
    if (lead == '-' && IsChar(':')) {
      Num marker;
      if (!skip_) marker.v = kSinValor;
      if (format_) marker.s = "-";
      return marker;
    }
  }
  Num r = Term();
  if (lead == '-') r.v = -r.v;
  if (lead && format_) r.s.insert(r.s.begin(), lead);
  while (IsChar('+') || IsChar('-')) {
    const char op = tok_.ch;
    Next();
    Num t = Term();
    if (!skip_) {
      r.v = op == '+' ? r.v + t.v : r.v - t.v;
      if (!Finite(r.v)) Fail(5);
    }
    if (format_) {
      r.s += op;
      r.s += t.s;
    }
  }
  return r;
}

FormulaParser::Num FormulaParser::Term() {
  Num r = Factor();
  while (IsChar('*') || IsChar('/')) {
    const char op = tok_.ch;
    Next();
    Num f = Factor();
    if (!skip_) {
      // Tested only when computing. In a check run every operand is 0, and 1/A would otherwise be
      // refused there.
      if (op == '/' && f.v == 0) Fail(5);
      r.v = op == '*' ? r.v * f.v : r.v / f.v;
      if (!Finite(r.v)) Fail(5);
    }
    if (format_) {
      r.s += op;
      r.s += f.s;
    }
  }
  return r;
}

// element { ^ element }, left to right: 2^3^2 is (2^3)^2.
FormulaParser::Num FormulaParser::Factor() {
  Num r = Element();
  while (IsChar('^')) {
    Next();
    Num e = Element();
    if (!skip_) {
      r.v = std::pow(r.v, e.v);
      if (!Finite(r.v)) Fail(5);  // overflow, or a negative base with a fractional power
    }
    if (format_) r.s += "^" + e.s;
  }
  return r;
}

FormulaParser::Num FormulaParser::Element() {
  Num r;
  switch (tok_.kind) {
    case Tok::Int:
    case Tok::Real:
      if (!skip_) r.v = tok_.value;
      if (format_) r.s = tok_.text;
      Next();
      return r;
    case Tok::Var: {
      const std::string name(tok_.text);
      // Formatting takes the variable's text as it is, number or not; only an evaluation needs it
      // to convert.
      if (format_) r.s = ReadVariable(name);
      else r.v = VariableNumber(name);
      // The token moves on after the variable is read, so an error in reading it is reported just
      // behind the name.
      Next();
      return r;
    }
    case Tok::Func:
      if (tok_.func == Func::False || tok_.func == Func::True) Fail(1);
      return FunctionCall(tok_.func);
    case Tok::Text:
      // Fail does not return, so these cases cannot run into the next one.
      Fail(14);
    case Tok::End:
      Fail(16);
    default:
      break;
  }
  if (!IsChar('(')) Fail(1);
  // Held until the function returns or an exception leaves it, so depth_ drops again on both ways
  // out.
  Nest nest(*this);
  Next();
  Num e = Expression();
  if (!IsChar(')')) Fail(3);
  Next();
  if (format_) e.s = "(" + e.s + ")";
  return e;
}

FormulaParser::Num FormulaParser::FunctionCall(Func f) {
  Next();
  if (!IsChar('(')) Fail(2);
  Nest nest(*this);
  Next();
  Num r = Expression();
  if (!IsChar(')')) Fail(3);
  Next();
  if (!skip_) {
    const double x = r.v;
    // Checked before the call, since the logarithm of 0 or of a negative number gives an infinity
    // or a NaN.
    if ((f == Func::Ln || f == Func::Log) && x <= 0) Fail(6);
    // Element has already refused True and False, so what is neither Exp nor Ln here is Log.
    r.v = f == Func::Exp ? std::exp(x) : f == Func::Ln ? std::log(x) : std::log10(x);
    if (!Finite(r.v)) Fail(6);
  }
  if (format_) {
    const char* name = f == Func::Exp ? "@Exp(" : f == Func::Ln ? "@Ln(" : "@Log(";
    r.s = name + r.s + ")";
  }
  return r;
}

// ---------------------------------------------------------------------------
// Logical formulas

FormulaParser::Log FormulaParser::LogicalFormula() {
  Log r = LogExpression();
  if (tok_.kind != Tok::End) Fail(1);
  return r;
}

// term { | term }: every operand is evaluated.
FormulaParser::Log FormulaParser::LogExpression() {
  Log r = LogTerm();
  bool chain = false;
  while (IsChar('|')) {
    Next();
    Log t = LogTerm();
    r.v = r.v || t.v;
    if (format_) r.s += (f_.Formato == tfSQL ? " OR " : "|") + t.s;
    chain = true;
  }
  // The parentheses keep the grouping when the text is placed inside a larger one: a|b&c comes
  // back as (a|(b&c)). A single operand gets none.
  if (chain && format_) r.s = "(" + r.s + ")";
  return r;
}

// factor { & factor }: every operand is evaluated.
FormulaParser::Log FormulaParser::LogTerm() {
  Log r = LogFactor();
  bool chain = false;
  while (IsChar('&')) {
    Next();
    Log t = LogFactor();
    r.v = r.v && t.v;
    if (format_) r.s += (f_.Formato == tfSQL ? " AND " : "&") + t.s;
    chain = true;
  }
  if (chain && format_) r.s = "(" + r.s + ")";
  return r;
}

// A comparison must begin with a variable, and "(" opens a logical group here, never a numeric
// one. So (A+1)>2 fails at the "+" with code 4.
FormulaParser::Log FormulaParser::LogFactor() {
  Log r;
  switch (tok_.kind) {
    case Tok::Func:
      if (tok_.func != Func::True && tok_.func != Func::False) Fail(13);
      if (!skip_) r.v = tok_.func == Func::True;
      if (format_) {
        const bool sql = f_.Formato == tfSQL;
        r.s = tok_.func == Func::True ? (sql ? "1=1" : "@true") : (sql ? "1=2" : "@false");
      }
      Next();
      return r;
    case Tok::Var: {
      // Copied because Next replaces tok_, and the name is needed after the operator has been
      // read.
      const std::string name(tok_.text);
      Next();
      const Tok op = tok_.kind;
      // "=" and "<>" take quoted texts only: A=5 ends in code 12 inside TextComparison.
      if (IsChar('=') || op == Tok::NE) return TextComparison(ReadVariable(name), op == Tok::NE);
      if (IsChar('<') || IsChar('>') || op == Tok::LE || op == Tok::GE)
        return NumberComparison(ReadVariable(name), op);
      Fail(4);
    }
    case Tok::End:
      Fail(16);
    default:
      break;
  }
  if (!IsChar('(')) Fail(13);
  Nest nest(*this);
  Next();
  Log e = LogExpression();
  if (!IsChar(')')) Fail(3);
  Next();
  if (format_) e.s = "(" + e.s + ")";
  return e;
}

// variable = text { , text }  and  variable <> text { , text }
FormulaParser::Log FormulaParser::TextComparison(const std::string& value, bool negate) {
  std::vector<std::string_view> texts;
  do {
    Next();  // past "=", "<>" or ","
    if (tok_.kind != Tok::Text) Fail(12);
    // The view points into the source and not into the token, so it stays valid after Next.
    texts.push_back(tok_.text);
    Next();
  } while (IsChar(','));
  Log r;
  if (!skip_) {
    const std::string mine = Formula::selector(value);
    bool equal = false;
    for (std::string_view t : texts)
      if (Formula::selector(t) == mine) equal = true;
    // With <> the variable must differ from every listed text: for A<>"X","Y" and A holding Y,
    // equal is true and the result false.
    r.v = negate ? !equal : equal;
  }
  if (format_) {
    const bool sql = f_.Formato == tfSQL;
    std::string list;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (i) list += ",";
      const std::string upper = AnsiUpperCase(texts[i]);
      list += sql ? Tipos::PoneComas(upper) : "\"" + upper + "\"";
    }
    if (sql && texts.size() > 1)
      r.s = (negate ? "NOT " : "") + value + " IN  (" + list + ")";
    else
      r.s = value + (negate ? "<>" : "=") + list;
  }
  return r;
}

// variable < expression (and <=, >, >=) with a possibly censored variable:
// "<x" says the value lies below x, ">x" above it; a comparison that the mark
// leaves open is an error.
FormulaParser::Log FormulaParser::NumberComparison(const std::string& value, Tok op) {
  // Saved before Next overwrites the token. For "<=" and ">=" it is 0, and op alone tells them
  // apart.
  const char opch = tok_.ch;  // '<' or '>' for the one-character operators
  Next();
  Num rhs = Expression();
  Log r;
  const bool less = op == Tok::LE || (op == Tok::Char && opch == '<');
  const bool strict = op == Tok::Char;
  if (!skip_) {
    std::string t = Trim(value);
    char mark = 0;
    // In a numeric formula ReadVariable has already removed a mark standing as the first
    // character, so there the bare number is compared.
    if (!t.empty() && (t[0] == '<' || t[0] == '>')) {
      mark = t[0];
      t.erase(0, 1);
    }
    double x = 0;
    if (!TryStrToFloat(t, x)) Fail(8);
    const double y = rhs.v;
    if (mark == 0) {
      r.v = less ? (strict ? x < y : x <= y) : (strict ? x > y : x >= y);
    } else if (mark == '<') {
      // "<5" against 10 is surely below, so "<" and "<=" are true and ">" and ">=" false. Against
      // 3 it could lie on either side, hence the error. Equality is decided: "<5" is below 5.
      if (x > y) Fail(15);
      r.v = less;
    } else {
      if (x < y) Fail(15);
      r.v = !less;
    }
  }
  if (format_) {
    const char* ops = op == Tok::LE ? "<=" : op == Tok::GE ? ">=" : opch == '<' ? "<" : ">";
    r.s = value + ops + rhs.s;
  }
  return r;
}

// ---------------------------------------------------------------------------
// Variables

std::string FormulaParser::ReadVariable(const std::string& name) {
  // Names are collected when formatting and wherever values are skipped. A skipped variable
  // outside formatting returns empty without the handler being called.
  if (skip_ || format_) f_.AnadeVariable(name);
  if (skip_ && !format_) return {};
  f_.variable_ = name;
  // Starts as true, so a handler that leaves it alone counts as having found the variable.
  bool existe = true;
  bool failed = false;
  std::string text;
  if (!f_.OnVariable) {
    existe = false;
  } else {
    try {
      text = f_.OnVariable(f_, name, existe);
    } catch (...) {
      // A handler that cannot give the text leaves the variable undefined.
      failed = true;
    }
  }
  if (failed || !existe) Fail(7);
  if (numeric_ && !format_ && !text.empty() && (text[0] == '<' || text[0] == '>')) {
    // "<0.5" leaves "<" in prefijo_ and returns "0.5". A later marked variable replaces the prefix
    // of an earlier one.
    f_.prefijo_ = text.substr(0, 1);
    text.erase(0, 1);
  }
  return text;
}

double FormulaParser::VariableNumber(const std::string& name) {
  const std::string text = ReadVariable(name);
  // A skipped variable has an empty text, which must not reach the conversion below.
  if (skip_) return 0;
  double v = 0;
  if (!TryStrToFloat(text, v)) Fail(8);
  return v;
}
