// The analysis list query and the name of the list's CSV file: the list mode
// from the criteria, one statement over the patients and their analyses, and
// one text row per patient or analysis.
#pragma once

#include <string>

#include "platform/text/StringList.h"
#include "web/Ajustes.h"
#include "web/session/UsrWeb.h"
#include "web/lists/Listado.h"

class TNucleus;

namespace listas {

// The mark that binds a list file's name to the session that listed it.
std::string MarcaDeSesion(const std::string& sesion);
// A new name in pdf/ for the CSV list of the session `sesion`: random, never
// the session id, with the session's mark.
std::string NuevoFicheroCSV(const std::string& sesion);
// Whether `nombre` is a list file of the session `sesion` (never of no
// session nor of the shared anonymous one).
bool EsFicheroDeLaSesion(const std::string& nombre, const std::string& sesion);

// The rows of the analysis list that the criteria of `listado` and the
// request fields (FILTRO, DIAS, ESTADO) choose, into `listado` with its mode
// and paging; `acceso` is the session user's access condition. Returns the
// list filter condition applied, when the request chose one of the user's.
std::string PreparaListado(TNucleus& n, const TAjustes& ajustes, const TUSRWEB& usuario, const TStringList& campos,
                           const std::string& acceso, TListado& listado);

}  // namespace listas
