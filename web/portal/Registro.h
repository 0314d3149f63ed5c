// The patient portal's registration and new password: accounts of the
// laboratory's patients (WEBDniAcceso) and of patients known to the remote
// report service (WEBDniAccesoB).
#pragma once

#include <optional>
#include <string>

#include "labcore/Nucleus.h"
#include "web/Ajustes.h"
#include "web/portal/IntentosPaciente.h"

namespace portal {

// The registration of a DNI with its access code (the patient's, or the
// remote account's number), counted on `intentos`: the account gets the
// password and the e-mail and waits for the confirmation mailed to it.
// `publi` "X": the patient takes the laboratory's mail. The page says that a
// mail went only when the mail server took it.
std::string HazRegistro(TNucleus& n, const TAjustes& ajustes, TIntentosPaciente& intentos, const std::string& dni,
                        const std::string& clave, const std::string& email, const std::string& code,
                        const std::string& publi);

// A new password that waits for its confirmation, and the mail that sends
// the confirmation.
struct TClavePendiente {
  std::string dni;
  std::string email;
  std::string confirma;
  // The password as the account rows keep it.
  std::string derivada;
  // The account is the remote one (WEBDniAccesoB).
  bool remoto = false;
};
// What a request for a new password makes: its page, the same for every
// request, and the new password when the e-mail is the account's.
struct TNuevaClave {
  std::string pagina;
  std::optional<TClavePendiente> pendiente;
};
// A request for a new password of a DNI, counted on `intentos`.
TNuevaClave HazNuevaClave(TNucleus& n, const TAjustes& ajustes, TIntentosPaciente& intentos, const std::string& dni,
                          const std::string& clave, const std::string& email);
// The work of a right request for a new password, done after the answer so
// that its time tells nothing: the new password waits in the sessions
// folder beside the confirmation text, which goes to the account; the mail
// that carries it is returned (its description, for EnvioEmail; empty when
// nothing is to be sent). The old password stays in force until the link
// comes back.
std::string GuardaNuevaClave(TNucleus& n, const TAjustes& ajustes, const TClavePendiente& pendiente);

}  // namespace portal
