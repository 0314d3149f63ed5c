// The portal's event log (WEBDNILOG): the logins of its accounts and the
// reports their patients open.
#pragma once

#include <string>

#include "labcore/Nucleus.h"

namespace portal {

// One login event of the DNI ("Clave Incorrecta", "No Activado", "Entrada")
// and the account's count of failed logins: cleared by an "Entrada", one
// more by any other event; an account not yet confirmed counts nothing.
void registraintentoerrorneo(TNucleus& n, const std::string& dni, const std::string& evento);
// One event of the DNI, with the analysis (SID, date) when both are numbers.
void registraintento(TNucleus& n, const std::string& dni, const std::string& evento, const std::string& sid,
                     const std::string& fecha);

}  // namespace portal
