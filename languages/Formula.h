// The formula language of the laboratory: numeric formulas (calculated tests,
// report values) and logical formulas (report and access conditions) over
// named variables whose texts the owner supplies through OnVariable.
//
// Numeric:  A*2+B   @LN(A)   ? SEXO="H" : A*1.1 ? EDAD<18 : A : A*0.9 :1
// Logical:  SEXO="H","M" & (EDAD>=18 | @TRUE)
//
// The same parser lists the variables of a formula (check) and rewrites a
// formula with its variables replaced by their texts, in the formula's own
// syntax or as an SQL condition (Formatea).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/text/StringList.h"

enum TTipoFormula { tfNumerica, tfLogica };
enum TTipoFormato { tfNativo, tfSQL };

class TFormula;

// Gives the text of a variable. Existe is true on entry; the handler sets it
// to false for a name it does not know.
using TFormulaVarEvent =
    std::function<std::string(TFormula& Sender, const std::string& Variable, bool& Existe)>;

class TFormula {
 public:
  TFormula() = default;
  TFormula(const TFormula&) = delete;
  TFormula& operator=(const TFormula&) = delete;

  // Properties set by the owner.
  std::string Formula;
  TTipoFormula Tipo = tfNumerica;
  TTipoFormato Formato = tfNativo;
  TFormulaVarEvent OnVariable;
  int Tag = 0;  // free integer of the owner (the report builder counts pending values in it)

  // Results.
  std::string Resultado;     // text of the last calcula or Formatea
  double Valor = 0;          // value of the last numeric evaluation
  bool Logico = false;       // value of the last logical evaluation
  int Error = 0;             // 0 or the code of the last error (1..16)
  TStringList Variables;     // sorted variable names, case ignored, no duplicates
  std::string Contexto;      // free text for the owner's OnVariable handler

  // Evaluates Formula by Tipo. Never raises; on error Error holds the code,
  // the value is 0 (false) and Resultado is empty.
  void calcula();
  // Lists the variables of Formula without reading them; syntax errors as usual.
  void check();
  // Rewrites Formula into Resultado with every variable replaced by its text,
  // in the syntax chosen by Formato.
  void Formatea();

  // Message of Error.
  std::string getMensaje() const;
  // Stores the code and raises an exception with its message.
  [[noreturn]] void HazError(int code);

  // Index (1-based) of the next character to read; 0 after a successful run,
  // the place of the failure after an error.
  int Posicion() const { return posicion_; }

 private:
  friend class FormulaParser;
  enum class Modo { Calcula, Check, Formatea };
  void Ejecuta(Modo modo);
  void AnadeVariable(const std::string& name);

  std::string prefijo_;     // "<" or ">" of the last censored variable read
  std::string variable_;    // the variable named by error 7
  int posicion_ = 0;
};

// Evaluates a numeric formula without variables; raises Exception with the
// formula's message on error.
double HazExpresion(std::string_view text);

namespace Formula {
// Comparison form of a text: trimmed, upper-cased, accents dropped, runs of
// blanks shrunk to one.
std::string selector(std::string_view text);
}  // namespace Formula
