// The report's lines: copying a line, and finding one by its key or its place.
#include "reports/builder/state/LineasInforme.h"

#include "platform/text/Cp1252.h"
#include "reports/builder/state/CursorInforme.h"

void tItemPrueba::Asigna(const tItemPrueba& source) {
  *this = source;
  Acreditada.clear();
  Status = ' ';
  Nota.clear();
}

void LineasInforme::Busca(const std::string& clave, const CursorInforme& cursor) {
  ItemActual = nullptr;
  if (clave.empty()) {
    if (cursor.Posicion >= 1 && cursor.Posicion <= cursor.Total && cursor.Posicion <= static_cast<int>(Orden.size()))
      ItemActual = Orden[static_cast<std::size_t>(cursor.Posicion) - 1].second;
    return;
  }
  for (const auto& [k, it] : Orden)
    if (AnsiSameText(k, clave)) {
      ItemActual = it;
      return;
    }
}
