// The reader behind TFormula: a tokenizer and a recursive-descent parser that
// evaluates, checks or rewrites a formula in one pass.
#pragma once

#include <string>
#include <string_view>

#include "languages/Formula.h"

class FormulaParser {
 public:
  enum class Tok { End, Char, LE, NE, GE, Text, Int, Real, Func, Var };
  enum class Func { False, True, Exp, Ln, Log };

  struct Token {
    Tok kind = Tok::End;
    char ch = 0;             // Char: the character
    Func func = Func::False; // Func: which one
    double value = 0;        // Int, Real
    std::string_view text;   // Text: the content; Var: the name; Int/Real: as written
  };

  // Partial results: the value, and the rewritten text when formatting.
  struct Num {
    double v = 0;
    std::string s;
  };
  struct Log {
    bool v = false;
    std::string s;
  };

  // check: no variable is read, every value is 0. format: variables are read
  // for their texts only and the formula is written back.
  FormulaParser(TFormula& owner, std::string_view source, bool check, bool format);

  // Whole formulas: the result, followed by the end of the formula.
  Num NumericFormula(char& sign, int& decimals);
  Log LogicalFormula();

  int Position() const { return static_cast<int>(pos_) + 1; }

 private:
  // Tokenizer
  void Next();
  bool IsChar(char c) const { return tok_.kind == Tok::Char && tok_.ch == c; }
  [[noreturn]] void Fail(int code);

  // Numeric grammar
  Num Chain();
  Num Expression();
  Num Term();
  Num Factor();
  Num Element();
  Num FunctionCall(Func f);
  void Suffix(char& sign, int& decimals, std::string& out);

  // Logical grammar
  Log LogExpression();
  Log LogTerm();
  Log LogFactor();
  Log TextComparison(const std::string& value, bool negate);
  Log NumberComparison(const std::string& value, Tok op);

  // Variables
  std::string ReadVariable(const std::string& name);
  double VariableNumber(const std::string& name);

  // Depth of nested parentheses and function calls, bounded.
  struct Nest {
    explicit Nest(FormulaParser& p);
    ~Nest() { --p_.depth_; }
    FormulaParser& p_;
  };

  TFormula& f_;
  std::string_view src_;
  std::size_t pos_ = 0;   // index of the next character
  Token tok_;
  bool skip_;             // values are not computed (check mode, skipped chain values, formatting)
  const bool check_;
  const bool format_;
  const bool numeric_;    // the formula is numeric: censored variable texts set the prefix
  int depth_ = 0;
};
