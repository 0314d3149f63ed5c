// Logins: the directory check (the web users and groups of the database come
// with the data core).
#include "foundation/Log.h"
#include "platform/Ldap.h"
#include "platform/SysUtils.h"
#include "web/DMVeredadu.h"

namespace {
// Bound on connecting to and binding with the directory.
constexpr int kEsperaDirectorio = 5;
}  // namespace

int TDMVEREDADU::CheckLDAP(const std::string& codigo, const std::string& password,
                           const TStringList& ajustes) {
  const std::string patron = ajustes.Values("ldap-dn");
  std::string dn = patron;
  const std::size_t p = dn.find("%s");
  if (p != std::string::npos) dn.replace(p, 2, ldapc::EscapeDnValue(codigo));
  // The server may name its port after a ":" (the standard port otherwise).
  std::string host = Trim(ajustes.Values("ldap-srv"));
  int port = 389;
  const std::size_t colon = host.rfind(':');
  if (colon != std::string::npos) {
    port = StrToIntDef(host.substr(colon + 1), 389);
    host.erase(colon);
  }
  const int rc = ldapc::SimpleBind(host, port, dn, password, kEsperaDirectorio);
  if (rc == 0) Usuario.Tipo = 3;
  else RegLOG().Registra("LDAP " + IntToStr(rc) + " para " + codigo);
  return rc;
}
