// The ordinary road's lookups in the laboratory's database for its row
// handlers: the analysis a report link names by its demographic values,
// and a test's catalogue entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/StringList.h"
#include "web/Peticion.h"

class TNucleus;

// The newest live analysis whose demographic field matches: the highest
// XDEMOn given, or the order placer number (DEMO4), within the site's and
// the session's access condition. None when no field is given or none matches.
struct TAnalisis {
  std::int64_t sid = 0;
  int fecha = 0;
};
std::optional<TAnalisis> AnalisisPorDemograficos(TNucleus& n, const TStringList& campos,
                                                 const std::string& condicionAcceso);

// The fields of a test's catalogue page, in order: the columns of its live
// PRUEBAS row, then the name=value lines of its published CATALOGO entry.
TCamposNuevos CamposDeCatalogo(TNucleus& n, const std::string& codigo);
