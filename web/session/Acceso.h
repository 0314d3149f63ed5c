// The session check or the login of a request.
#pragma once

#include <string>

#include "labcore/Nucleus.h"
#include "web/Ajustes.h"
#include "web/Peticion.h"
#include "web/session/SesionWeb.h"
#include "web/session/Fichero.h"

namespace sesion {

// The session of the session user's id, or a login (ACCESO, or no session
// id) of its code with `password` from `ip`: the directory when the LOGON
// settings name one (never for ADMIN), then the web users, then the web
// groups. A login is written to LOPD1, gets a new session id and, accepted,
// the session user's profile. An accepted session is written again; a login
// whose file cannot be written raises EMensajeWeb and leaves no session id.
TAcceso CompruebaUSR(TNucleus& n, const TAjustes& ajustes, const TPeticion& peticion, TSesionWeb& sesionWeb,
                     const std::string& password, const std::string& ip);

}  // namespace sesion
