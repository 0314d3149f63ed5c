// The directory client: one simple bind on a plain LDAP session.
#pragma once

#include <string>

namespace ldapc {

// Escapes a text as an attribute value of a distinguished name (RFC 4514).
std::string EscapeDnValue(const std::string& value);

// Binds to ldap://host:port/ with the name and password (Windows-1252 texts,
// sent as the UTF-8 that LDAP v3 speaks); 0 when the
// directory accepted the bind, else the directory's or the connection's
// error code. An empty password is refused without contacting the server.
// `timeoutSeconds` bounds the connection and the bind.
int SimpleBind(const std::string& host, int port, const std::string& dn,
               const std::string& password, int timeoutSeconds);

}  // namespace ldapc
