// Identity documents (NIF, NIE, passport) and the computer's name and
// address, as the script pseudo-variables TIPODOC, TERMINAL and IP give them.
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include "languages/Traductor.h"
#include "platform/text/Cp1252.h"
#include "platform/base/SysUtils.h"

// The remainder of the number by 23 selects the control letter: 12345678 leaves 14, which is 'Z'.
// Text that is not an integer raises EConvertError.
char Traductor::LetraNIF(std::string_view number) {
  std::int64_t v;
  if (!TryStrToInt64(number, v)) throw EConvertError("'" + std::string(number) + "' no es un entero");
  static const char kLetras[] = "TRWAGMYFPDXBNJZSQVHLCKET";
  // Adding 23 before the second remainder keeps the index in 0..22 for negative numbers too.
  return kLetras[((v % 23) + 23) % 23];
}

namespace {

bool EsEntero(std::string_view s) {
  int v;
  return TryStrToInt(s, v);
}

bool Letra(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

std::string TipoDocumentoIdentificacion(std::string_view text) {
  const std::string t = AnsiUpperCase(Trim(text));
  if (t.empty()) return "ERROR | Sin Parámetros"_w;
  if (t.size() == 9) {
    if (EsEntero(t.substr(0, 8)))
      return Traductor::LetraNIF(t.substr(0, 8)) == t[8] ? "NIF" : "ERROR | Letra NIF incorrecta";
    if ((t[0] == 'X' || t[0] == 'Y' || t[0] == 'Z') && EsEntero(t.substr(1, 7))) {
      // X, Y and Z stand for a leading 0, 1 and 2, so "Y1234567" is checked as 11234567.
      const std::string numero = std::string(1, static_cast<char>('0' + (t[0] - 'X'))) + t.substr(1, 7);
      return Traductor::LetraNIF(numero) == t[8] ? "NIE" : "ERROR | Letra NIE incorrecta";
    }
    if (Letra(t[0]) && Letra(t[1]) && Letra(t[2]))
      return EsEntero(t.substr(3, 6)) ? "Pasaporte" : "ERROR | Letra Pasaporte incorrecta";
    return "ERROR";
  }
  if (t.size() >= 10 && Letra(t[0]) && Letra(t[1]) && Letra(t[2]) && Letra(t[9]))
    return EsEntero(t.substr(3, 6)) ? "Pasaporte" : "ERROR | Letra de control de Pasaporte incorrecta";
  return "ERROR";
}

std::string GetTerminal() {
  char buf[256] = {};
  // gethostname need not terminate a truncated name; the zeroed buffer with one byte held back
  // guarantees the end.
  if (gethostname(buf, sizeof buf - 1) != 0) return {};
  return std::string(buf).substr(0, 15);
}

std::string ObtenerDatosPC() {
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) return {};
  addrinfo hints{};
  // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid. Only the
  // first address returned is used.
  hints.ai_family = AF_INET;
  addrinfo* res = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &res) != 0 || !res) return {};
  char ip[INET_ADDRSTRLEN] = {};
  const auto* a = reinterpret_cast<const sockaddr_in*>(res->ai_addr);
  const bool ok = inet_ntop(AF_INET, &a->sin_addr, ip, sizeof ip) != nullptr;
  // The address points into this list, so it is freed only after the conversion into ip.
  freeaddrinfo(res);
  return ok ? ip : std::string();
}
