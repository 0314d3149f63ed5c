// The session check or the login of a request, and what it decided.
#pragma once

#include <exception>
#include <string>

#include "labcore/Nucleus.h"
#include "web/Ajustes.h"
#include "web/Peticion.h"
#include "web/session/EstadoAcceso.h"
#include "web/session/SesionWeb.h"
#include "web/session/Fichero.h"

namespace sesion {

// What the session check decided: an EstadoAcceso (accepted: Aceptada, or
// Automatico for the automatic user) and the reason of a refusal, and the
// session as the request goes on with it: its user, of his kind, with his
// session id and login log row; the group's working list; the action token
// and intranet mark.
struct TDecision {
  int estado = NoRegistrada;
  std::string motivo;
  TSesionWeb sesion;
  // An accepted login whose session file could not be written: it opens
  // nothing, and the session has no id left.
  bool sinGuardar = false;
  // The check's own failure (the database, the directory): the session is as
  // far as the check got.
  std::exception_ptr error;
  bool Aceptada() const { return estado == ::Aceptada || estado == Automatico; }
};

// The session of the session user's id, or a login (the request opens a
// session, or carries no session id) of its code with `password` from `ip`:
// the directory when the LOGON settings name one (never for ADMIN), then the
// web users, then the web groups. A login is written to LOPD1, gets a new
// session id and, accepted, the session user's profile. An accepted session
// is written again. `sesionWeb` is the session as the request came.
TDecision CompruebaUSR(TNucleus& n, const TAjustes& ajustes, const TPeticion& peticion, TSesionWeb sesionWeb,
                       const std::string& password, const std::string& ip);

}  // namespace sesion
