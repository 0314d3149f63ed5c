#include "platform/db/OdbcSqlite.h"

#include <sqlite3.h>
#include <strings.h>

#include "platform/base/BibliotecaDiferida.h"

namespace odbc {
namespace {

// The SQL functions a statement may call: those of the program's own
// statements and of the access conditions and lists an installation writes
// (text, numbers, dates, aggregates). Anything else (fts3_tokenizer, which
// hands out and takes library pointers; zeroblob and randomblob, which
// allocate what the caller asks; load_extension) is refused.
constexpr const char* kFunciones[] = {
    "abs",   "avg",    "char",   "coalesce",  "count", "date",  "datetime", "group_concat", "hex",  "ifnull",
    "instr", "julianday", "length", "like",   "lower", "ltrim", "max",      "min",          "nullif", "replace",
    "round", "rtrim",  "strftime", "substr",  "substring", "sum", "time",   "total",        "trim",   "upper",
};

bool Permitida(const char* nombre) {
  if (nombre == nullptr) return false;
  for (const char* f : kFunciones)
    if (strcasecmp(nombre, f) == 0) return true;
  return false;
}

int Autoriza(void*, int accion, const char*, const char* arg2, const char*, const char*) {
  if (accion == SQLITE_ATTACH || accion == SQLITE_DETACH) return SQLITE_DENY;
  if (accion == SQLITE_FUNCTION && !Permitida(arg2)) return SQLITE_DENY;
  return SQLITE_OK;
}

// The longest text or blob a value may hold: the program stores documents
// that came in one request body (at most 16 MB, Base64 included).
constexpr int kLongitudMaxima = 64 * 1024 * 1024;
// What SQLite may take from the heap in one process (one request and its
// connection): a statement that asks for more fails with "out of memory".
constexpr sqlite3_int64 kMemoriaMaxima = 256LL * 1024 * 1024;

// How many virtual machine steps SQLite runs between two questions to a
// connection's clock: well under a millisecond.
constexpr int kPasosEntrePreguntas = 10000;

// The clock of the connections that the thread opens now (VinculaSqlite).
thread_local RelojSqlite* relojAlAbrir = nullptr;

int Progreso(void* reloj) { return static_cast<RelojSqlite*>(reloj)->Detiene() ? 1 : 0; }

struct Api {
  decltype(&sqlite3_set_authorizer) autorizador = nullptr;
  decltype(&sqlite3_progress_handler) progreso = nullptr;
  decltype(&sqlite3_limit) limite = nullptr;
  decltype(&sqlite3_db_config) ajuste = nullptr;
};
Api api;

// Run by SQLite for each new connection, before the driver sees it.
int AlAbrir(sqlite3* db, const char**, const void*) {
  api.autorizador(db, Autoriza, nullptr);
  api.limite(db, SQLITE_LIMIT_LENGTH, kLongitudMaxima);
  api.ajuste(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
  if (relojAlAbrir != nullptr) api.progreso(db, kPasosEntrePreguntas, Progreso, relojAlAbrir);
  return SQLITE_OK;
}

bool Registra() {
  static BibliotecaDiferida sqlite(YR_SONAME_SQLITE3);
  try {
    api.autorizador = DIFERIDA_FUNCION(sqlite, sqlite3_set_authorizer);
    api.limite = DIFERIDA_FUNCION(sqlite, sqlite3_limit);
    api.progreso = DIFERIDA_FUNCION(sqlite, sqlite3_progress_handler);
    api.ajuste = DIFERIDA_FUNCION(sqlite, sqlite3_db_config);
    DIFERIDA_FUNCION(sqlite, sqlite3_hard_heap_limit64)(kMemoriaMaxima);
    auto* autoExtension = DIFERIDA_FUNCION(sqlite, sqlite3_auto_extension);
    // The entry point's declared type is void(void); SQLite calls it with
    // the connection, as its documentation says.
    return autoExtension(reinterpret_cast<void (*)(void)>(&AlAbrir)) == SQLITE_OK;
  } catch (const std::exception&) {
    return false;  // no SQLite: no SQLite connection either
  }
}

}  // namespace

void RelojSqlite::Empieza() {
  inicio_ = std::chrono::steady_clock::now();
  agotado_ = false;
}

bool RelojSqlite::Detiene() {
  if (!Limitado() || agotado_) return agotado_;
  agotado_ = std::chrono::steady_clock::now() - inicio_ > limite_;
  return agotado_;
}

VinculaSqlite::VinculaSqlite(RelojSqlite& reloj) : anterior_(relojAlAbrir) { relojAlAbrir = &reloj; }
VinculaSqlite::~VinculaSqlite() { relojAlAbrir = anterior_; }

void ProtegeSqlite() { static const bool hecho = Registra(); (void)hecho; }

}  // namespace odbc
