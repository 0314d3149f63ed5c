/*
 * Checks a name and password against a directory by attempting a simple bind. SimpleBind gets the
 * libldap functions from a table filled on first use, opens a session, sets its options, binds and
 * closes it, returning only the result code. EscapeDnValue is separate: a caller applies it to a
 * single value while composing the name, not to the finished name.
 */
#include "platform/net/Ldap.h"

#include <ldap.h>
#include <sys/time.h>

#include <cstdio>

#include "platform/base/BibliotecaDiferida.h"
#include "platform/text/Cp1252.h"

namespace ldapc {
namespace {

// libldap, opened at the first directory login of the process.
struct Funciones {
  decltype(&ldap_initialize) initialize;
  decltype(&ldap_set_option) set_option;
  decltype(&ldap_sasl_bind_s) sasl_bind_s;
  decltype(&ldap_unbind_ext_s) unbind_ext_s;
};

Funciones Carga() {
  static BibliotecaDiferida libldap(YR_SONAME_LDAP);
  return Funciones{
      .initialize = DIFERIDA_FUNCION(libldap, ldap_initialize),
      .set_option = DIFERIDA_FUNCION(libldap, ldap_set_option),
      .sasl_bind_s = DIFERIDA_FUNCION(libldap, ldap_sasl_bind_s),
      .unbind_ext_s = DIFERIDA_FUNCION(libldap, ldap_unbind_ext_s),
  };
}

const Funciones& Ldap() {
  static const Funciones funciones = Carga();
  return funciones;
}

}  // namespace

std::string EscapeDnValue(const std::string& v) {
  std::string r;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(v[i]);
    const bool special = c == ',' || c == '+' || c == '"' || c == '\\' || c == '<' || c == '>' ||
                         c == ';' || c == '=' || (c == '#' && i == 0) ||
                         (c == ' ' && (i == 0 || i + 1 == v.size()));
    if (c < 32 || c == 127) {
      char buf[4];
      std::snprintf(buf, sizeof buf, "\\%02X", c);
      r += buf;
    } else if (special) {
      r += '\\';
      r += static_cast<char>(c);
    } else {
      r += static_cast<char>(c);
    }
  }
  return r;
}

int SimpleBind(const std::string& host, int port, const std::string& dn,
               const std::string& password, int timeoutSeconds) {
  // A simple bind with a name but no password is an unauthenticated bind, which a server may
  // answer with success without checking anything.
  if (password.empty()) return LDAP_INAPPROPRIATE_AUTH;
  const Funciones& f = Ldap();
  const std::string uri = "ldap://" + host + ":" + std::to_string(port) + "/";
  LDAP* ld = nullptr;
  // This only prepares the handle; the connection is made by the bind, so the options below still
  // apply to it.
  int rc = f.initialize(&ld, uri.c_str());
  if (rc != LDAP_SUCCESS || !ld) return rc != LDAP_SUCCESS ? rc : LDAP_OTHER;
  const int version = LDAP_VERSION3;
  f.set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version);
  timeval tv{timeoutSeconds, 0};
  f.set_option(ld, LDAP_OPT_NETWORK_TIMEOUT, &tv);
  f.set_option(ld, LDAP_OPT_TIMEOUT, &tv);
  f.set_option(ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
  // LDAP v3 names and simple passwords are UTF-8 (RFC 4514, RFC 4513); the
  // program's texts are Windows-1252.
  const std::string dnUtf8 = cp1252::ToUtf8(dn);
  std::string claveUtf8 = cp1252::ToUtf8(password);
  berval cred;
  cred.bv_val = claveUtf8.data();
  // The length is taken after conversion: "ñ" is one byte in Windows-1252 but two in UTF-8.
  cred.bv_len = claveUtf8.size();
  rc = f.sasl_bind_s(ld, dnUtf8.c_str(), LDAP_SASL_SIMPLE, &cred, nullptr, nullptr, nullptr);
  // Frees the handle as well as closing the session, so it runs whether or not the bind succeeded.
  f.unbind_ext_s(ld, nullptr, nullptr);
  return rc;
}

}  // namespace ldapc
