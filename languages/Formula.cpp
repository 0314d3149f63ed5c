// TFormula's entry points, result texts and messages; the comparison form of
// texts and the one-shot numeric evaluation.
#include "languages/Formula.h"

#include <cmath>

#include "foundation/text/Acentos.h"
#include "languages/FormulaParser.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"

namespace {

constexpr double kSinValorUmbral = 8.5e307;  // above it a value is the no-value marker

// Fixed text of a value with `decimals` places; empty when the value would
// need more than 18 integer digits (written in exponent form, an overflow).
std::string FixedText(double v, int decimals) {
  if (!std::isfinite(v) || std::fabs(v) >= 1e18) return {};
  std::string t = FloatToStrFixed(v, decimals);
  std::size_t digits = t.find('.');
  if (digits == std::string::npos) digits = t.size();
  if (!t.empty() && t[0] == '-') --digits;
  if (digits > 18) return {};
  return t;
}

}  // namespace

void TFormula::AnadeVariable(const std::string& name) {
  // Sorted without regard to case, duplicates ignored.
  std::size_t lo = 0, hi = Variables.Count();
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    const int c = AnsiCompareText(Variables[mid], name);
    if (c == 0) return;
    if (c < 0) lo = mid + 1;
    else hi = mid;
  }
  Variables.Insert(lo, name);
}

void TFormula::HazError(int code) {
  Error = code;
  throw Exception(getMensaje());
}

std::string TFormula::getMensaje() const {
  switch (Error) {
    case 0: return {};
    case 1: return "Símbolo inesperado"_w;
    case 2: return "Espera paréntesis"_w;
    case 3: return "Falta paréntesis"_w;
    case 4: return "Espera operador lógico"_w;
    case 5: return "Desbordamiento en operación"_w;
    case 6: return "Desbordamiento en función"_w;
    case 7: return Format("Variable \"%s\" no definida", variable_);
    case 8: return "Número incorrecto"_w;
    case 9: return "Espera función"_w;
    case 10: return "Espera entero de -6 a +6";
    case 11: return "Espera comillas";
    case 12: return "Espera texto";
    case 13: return "Espera variable";
    case 14: return "Espera número"_w;
    case 15: return "Comparación indeterminada"_w;
    case 16: return "Final inesperado";
    default: return Format("Error %d", Error);
  }
}

void TFormula::Ejecuta(Modo modo) {
  Error = 0;
  posicion_ = 1;
  // The handler may change Formula while it runs: read a copy.
  const std::string source = Formula;
  const bool numeric = Tipo == tfNumerica;
  try {
    FormulaParser p(*this, source, modo == Modo::Check, modo == Modo::Formatea);
    if (numeric) {
      char sign = '+';
      int decimals = 2;
      FormulaParser::Num r = p.NumericFormula(sign, decimals);
      posicion_ = p.Position();  // a result that cannot be written fails at the end
      if (modo == Modo::Formatea) {
        Resultado = r.s;
      } else if (modo == Modo::Check) {
        Valor = 0;
        Resultado.clear();
      } else {
        double v = r.v;
        std::string text;
        if (sign == '-' && decimals > 0) {
          // Rounded to tens, hundreds...: 1234.5 with :-2 gives 1200.
          const double unit = std::pow(10.0, decimals);
          v = std::trunc(v / unit + 0.5) * unit;
          text = FixedText(v, 0);
          if (text.empty()) HazError(5);
        } else if (v > kSinValorUmbral) {
          text = "-";
        } else {
          text = FixedText(v, decimals);
          if (text.empty()) HazError(5);
        }
        if (text != "-") v = StrToFloat(text);  // the value is what is shown
        Valor = v;
        Resultado = prefijo_ + text;
      }
      posicion_ = 0;
    } else {
      FormulaParser::Log r = p.LogicalFormula();
      posicion_ = 0;
      if (modo == Modo::Formatea) {
        Resultado = r.s;
      } else if (modo == Modo::Check) {
        Logico = false;
        Resultado.clear();
      } else {
        Logico = r.v;
        Resultado = r.v ? "SI" : "NO";
      }
    }
  } catch (const Exception&) {
    if (modo != Modo::Formatea) {
      if (numeric) Valor = 0;
      else Logico = false;
    }
    Resultado.clear();
  }
}

void TFormula::calcula() {
  prefijo_.clear();
  Ejecuta(Modo::Calcula);
}

void TFormula::check() {
  Variables.Clear();
  prefijo_.clear();
  Ejecuta(Modo::Check);
}

void TFormula::Formatea() {
  Variables.Clear();
  Ejecuta(Modo::Formatea);
}

double HazExpresion(std::string_view text) {
  TFormula f;
  f.Formula = std::string(text);
  f.calcula();
  if (f.Error != 0) throw Exception(f.getMensaje());
  return StrToFloat(f.Resultado);
}

namespace Formula {

std::string selector(std::string_view text) {
  const std::string t = Trim(text);
  std::string r;
  r.reserve(t.size());
  for (const char ch : t) {
    unsigned char c = acentos::Pliega(static_cast<unsigned char>(ch));
    if (c < 32) c = ' ';
    if (c == ' ' && (r.empty() || r.back() == ' ')) continue;
    r += static_cast<char>(c);
  }
  if (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

}  // namespace Formula
