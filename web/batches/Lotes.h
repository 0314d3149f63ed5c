// Helpers of the day batches and the dispatch lists.
#pragma once

#include <string>

#include "web/Ajustes.h"
#include "web/UsrWeb.h"

class TNucleus;

namespace lotes {

// The group whose dispatch rows a session user sees: a group login's own
// code, a web user's group.
std::string GrupoDe(const TUSRWEB& u);
// The rows of the group's dispatch status table (tag LISTAESTADO); days
// wholly sent and older than a week are removed as they are met.
std::string ListaEstado(TNucleus& n, const TUSRWEB& usuario, const TAjustes& ajustes);

}  // namespace lotes
