// Helpers shared by the saves of the user and group forms.
#pragma once

#include <exception>
#include <string>

#include "labcore/Nucleus.h"

namespace administracion {

// A form value that is stored where a name=value line later holds it (the
// session file, the group parameters): one line, no control characters,
// without surrounding blanks.
std::string Linea(const std::string& valor);
// The text the page shows for a failed write; the database's own message goes
// to the log.
std::string ErrorDeBase(const std::exception& e);
// True when the statement answers a row.
bool HayFila(TNucleus& n, const std::string& sql, const Parametros& p);
// A number in nine digits with leading zeros (the user ids of CONSTS IDUSR).
std::string Nueve(std::int64_t n);

}  // namespace administracion
