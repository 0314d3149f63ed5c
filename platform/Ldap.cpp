/*
 * Escapes values for LDAP distinguished names and tests a name and password with a simple bind.
 * The bind uses a connection of its own and returns the LDAP result code, LDAP_SUCCESS when
 * accepted.
 */
#include "platform/Ldap.h"

#include <ldap.h>
#include <sys/time.h>

#include <cstdio>

namespace ldapc {

std::string EscapeDnValue(const std::string& v) {
  std::string r;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(v[i]);
    // "#" is special only at the start and a space only at either end: "#a, b" becomes "\#a\, b".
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
  // Servers may accept a name with an empty password as an anonymous session, which would look
  // like a correct login.
  if (password.empty()) return LDAP_INAPPROPRIATE_AUTH;
  const std::string uri = "ldap://" + host + ":" + std::to_string(port) + "/";
  LDAP* ld = nullptr;
  int rc = ldap_initialize(&ld, uri.c_str());
  if (rc != LDAP_SUCCESS || !ld) return rc != LDAP_SUCCESS ? rc : LDAP_OTHER;
  const int version = LDAP_VERSION3;
  ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version);
  timeval tv{timeoutSeconds, 0};
  ldap_set_option(ld, LDAP_OPT_NETWORK_TIMEOUT, &tv);
  ldap_set_option(ld, LDAP_OPT_TIMEOUT, &tv);
  ldap_set_option(ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
  berval cred;
  cred.bv_val = const_cast<char*>(password.data());
  cred.bv_len = password.size();
  rc = ldap_sasl_bind_s(ld, dn.c_str(), LDAP_SASL_SIMPLE, &cred, nullptr, nullptr, nullptr);
  // Frees the handle after a failed bind too; rc already holds the bind's result.
  ldap_unbind_ext_s(ld, nullptr, nullptr);
  return rc;
}

}  // namespace ldapc
