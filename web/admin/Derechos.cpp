/*
 * Decides what a session user may administer, without touching the database: the caller looks up
 * whether the row exists and which group it stores, and passes both in. QueAdministra turns the
 * kind of user into a scope, and the public checks all start from that scope, so a change there
 * moves every one of them.
 */
#include "web/admin/Derechos.h"

#include "platform/text/Cp1252.h"

namespace administracion {

namespace {
constexpr char kAdministrador[] = "ADMIN";

bool DeSuGrupo(const TUSRWEB& u, const std::string& codigo, bool existe, const std::string& grupo) {
  return existe && grupo == u.Codigo && codigo != kAdministrador;
}
}  // namespace

Alcance QueAdministra(const TUSRWEB& u) {
  switch (u.Tipo) {
    case TipoUsuario::Administrador: return Alcance::Todo;
    case TipoUsuario::Grupo: return Alcance::SuGrupo;
    case TipoUsuario::Web: return Alcance::SuRegistro;
    default: return Alcance::Nada;
  }
}

bool GuardaUsuario(const TUSRWEB& u, const TFormaUsuario& f) {
  switch (QueAdministra(u)) {
    case Alcance::Todo:
      return true;
    case Alcance::SuGrupo:
      if (f.codigo == kAdministrador || f.grupoPedido != u.Codigo) return false;
      // A new code has no stored group to compare. On a change the stored group must match as
      // well, so group G1 cannot take over a user of G2 by asking for G1.
      return f.crear || DeSuGrupo(u, f.codigo, f.existe, f.grupoGuardado);
    case Alcance::SuRegistro:
      // His group is not his to choose: the form may only repeat it.
      return !f.crear && f.existe && f.codigo == u.Codigo &&
             (f.grupoPedido.empty() || f.grupoPedido == f.grupoGuardado || f.grupoPedido == u.Grupo);
    case Alcance::Nada:
      break;
  }
  return false;
}

bool CuentaUsuario(const TUSRWEB& u, const std::string& codigo, bool existe, const std::string& grupo) {
  const Alcance a = QueAdministra(u);
  // A web user's own record does not count here, so he cannot reset his own attempts.
  return a == Alcance::Todo || (a == Alcance::SuGrupo && DeSuGrupo(u, codigo, existe, grupo));
}

bool GuardaGrupo(const TUSRWEB& u) { return QueAdministra(u) == Alcance::Todo; }

bool LeeUsuario(const TUSRWEB& u, const std::string& codigo, bool existe, const std::string& grupo) {
  switch (QueAdministra(u)) {
    case Alcance::Todo: return true;
    case Alcance::SuGrupo: return DeSuGrupo(u, codigo, existe, grupo);
    default: return codigo == u.Codigo;
  }
}

bool LeeGrupo(const TUSRWEB& u, const std::string& codigo) {
  const Alcance a = QueAdministra(u);
  return a == Alcance::Todo || (a == Alcance::SuGrupo && codigo == u.Codigo);
}

std::string Rechazo() { return "Opción no permitida para este usuario"_w; }

}  // namespace administracion
