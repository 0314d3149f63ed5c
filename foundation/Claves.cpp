/*
 * Keeps one process-wide set of keys, read from the environment at the first Claves() call.
 */
#include "foundation/Claves.h"

#include <cstdlib>

namespace {

// An unset or empty variable leaves the value as it was.
void DelEntorno(const char* name, std::string& value) {
  const char* v = std::getenv(name);
  if (v && *v) value = v;
}

ClavesInstalacion Leidas() {
  ClavesInstalacion c;
  DelEntorno("YRWEB_CLAVE_CFT", c.cft);
  DelEntorno("YRWEB_CLAVE_KODE", c.kode);
  DelEntorno("YRWEB_CLAVE_CHECK", c.check);
  DelEntorno("YRWEB_SEPARADOR_HASH", c.separadorHash);
  return c;
}

}  // namespace

ClavesInstalacion& Claves() {
  static ClavesInstalacion claves = Leidas();
  return claves;
}

// Assigns in place, so references already handed out see the new values.
void RecargaClaves() { Claves() = Leidas(); }
