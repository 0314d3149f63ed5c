// Yes-flags of settings, group parameters, session files and request
// fields: each rule by which a text says "yes", one function each.
#pragma once

#include <string_view>

namespace banderas {

// The first character is "S" (upper case only): most settings and profile
// flags (CATALOGO, IMPPDF, PROPIAS, IMPRESO, ExternoFijo, PWDHASH, ...).
bool EmpiezaPorS(std::string_view v);
// The first character is "S" or "s" (options of the reference-range texts).
bool EmpiezaPorSIgnorandoCaso(std::string_view v);
// The text is exactly "S" (VALIDA and CONLOGO of a session file; callers
// that trim or fold case first say so).
bool EsS(std::string_view v);
// "S" exactly, or "SI" or "SÍ" in any case (a field shown as a ticked box).
bool EsSOSi(std::string_view v);

}  // namespace banderas
