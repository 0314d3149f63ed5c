// The session user's profile: the web user's row, the group's parameters,
// the access condition over the analyses, the rights and the defaults.
#pragma once

#include <optional>

#include "labcore/Nucleus.h"
#include "platform/text/StringList.h"
#include "web/session/UsrWeb.h"

namespace sesion {

// Completes the session user of its kind and code from the web users, the
// web groups and the user ids (directory and automatic users get one the
// first time they come). Answers the PARAMETROS of the web group it read
// (none when it read none; an empty list for a group that is not there).
std::optional<TStringList> CargaUSR(TNucleus& n, TUSRWEB& usuario);

}  // namespace sesion
