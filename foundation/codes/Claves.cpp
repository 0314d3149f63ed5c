/*
 * Holds one process-wide set of keys, filled from built-in defaults and then from the environment.
 * One table ties each variable name to its member, so reading the values and listing the missing
 * ones cover the same variables.
 */
#include "foundation/codes/Claves.h"

#include <cstdlib>
#include <vector>

namespace {

// Each variable and the member it sets.
struct Variable {
  const char* nombre;
  std::string ClavesInstalacion::*miembro;
};
constexpr Variable kVariables[] = {
    {"YRWEB_CLAVE_CFT", &ClavesInstalacion::cft},
    {"YRWEB_CLAVE_KODE", &ClavesInstalacion::kode},
    {"YRWEB_CLAVE_CHECK", &ClavesInstalacion::check},
    {"YRWEB_SEPARADOR_HASH", &ClavesInstalacion::separadorHash},
};

const char* DelEntorno(const char* name) {
  // An empty variable counts as unset, so it cannot blank out a default.
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

ClavesInstalacion Leidas() {
  ClavesInstalacion c;
  for (const Variable& v : kVariables)
    if (const char* valor = DelEntorno(v.nombre)) c.*v.miembro = valor;
  return c;
}

}  // namespace

ClavesInstalacion& Claves() {
  static ClavesInstalacion claves = Leidas();
  return claves;
}

// Assigns into the same object, so references already held see the new values. It starts from the
// defaults again, which also discards values assigned directly.
void RecargaClaves() { Claves() = Leidas(); }

std::vector<std::string> ClavesSinDar() {
  std::vector<std::string> r;
  for (const Variable& v : kVariables)
    if (!DelEntorno(v.nombre)) r.emplace_back(v.nombre);
  return r;
}
