// Text helpers of a result line's texts: units with superscripts and
// subscripts, Greek letter names, and a value in the line's unit factor.
#pragma once

#include <string>

class TNucleus;
struct LineasInforme;

// Units with "^" and "_" turned into superscript and subscript.
std::string TrataUnidades(const std::string& text);

namespace valores {

// A text escaped for HTML with "[alfa]", "[beta]", "[gamma]", "[delta]" and
// "[micro]" as Symbol letters; other bracketed names lose their brackets.
std::string TrataAlfa(const std::string& text);
// A value times the current line's factor (of the UI units with ui), with
// its decimals; the value as it stands when no factor applies or it is no
// number. USADECIMAL keeps the factor 1 and the UI decimals.
std::string HazFactor(const TNucleus& nucleo, const LineasInforme& lineas, const std::string& valor, bool ui);

}  // namespace valores
