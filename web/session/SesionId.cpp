#include "web/session/SesionId.h"

#include <algorithm>

#include "platform/base/DateTime.h"
#include "platform/base/SysUtils.h"
#include "platform/crypto/Digest.h"
#include "platform/text/Cp1252.h"

namespace {

// Length of the random part that ends every session id: "." and 32 digits.
constexpr std::size_t kAzar = 33;

bool EsHexMinuscula(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::string NuevaSesionID(const std::string& codigo) {
  return FormatDateTime("yyyymmddhhnnss", Now()) + "_" + codigo + "." + RandomHex(16);
}

std::string SesionParaLog(const std::string& id, const std::string& codigo) {
  // The id's own text between the time and the random part is whatever the
  // request sent: a well-formed id may hold another id (one pasted twice
  // holds the whole first one). Only the user that the server knows is
  // shown, and only when the id names him.
  const bool suya = EsSesionValida(id) && !SameText(id, "XSID") && !codigo.empty() &&
                    id.compare(15, id.size() - 15 - kAzar, codigo) == 0;
  return suya ? "(sesión)_"_w + codigo : "(sesión)"_w;
}

namespace {
// A control byte of Windows-1252: below the space, and DEL.
bool EsControl(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F;
}
}  // namespace

std::string UnaLinea(const std::string& valor) {
  std::string r;
  r.reserve(valor.size());
  for (char c : valor)
    if (!EsControl(c)) r += c;
  return r;
}

bool TieneControl(const std::string& valor) { return std::any_of(valor.begin(), valor.end(), EsControl); }

bool EsSesionValida(const std::string& id) {
  if (SameText(id, "XSID")) return true;
  if (id.size() < 15 + 1 + kAzar || id[14] != '_') return false;
  for (std::size_t i = 0; i < 14; ++i)
    if (id[i] < '0' || id[i] > '9') return false;
  const std::size_t azar = id.size() - kAzar;
  if (id[azar] != '.') return false;
  for (std::size_t i = azar + 1; i < id.size(); ++i)
    if (!EsHexMinuscula(id[i])) return false;
  // Between them a user code, a patient id or an identity number: a plain name.
  for (std::size_t i = 15; i < azar; ++i) {
    const unsigned char c = static_cast<unsigned char>(id[i]);
    if (c < 32 || c == '/' || c == '\\' || c == 127) return false;
  }
  return true;
}
