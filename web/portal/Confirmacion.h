// The confirmation link of a portal account: it activates the account, or
// the new password waiting for it.
#pragma once

#include <string>

#include "labcore/Nucleus.h"
#include "web/Ajustes.h"

namespace portal {

// The page answering the link's DNI and confirmation text: the account of
// that DNI whose text it is, sent less than six hours ago, is activated
// (with its waiting new password, if any) and the text cleared, so that a
// link works once.
std::string HazConfirmaDNI(const TAjustes& ajustes, TNucleus& nucleus, const std::string& dni,
                           const std::string& confirma);

}  // namespace portal
