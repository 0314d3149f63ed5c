/*
 * Tests flag texts by four rules that differ in how much text they read and whether case counts;
 * an empty text is never a yes.
 */
#include "foundation/text/Banderas.h"

#include "platform/base/SysUtils.h"
#include "platform/text/Cp1252.h"

namespace banderas {

bool EmpiezaPorS(std::string_view v) { return !v.empty() && v[0] == 'S'; }

bool EmpiezaPorSIgnorandoCaso(std::string_view v) { return !v.empty() && (v[0] == 'S' || v[0] == 's'); }

bool EsS(std::string_view v) { return v == "S"; }

bool EsSOSi(std::string_view v) { return v == "S" || SameText(v, "SI") || AnsiSameText(v, "SÍ"_w); }

}  // namespace banderas
