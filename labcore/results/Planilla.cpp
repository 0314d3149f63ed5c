/*
 * Turns name=value text into an ordered list of pairs that the two getters read by 1-based index,
 * answering an empty text or 0 outside it, so LeeString has to run first.
 */
#include "labcore/results/Planilla.h"

#include <unordered_set>

#include "foundation/Tipos.h"
#include "platform/base/SysUtils.h"

void tPlanilla::Clear() {
  items_.clear();
  lineas_.Clear();
}

void tPlanilla::LeeString(std::string_view texto) {
  Clear();
  lineas_.SetText(texto);
  std::unordered_set<std::string> vistos;  // upper-cased names
  for (const std::string& l : lineas_) {
    std::string nombre = Trim(Tipos::ExtraeCampo(l, 1, '='));
    // Names are compared trimmed and upper-cased: after "Neu=3" a line "NEU=5" is dropped and 3
    // stays.
    if (!vistos.insert(AnsiUpperCase(nombre)).second) continue;
    items_.emplace_back(std::move(nombre), StrToIntDef(Tipos::ExtraeCampo(l, 2, '='), 0));
  }
  lineas_.Clear();
}

std::string tPlanilla::getItemStr(int i) const {
  return i >= 1 && i <= getNumItems() ? items_[static_cast<std::size_t>(i - 1)].first : std::string();
}

int tPlanilla::getItemValue(int i) const {
  return i >= 1 && i <= getNumItems() ? items_[static_cast<std::size_t>(i - 1)].second : 0;
}
