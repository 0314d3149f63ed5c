// The login checks: the directory, the web users and the web groups, with the
// count of failed attempts that locks an account, and the login log LOPD1.
#pragma once

#include <optional>
#include <string>

#include "labcore/Nucleus.h"
#include "platform/text/StringList.h"
#include "web/Ajustes.h"
#include "web/session/UsrWeb.h"

namespace sesion {

// The LOGON row of CONSTS (its LIBRE): the directory's settings among others.
// Raises when the row is missing.
TStringList AjustesLogon(TNucleus& n);

// The directory check: binds as the DN of the code (ldap-dn, "%s" standing
// for the escaped code) at ldap-srv ("host" or "host:port"); 0 when the
// directory accepted the bind, else its error code. A user it accepts is a
// directory user (kind 3).
int CheckLDAP(const std::string& codigo, const std::string& password, const TStringList& ajustes);

// What one web user or group check makes: an EstadoAcceso (Aceptada,
// Incorrecto, Intentos or Desactivado) and, when the code names an account,
// the kind of user of that account, whether or not the password was right.
struct TCuenta {
  int estado;
  std::optional<TipoUsuario> tipo;
};
// The web user check (kind 1 for ADMIN, else 0); an accepted login keeps the
// client address and the time in the user's row.
TCuenta CheckUSR(TNucleus& n, const TAjustes& ajustes, const std::string& codigo, const std::string& password,
                 const std::string& ip);
// The web group check (kind 2).
TCuenta CheckGRP(TNucleus& n, const TAjustes& ajustes, const std::string& codigo, const std::string& password);

// One row of the login log (status 4 accepted, 3 refused) for the user id
// `quien`; answers the id the row names ("-" for none). A row that cannot be
// written goes to the log.
std::string LOPD1(TNucleus& n, const std::string& quien, const std::string& ip, int status);

// Every old eight-character value of WEBUSR and WEBGRUPOS becomes the derived
// form of itself, unless the site keeps the old form.
void ConvierteClavesAntiguas(TNucleus& n, const TAjustes& ajustes);

}  // namespace sesion
