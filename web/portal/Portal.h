// Helpers of the patient portal shared by its steps.
#pragma once

#include <string>

namespace portal {

// Text for an HTML page or mail: & < > " ' as character references.
std::string Escapa(const std::string& texto);
// A request value put into the mail description: no control characters.
std::string SinSaltos(const std::string& texto);
// A new confirmation text: the time "YYYYMMDDHHNNSS", ":", the web password
// hash of (DNI, time) and "." with 16 random hexadecimal digits, so that only
// the mail's reader knows it.
std::string NuevaConfirmacion(const std::string& dni);
// A password as the account row keeps it: "$", 8 hexadecimal digits of salt,
// "$" and 30 of the derived key of the password in lower case.
std::string GuardaClave(const std::string& clave);
// The given password against the stored one, ignoring letter case; rows
// written before passwords were derived hold the password itself.
bool ClaveCorrecta(const std::string& dada, const std::string& guardada);
// The stored value is in the derived form of GuardaClave.
bool EsClaveDerivada(const std::string& guardada);
// The e-mail address as registration accepts it: one address with "@"
// after its first character.
bool EmailAceptable(const std::string& email);

}  // namespace portal
