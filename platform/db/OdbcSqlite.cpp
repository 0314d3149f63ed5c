#include "platform/db/OdbcSqlite.h"

#include <sqlite3.h>
#include <strings.h>

#include "platform/base/BibliotecaDiferida.h"

namespace odbc {
namespace {

int Autoriza(void*, int accion, const char*, const char* arg2, const char*, const char*) {
  if (accion == SQLITE_ATTACH || accion == SQLITE_DETACH) return SQLITE_DENY;
  if (accion == SQLITE_FUNCTION && arg2 != nullptr && strcasecmp(arg2, "load_extension") == 0) return SQLITE_DENY;
  return SQLITE_OK;
}

decltype(&sqlite3_set_authorizer) PoneAutorizador = nullptr;

// Run by SQLite for each new connection, before the driver sees it.
int AlAbrir(sqlite3* db, const char**, const void*) {
  PoneAutorizador(db, Autoriza, nullptr);
  return SQLITE_OK;
}

bool Registra() {
  static BibliotecaDiferida sqlite(YR_SONAME_SQLITE3);
  try {
    PoneAutorizador = DIFERIDA_FUNCION(sqlite, sqlite3_set_authorizer);
    auto* autoExtension = DIFERIDA_FUNCION(sqlite, sqlite3_auto_extension);
    // The entry point's declared type is void(void); SQLite calls it with
    // the connection, as its documentation says.
    return autoExtension(reinterpret_cast<void (*)(void)>(&AlAbrir)) == SQLITE_OK;
  } catch (const std::exception&) {
    return false;  // no SQLite: no SQLite connection either
  }
}

}  // namespace

void ProtegeSqlite() { static const bool hecho = Registra(); (void)hecho; }

}  // namespace odbc
