// The portal's mail: mail descriptions (name=value lines, then "texto:" and
// the HTML body) and their sending through the mail layer.
#pragma once

#include <string>

#include "labcore/Nucleus.h"
#include "web/Ajustes.h"

namespace portal {

// One mail from a mail description; true when it names no recipient or the
// mail server took it.
bool EnvioEmail(const TAjustes& ajustes, const std::string& descripcion);
// A mail description: the file beside the program, else the LOCAL SISTEMA
// row of that ITEMS ("" when neither gives one).
std::string DescripcionCorreo(const TAjustes& ajustes, TNucleus& nucleus, const std::string& fichero,
                              const std::string& items);
// The portal's mail after a registration or, with `nuevaClave`, a request
// for a new password (WEBMAILCLAVE.txt's subject and body in place of those
// of WEBMAIL.txt), filled with the request's values: the description that
// EnvioEmail sends, empty when it names no recipient.
std::string CorreoDelPortal(const TAjustes& ajustes, TNucleus& nucleus, const std::string& dni,
                            const std::string& email, const std::string& confirma, bool nuevaClave = false);
// That mail sent: true only when the mail server accepted a mail to a
// recipient.
bool CorreoPortal(const TAjustes& ajustes, TNucleus& nucleus, const std::string& dni, const std::string& email,
                  const std::string& confirma, bool nuevaClave = false);

}  // namespace portal
