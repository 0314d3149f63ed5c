// Helpers of the day batches and the dispatch lists.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/text/StringList.h"
#include "web/Ajustes.h"
#include "web/session/UsrWeb.h"

class TNucleus;

namespace lotes {

// The group whose dispatch rows a session user sees: a group login's own
// code, a web user's group.
std::string GrupoDe(const TUSRWEB& u);
// The rows of the group's dispatch status table (tag LISTAESTADO); days
// wholly sent and older than a week are removed as they are met.
std::string ListaEstado(TNucleus& n, const TUSRWEB& usuario, const TAjustes& ajustes);

// The way back from the dispatch page for the session user: the
// administrator to the group `grupo`'s page, a group to its menu, posted
// with the session fields of the request `campos`.
std::string VueltaEnvios(const TUSRWEB& usuario, const TStringList& campos, const std::string& grupo);
// The dispatch page of the request's group (action GRUPOINI): the analyses
// of a day (TIPO BTNACC), or the group's dispatch table rebuilt (BTNINI).
std::string IniEnvios(TNucleus& n, const TUSRWEB& usuario, const TAjustes& ajustes, const TStringList& campos);

// The name a day batch is downloaded as.
std::string NombreLote(const TUSRWEB& usuario, int fecha, char estado);
// What a day batch made: the merged file, or none with the notice to show.
struct TLote {
  std::string fichero;
  std::string aviso;
};
// The day batch (action INFORMEC) of kind `estado`: A every analysis of the
// day `fecha` but those pending, C the group's complete rows not yet sent, R
// those sent, any other all its rows (of `fecha` when it is not 0); always
// under the access condition `condicion` of the user `usuario`, his profile
// as it stands now. `pendiente` tells an analysis with a pending result.
TLote HazLote(TNucleus& n, const TUSRWEB& usuario, const TAjustes& ajustes, const std::string& condicion, int fecha,
              char estado, const std::function<bool(std::int64_t sid, int fecha)>& pendiente);

}  // namespace lotes
