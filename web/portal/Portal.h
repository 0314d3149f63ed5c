// Helpers of the patient portal shared by its steps.
#pragma once

#include <string>

struct TAjustes;

namespace portal {

// A request value put into the mail description: no control characters.
std::string SinSaltos(const std::string& texto);
// A new confirmation text: the time "YYYYMMDDHHNNSS", ":", the web password
// hash of (DNI, time) and "." with 16 random hexadecimal digits, so that only
// the mail's reader knows it.
std::string NuevaConfirmacion(const std::string& dni);
// A password as the account rows keep it (40 characters, the width of their
// columns): "&", 22 characters of salt (128 random bits in Base64 without
// padding), "&" and 16 of the derived key (96 bits in Base64) of the password
// in lower case. Values written earlier, "$", 8 hexadecimal digits of salt,
// "$" and 30 of the key, are still read.
std::string GuardaClave(const std::string& clave);
// The old eight-character hash of a web user or group turned into the same
// derived form, marked "%" in place of "&": the typed password's old hash is
// what it is checked against.
std::string GuardaHashAntiguo(const std::string& hash);
// The given password against the stored one, ignoring letter case; rows
// written before passwords were derived hold the password itself.
bool ClaveCorrecta(const std::string& dada, const std::string& guardada);
// The old hash of a typed password against a value of GuardaHashAntiguo.
bool HashAntiguoCorrecto(const std::string& hash, const std::string& guardada);
// The stored value is in one of the derived forms above.
bool EsClaveDerivada(const std::string& guardada);
// The stored value is the derived form of an old hash.
bool EsHashAntiguoDerivado(const std::string& guardada);
// The stored value is an old eight-character hash (no "0" or "1").
bool EsHashAntiguo(const std::string& guardada);
// The e-mail address as registration accepts it: one address with "@"
// after its first character.
bool EmailAceptable(const std::string& email);
// The file of the sessions' folder where the new password of a portal account
// waits for its confirmation.
std::string FicheroNuevaClave(const TAjustes& ajustes, const std::string& dni);

}  // namespace portal
