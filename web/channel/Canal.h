// The remote query channel: other programs of the laboratory send an
// enciphered envelope (request field XORDER) naming an ODBC data source and one
// statement; the answer is the first row or every row, enciphered the same
// way, or plain lines for LIST2.
//
// Installation settings (process environment, normally Env.txt):
//   YRWEB_CANAL_CLAVE       the channel key shared with the calling programs;
//                           unset or empty: the channel answers nothing
//   YRWEB_CANAL_USR         database user of the statements (default AUTO)
//   YRWEB_CANAL_CLAVE_BASE  its password (default empty)
//   YRWEB_CANAL_MAX_BYTES   the largest answer the channel sends, in bytes
//                           (default 16777216): the reading stops as soon as
//                           the answer would pass it, and the request is refused
//   YRWEB_CANAL_MAX_SEGUNDOS  the longest the database runs the statement, in
//                           seconds (default 30); past it the request is refused
#pragma once

#include <cstddef>
#include <string>

namespace canal {

struct Ajustes {
  std::string clave, usuario, password;
  std::size_t maxBytes = 0;
  int maxSegundos = 0;
  // The bounds' settings whose value is no positive whole number (their
  // default is used instead), for the log.
  std::string noValidos;
};
Ajustes LeeAjustes();

// A data source name as the envelope may give it: letters, digits, blank,
// "_", "-" and "." only, at most 64 characters (no ";", "=" or braces that
// would add keys to the connection string).
bool EsOrigenValido(const std::string& base);
// True when the text is a single statement: no ";" anywhere (quoted or not)
// other than at its end, and no comment.
bool EsSentenciaUnica(const std::string& sql);
// The request kind of a statement: its first word, upper-cased.
std::string TipoDeOrden(const std::string& orden);

}  // namespace canal

// Encipher with the channel key, then Base64.
std::string COnvierteBD(const std::string& texto);
// Base64-decode (CR and LF skipped), then decipher with the channel key.
std::string RecuperaBD(const std::string& envelope);
// The same with a given key (the fuzz target and the tests' client use them).
std::string COnvierteBD(const std::string& texto, const std::string& clave);
std::string RecuperaBD(const std::string& envelope, const std::string& clave);
