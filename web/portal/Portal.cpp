#include "web/Etiquetas.h"
#include "web/portal/Portal.h"

#include "foundation/Crc32.h"
#include "platform/base/DateTime.h"
#include "platform/crypto/Digest.h"
#include "platform/net/Mail.h"
#include "platform/base/SysUtils.h"

namespace portal {
namespace {
// Rounds of the password derivation: a few milliseconds per login.
constexpr int kVueltas = 20000;
}  // namespace

std::string Escapa(const std::string& texto) { return etiquetas::EscapaHTML(texto); }

std::string SinSaltos(const std::string& texto) {
  std::string r;
  for (char c : texto)
    if (static_cast<unsigned char>(c) >= 32 && c != 127) r += c;
  return r;
}

std::string NuevaConfirmacion(const std::string& dni) {
  const std::string cuando = FormatDateTime("yyyymmddhhnnss", Now());
  std::string hash = cuando;
  Scramble(dni, hash);
  return cuando + ":" + hash + "." + RandomHex(8);
}

std::string GuardaClave(const std::string& clave) {
  const std::string sal = RandomHex(4);
  return "$" + sal + "$" + ClaveDerivada(AnsiLowerCase(clave), sal, kVueltas, 15);
}

bool EsClaveDerivada(const std::string& guardada) {
  return guardada.size() == 40 && guardada[0] == '$' && guardada[9] == '$';
}

bool ClaveCorrecta(const std::string& dada, const std::string& guardada) {
  if (dada.empty() || guardada.empty()) return false;
  if (EsClaveDerivada(guardada)) {
    const std::string sal = guardada.substr(1, 8);
    return ClaveDerivada(AnsiLowerCase(dada), sal, kVueltas, 15) == guardada.substr(10);
  }
  return AnsiLowerCase(dada) == AnsiLowerCase(guardada);
}

bool EmailAceptable(const std::string& email) {
  const std::size_t at = email.find('@');
  return at != std::string::npos && at > 0 && mail::DireccionValida(email);
}

}  // namespace portal
