// platform/net: stands in for the system network clients: TCP, HTTP, SMTP mail, LDAP and the XML reader (libcurl, libldap, libxml2).
// One HTTP/1.1 POST to a service on a host and port (libcurl), bounded in
// connection time, total time and answer size. What arrived is kept even
// when the exchange fails, so callers parse whatever there is.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace http {

struct Limites {
  long esperaConexion = 5;  // seconds
  long esperaTotal = 30;    // seconds
  std::size_t maxBytes = 32u << 20;
};

struct Respuesta {
  long estado = 0;      // HTTP status, 0 when none arrived
  std::string cuerpo;   // the answer's body, its pieces joined in order
  std::size_t piezas = 0;
  std::string error;    // empty when the exchange ended normally
  bool excedido = false;  // the answer grew past maxBytes: cuerpo holds only its beginning
};

// A host name or IPv4 address as a service or mail server setting may name
// one: letters, digits, ".", "-" and "_", nothing that a URL reads otherwise.
bool EsNombreDeHost(const std::string& host);

// The body goes out as it stands, with its length in Content-Length;
// `cabeceras` are whole header lines ("Name: value") added to the request.
Respuesta Post(const std::string& host, int puerto, const std::string& ruta,
               const std::vector<std::string>& cabeceras, const std::string& cuerpo, const Limites& limites);

}  // namespace http
