// The session file: a name=value file in the sessions folder named by the
// session id, rewritten by every accepted request, bound to the client
// address that wrote it and valid for the site's session time.
#pragma once

#include <optional>
#include <string>

#include "platform/text/StringList.h"
#include "web/Ajustes.h"
#include "web/Peticion.h"
#include "web/session/SesionWeb.h"

namespace sesion {

// What of the request a session file reads and keeps: the action (which says
// whether the request's token is the one the file keeps) and the ACCIONID and
// INTRANET fields.
struct TPeticionSesion {
  std::string accion, accionId, intranet;
};
// The request's action with the token and mark the session goes on with.
TPeticionSesion DePeticion(const TPeticion& peticion, const TSesionWeb& sesionWeb);
// The request's fields as the session goes on with them: ACCIONID and
// INTRANET those of `sesionWeb`.
TStringList CamposDecididos(const TStringList& campos, const TSesionWeb& sesionWeb);

// What a reading of the session file makes: an EstadoAcceso, the reason of a
// refusal, and the token and mark that the file sets for the request (a
// negative ACCIONID becomes the file's, a missing INTRANET the file's).
struct TAcceso {
  int estado;
  std::string motivo;
  std::optional<std::string> accionId, intranet;
};
// The session of the session user's id (or, without its file, the anonymous
// profile ANONIMO. of the sessions folder; or the automatic user of the
// public catalogue and of the trusted addresses' reports): the file must come
// from `ip` and be younger than the session time. The session user gets the
// file's user, profile, tokens and appointment.
TAcceso CaminoSesion(const TAjustes& ajustes, const TPeticionSesion& peticion, TSesionWeb& sesionWeb,
                     const std::string& ip);

// The keys every session file starts with, in their order: who (`usr`,
// `desc`), from where, when, what kind of user, and the request's token,
// intranet mark and appointment.
TStringList ClavesDeSesion(const TSesionWeb& sesionWeb, const TPeticionSesion& peticion, const std::string& usr,
                           const std::string& desc, const std::string& ip);
// Writes the keys as the file of the session id, one line each (true when it
// names no file); false, with the reason in the log, when it could not be written.
bool EscribeSesion(const TAjustes& ajustes, const std::string& sesionId, const TStringList& claves);
// The session user's file: the first keys and the whole profile.
bool GrabaSesion(const TAjustes& ajustes, const TSesionWeb& sesionWeb, const TPeticionSesion& peticion,
                 const std::string& ip);
// The file of a patient login (the patient id `pid`) under a new session id
// of its own; its user prints and sees validated reports. The field IP is
// the address the file is bound to; an intranet login (the session's mark)
// keeps the profile's access too. False when the file could not be written.
bool GrabaUso(const TAjustes& ajustes, const TPeticion& peticion, TSesionWeb& sesionWeb, const std::string& pid);
// The session of a portal login: the patient of identity number `dni`
// (named `nombre`), confined to that patient's analyses, under a new session
// id bound to the request's client address (IP); it prints, sees and
// validates its reports, with the letterhead. False, with no session id
// left, when the file could not be written.
bool AbrePortal(const TAjustes& ajustes, const TPeticion& peticion, TSesionWeb& sesionWeb, const std::string& dni,
                const std::string& nombre);
// SALIR: the file of the session just checked goes, and the session with it.
// Answers the page's notice; raises EMensajeWeb when the file stays.
std::string CierraSesion(const TAjustes& ajustes, TSesionWeb& sesionWeb);

}  // namespace sesion
