// Helpers of the day batches and the dispatch lists.
#pragma once

#include <string>

#include "web/UsrWeb.h"

namespace lotes {

// The group whose dispatch rows a session user sees: a group login's own
// code, a web user's group.
std::string GrupoDe(const TUSRWEB& u);

}  // namespace lotes
