// One mail message sent to an SMTP server (libcurl): plain, TLS from the
// start of the connection, or plain until STARTTLS; the server's certificate
// is verified whenever TLS is used. Every step is bounded in time.
#pragma once

#include <string>

namespace mail {

enum class Seguridad { Ninguna, TlsDirecto, StartTls };

struct Servidor {
  std::string host;
  int puerto = 25;
  std::string usuario;  // empty: no authentication
  std::string clave;    // never logged
  Seguridad seguridad = Seguridad::Ninguna;
  // The certificates the server's certificate is checked against; empty:
  // the system's store.
  std::string certificados;
  long esperaConexion = 10;  // seconds
  long esperaTotal = 60;     // seconds
};

// Texts in Windows-1252; the message goes out as UTF-8, with a Message-ID,
// and non-ASCII header texts as encoded words of at most 75 characters.
struct Mensaje {
  std::string remitente;      // address and name of the sender
  std::string destinatario;   // one address
  std::string nombreDestino;  // display name of the recipient
  std::string asunto;
  std::string cuerpoHtml;
  std::string adjunto;  // path of one file to attach, or empty
};

// An address as one mailbox that SMTP takes without SMTPUTF8: an ASCII
// dot-string local part, "@", and a domain of dotted host-name labels.
bool DireccionValida(const std::string& direccion);

// Sends the message; throws Exception with a text for the log on failure.
void Envia(const Servidor& servidor, const Mensaje& mensaje);

}  // namespace mail
