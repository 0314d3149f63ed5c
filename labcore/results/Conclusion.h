// Automatic conclusions: short texts chosen by rules (table CONCLUSION,
// groups in LOCAL block CONCLUSION) from the values of the loaded analysis.
// The answer is report markup: the stored rule texts go in as they are; a
// result value quoted by "[VALOR]" goes in escaped.
#pragma once

#include <string>
#include <string_view>

#include "labcore/Nucleus.h"

// An interval condition of a rule: an optional lower part ">" number and an
// optional upper part "<" number, in either order; "=" before a number makes
// that bound inclusive. Blanks around the parts are allowed.
struct IntervaloConclusion {
  bool conInferior = false, inferiorIncluido = false;
  bool conSuperior = false, superiorIncluido = false;
  double inferior = 0, superior = 0;
};

// Reads a condition; false when it cannot be read (a bound that is not a
// number, text outside the two parts, a part given twice). An empty text is
// the interval that always holds.
bool LeeIntervalo(std::string_view condicion, IntervaloConclusion& out);
// True when v lies in the interval.
bool EnIntervalo(const IntervaloConclusion& i, double v);
// The number of a result value for the rules: the value without its first
// "<" and its first ">", trimmed, read with "." as decimal separator.
bool ValorConclusion(std::string_view valor, double& out);

// The conclusions of the analysis loaded in the data core: the texts of
// the groups that apply, one after the other; empty when none applies.
// Moves the data core's current result.
std::string ConclusionToken(TNucleus& nucleo);
