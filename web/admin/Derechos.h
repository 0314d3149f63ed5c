// Who administers what among the web users and groups: the administrator
// every group and every user; a group logged in with its own code the users
// of its own group except ADMIN, whose group stays its own; a plain web user
// his own record only (password and description); every other kind nothing.
#pragma once

#include <string>

#include "web/session/UsrWeb.h"

namespace administracion {

enum class Alcance { Nada, SuRegistro, SuGrupo, Todo };

// The one rule: what the session user administers.
Alcance QueAdministra(const TUSRWEB& u);

// A user form as the rule judges it: the code, whether it creates, whether
// the code has a WEBUSR row and that row's group, and the group the form asks for.
struct TFormaUsuario {
  std::string codigo;
  bool crear = false;
  bool existe = false;
  std::string grupoGuardado;
  std::string grupoPedido;
};

// The user form may be saved by the session user.
bool GuardaUsuario(const TUSRWEB& u, const TFormaUsuario& f);
// The attempts count of an existing user may be set (activate, deactivate).
bool CuentaUsuario(const TUSRWEB& u, const std::string& codigo, bool existe, const std::string& grupo);
// Groups are saved by the administrator only.
bool GuardaGrupo(const TUSRWEB& u);
// The user's row may be read into the form: whoever may administer it, and
// every kind its own record.
bool LeeUsuario(const TUSRWEB& u, const std::string& codigo, bool existe, const std::string& grupo);
// The group's row may be read into the form: the administrator any, a group its own.
bool LeeGrupo(const TUSRWEB& u, const std::string& codigo);

// The refusal of an administration request that the rule does not grant.
std::string Rechazo();

}  // namespace administracion
