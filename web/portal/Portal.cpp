/*
 * Stores and checks portal passwords, and makes the confirmation texts and file names that the
 * portal's steps share. Guarda writes a marked form with a fresh salt, and ClaveCorrecta and
 * HashAntiguoCorrecto tell by the mark and length how a stored value must be checked, deriving the
 * key again with the salt kept in it.
 */
#include "web/portal/Portal.h"

#include "foundation/codes/Base64.h"
#include "foundation/codes/Crc32.h"
#include "platform/base/DateTime.h"
#include "platform/crypto/Digest.h"
#include "platform/net/Mail.h"
#include "platform/base/SysUtils.h"
#include "web/Ajustes.h"

namespace portal {
namespace {
// Rounds of the password derivation: a few milliseconds per login.
constexpr int kVueltas = 20000;
// The derived forms: mark, salt, mark, key; 40 characters in all.
constexpr char kDeClave = '&', kDeHash = '%';
// 1 + 22 + 1 + 16 = 40. The 16 salt bytes make 24 Base64 characters, 22 without "=="; the 12 key
// bytes make exactly 16.
constexpr std::size_t kSal = 22, kLargo = 40;

// Base64 without its padding.
std::string Compacto(std::string_view bytes) {
  std::string r = Base64(bytes);
  while (!r.empty() && r.back() == '=') r.pop_back();
  return r;
}

std::string Bytes(const std::string& hex) {
  std::string r;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    r += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return r;
}

// 96 bits of the key derived from `material` with the salt's text.
std::string Clave(const std::string& material, const std::string& sal) {
  return Compacto(Bytes(ClaveDerivada(material, sal, kVueltas, 12)));
}

std::string Guarda(char marca, const std::string& material) {
  const std::string sal = Compacto(Bytes(RandomHex(16)));
  return std::string(1, marca) + sal + marca + Clave(material, sal);
}

bool EsForma(const std::string& g, char marca) {
  return g.size() == kLargo && g[0] == marca && g[kSal + 1] == marca;
}

// The form of the first derived values: a 32-bit salt in hexadecimal.
bool EsFormaPrimera(const std::string& g) { return g.size() == kLargo && g[0] == '$' && g[9] == '$'; }

// `g` must have passed EsForma: the salt is at 1 to 22, the second mark at 23 and the key from 24
// on.
bool Comprueba(const std::string& material, const std::string& g) {
  return Clave(material, g.substr(1, kSal)) == g.substr(kSal + 2);
}
}  // namespace

// The cast matters where char is signed: an accented byte above 127 would be negative there and be
// dropped as a control character.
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

// Lower case here must match the lower case in ClaveCorrecta, or no typed password would fit.
std::string GuardaClave(const std::string& clave) { return Guarda(kDeClave, AnsiLowerCase(clave)); }

std::string GuardaHashAntiguo(const std::string& hash) { return Guarda(kDeHash, hash); }

bool EsClaveDerivada(const std::string& guardada) {
  return EsFormaPrimera(guardada) || EsForma(guardada, kDeClave) || EsForma(guardada, kDeHash);
}

bool EsHashAntiguoDerivado(const std::string& guardada) { return EsForma(guardada, kDeHash); }

bool EsHashAntiguo(const std::string& guardada) {
  if (guardada.size() != 8) return false;
  for (char c : guardada)
    if (!((c >= '2' && c <= '9') || (c >= 'A' && c <= 'H'))) return false;
  return true;
}

// The marked forms are tried before the plain comparison, so text in a derived form is never
// itself accepted as the password.
bool ClaveCorrecta(const std::string& dada, const std::string& guardada) {
  if (dada.empty() || guardada.empty()) return false;
  if (EsFormaPrimera(guardada)) {
    // "$" is at 0 and 9, the salt at 1 to 8, and the key from 10 on: 15 bytes as 30 hexadecimal
    // digits.
    const std::string sal = guardada.substr(1, 8);
    return ClaveDerivada(AnsiLowerCase(dada), sal, kVueltas, 15) == guardada.substr(10);
  }
  if (EsForma(guardada, kDeClave)) return Comprueba(AnsiLowerCase(dada), guardada);
  // An old hash's derived form is checked only against an old hash.
  if (EsForma(guardada, kDeHash)) return false;
  return AnsiLowerCase(dada) == AnsiLowerCase(guardada);
}

bool HashAntiguoCorrecto(const std::string& hash, const std::string& guardada) {
  return !hash.empty() && EsForma(guardada, kDeHash) && Comprueba(hash, guardada);
}

bool EmailAceptable(const std::string& email) {
  const std::size_t at = email.find('@');
  return at != std::string::npos && at > 0 && mail::DireccionValida(email);
}

// The name depends on the DNI alone, so a later request for the same DNI meets the same file, and
// hashing keeps its characters out of the path.
std::string FicheroNuevaClave(const TAjustes& ajustes, const std::string& dni) {
  return ajustes.DirSesiones + "NUEVACLAVE_" + MD5Hex(dni) + ".AUTH";
}

}  // namespace portal
