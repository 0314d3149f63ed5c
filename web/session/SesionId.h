// Session ids and the lines of session files.
#pragma once

#include <string>

// A new session id for the user code: the login time "YYYYmmddhhnnss", "_",
// the code, "." and 32 random hexadecimal digits. The id is the bearer
// credential of the session, so it must not be guessable from the time and code.
std::string NuevaSesionID(const std::string& codigo);
// A session id as the log may show it: the user code `codigo` (the one the
// session file or the login gave, never the id's own text) when the id is
// that user's; no part of the id itself.
std::string SesionParaLog(const std::string& id, const std::string& codigo);
// The session id syntax of NuevaSesionID; or "XSID" (any case).
bool EsSesionValida(const std::string& id);
// A value as one line of a name=value file: control characters (CR, LF, TAB,
// NUL ...) are left out.
std::string UnaLinea(const std::string& valor);
// Whether `valor` holds a byte that UnaLinea drops.
bool TieneControl(const std::string& valor);
