// The session of a request: its user, whether the session (or login) was
// accepted and what its file saved.
#pragma once

#include <string>

#include "platform/text/StringList.h"
#include "web/session/UsrWeb.h"

struct TSesionWeb {
  TUSRWEB Usuario;
  // The PARAMETROS of the user's web group (the group's working list).
  TStringList ListaTrabajo;
  // Set when the request's session (or login) was accepted; a requested
  // generated file is only sent then.
  bool SesionAceptada = false;
  // The action token of the session's last save (its file's ACCIONID).
  std::string AccionGrabada;
  // The request id that the session file keeps (CITA).
  int Cita = 0;
  // The action token and the intranet mark that the request goes on with:
  // its ACCIONID and INTRANET fields, or the session file's where the session
  // check took them from it (a negative token, no mark).
  std::string AccionPedida, Intranet;
};
