// The remote report service for the web pages: whether a session may open a
// report of the service, that report for the report links, and the analysis
// list of a user whose access condition points to the service.
#pragma once

#include <string>

#include "web/Ajustes.h"
#include "web/session/UsrWeb.h"
#include "web/lists/Listado.h"

class TNucleus;

namespace remoto {

// Whether the session user may open the remote report (REFERENCIA,
// FINGRESO) in a centre: a patient session (`dePaciente`) its own analyses
// in its own centre, a web user those of his remote profile in its centre.
struct Permiso {
  bool permitido = false;
  // The service did not answer, so that nothing could be checked.
  bool sinServicio = false;
  // The centre asked for; an empty one became the session's.
  std::string centro;
};
Permiso RemotoPermitido(TNucleus& n, const TAjustes& ajustes, const TUSRWEB& usuario, bool dePaciente,
                        const std::string& centro, const std::string& referencia, const std::string& fecha);

// The PDF of (centre, SID, date), or an empty one with the HTML page that
// answers instead.
struct Informe {
  std::string pdf, html;
};
Informe InformeRemoto(TNucleus& n, const TAjustes& ajustes, const TUSRWEB& usuario, bool dePaciente,
                      const std::string& centro, const std::string& sid, const std::string& fecha);

// The rows of the remote list of the session user's profile that the
// criteria of `listado` choose, into `listado` with the remote centre.
// Returns the error text for the page when the service did not answer
// (an empty list would say that no analysis matched), else "".
std::string PreparaListado2(const TAjustes& ajustes, const TUSRWEB& usuario, TListado& listado);

}  // namespace remoto
