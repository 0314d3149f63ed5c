// The connection: environment set-up, connection-string forms, dialects,
// driver diagnostics.
#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "platform/base/Files.h"
#include "platform/db/Odbc.h"
#include "platform/db/OdbcDiag.h"
#include "platform/db/OdbcSqlite.h"
#include "platform/text/Cp1252.h"

namespace odbc {

namespace {

// Key=value pairs of a connection string; a value may be wrapped in braces
// (and then hold ";"), as ODBC allows.
struct Pair {
  std::string key, value;
};

// Cuts the string into pairs in their order, duplicates kept. A braced value keeps its braces, so
// that Join writes them back; a quoted one loses its quotes; a plain one is trimmed. A brace or
// quote left open runs to the end of the string.
std::vector<Pair> Split(std::string_view s) {
  std::vector<Pair> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ';' || s[i] == ' ')) ++i;
    if (i >= s.size()) break;
    const std::size_t eq = s.find('=', i);
    if (eq == std::string_view::npos) {
      out.push_back({Trim(s.substr(i)), ""});
      break;
    }
    Pair p{Trim(s.substr(i, eq - i)), ""};
    std::size_t j = eq + 1;
    if (j < s.size() && s[j] == '{') {
      const std::size_t close = s.find('}', j);
      const std::size_t end = close == std::string_view::npos ? s.size() : close + 1;
      p.value = std::string(s.substr(j, end - j));
      j = end;
      while (j < s.size() && s[j] != ';') ++j;
    } else if (j < s.size() && (s[j] == '"' || s[j] == '\'')) {
      // ADO quotes a value that holds ";" (Extended Properties="DSN=x;...").
      const char q = s[j];
      const std::size_t close = s.find(q, j + 1);
      const std::size_t end = close == std::string_view::npos ? s.size() : close;
      p.value = std::string(s.substr(j + 1, end - j - 1));
      j = end == s.size() ? end : end + 1;
      while (j < s.size() && s[j] != ';') ++j;
    } else {
      const std::size_t semi = s.find(';', j);
      const std::size_t end = semi == std::string_view::npos ? s.size() : semi;
      p.value = Trim(s.substr(j, end - j));
      j = end;
    }
    out.push_back(std::move(p));
    i = j;
  }
  return out;
}

std::string Join(const std::vector<Pair>& pairs) {
  std::string out;
  for (const auto& p : pairs) {
    if (!out.empty()) out += ';';
    out += p.key;
    out += '=';
    out += p.value;
  }
  return out;
}

bool IsKey(const Pair& p, std::string_view key) { return SameText(p.key, key); }

// A value that holds ";" or braces travels in braces ("}" doubled).
std::string Braced(const std::string& v) {
  // Outer blanks call for braces too, since Split, for one, trims a plain value. For example a;b}
  // becomes {a;b}}}.
  if (v.find_first_of(";{}") == std::string::npos && Trim(v) == v) return v;
  std::string out = "{";
  for (char c : v) {
    out += c;
    if (c == '}') out += '}';
  }
  return out + "}";
}

bool IsPasswordKey(const Pair& p) { return IsKey(p, "PWD") || IsKey(p, "Password"); }

}  // namespace

void PreparaEntorno(const std::string& folder) {
  static std::once_flag once;
  // Only the first call in the process has an effect, whatever folder it names. Open calls this
  // without a folder, so a caller with a folder of its own must come before the first Open. When
  // no folder is found the variable stays unset.
  std::call_once(once, [&] {
    if (std::getenv("ODBCSYSINI") != nullptr) return;
    std::string dir = folder;
    if (dir.empty()) {
      const std::string own = files::ProgramFolder();
      if (files::FileExists(own + "odbcinst.ini")) dir = own;
    }
    if (!dir.empty()) setenv("ODBCSYSINI", dir.c_str(), 1);
  });
}

std::string TraduceCadena(std::string_view connection) {
  auto pairs = Split(connection);
  bool ado = false;
  // The Provider key marks an ADO string. Provider=MSDASQL.1;User ID=u;Data Source=n becomes
  // UID=u;DSN=n, in the order given.
  for (const auto& p : pairs) ado = ado || IsKey(p, "Provider");
  if (!ado) return std::string(connection);
  std::vector<Pair> out;
  for (const auto& p : pairs) {
    if (IsKey(p, "Provider") || IsKey(p, "Persist Security Info")) continue;
    if (IsKey(p, "Data Source")) {
      out.push_back({"DSN", p.value});
    } else if (IsKey(p, "User ID")) {
      out.push_back({"UID", p.value});
    } else if (IsKey(p, "Password")) {
      out.push_back({"PWD", p.value});
    } else if (IsKey(p, "Initial Catalog")) {
      out.push_back({"DATABASE", p.value});
    } else if (IsKey(p, "Extended Properties")) {
      // The nested string is spread out among the other pairs; its keys are taken as ODBC keys and
      // not translated.
      for (auto& q : Split(p.value)) out.push_back(std::move(q));
    } else {
      out.push_back(p);
    }
  }
  return Join(out);
}

std::string SinClave(std::string_view connection) {
  auto pairs = Split(connection);
  std::vector<Pair> out;
  for (auto& p : pairs) {
    if (IsPasswordKey(p)) continue;
    // A password may also sit inside the nested string, hence the recursion.
    if (IsKey(p, "Extended Properties")) p.value = SinClave(p.value);
    out.push_back(std::move(p));
  }
  return Join(out);
}

Dialecto DialectoDe(std::string_view kind) {
  // Both keep date-times as "yyyy-mm-dd hh:nn:ss" and limit rows with a suffix.
  (void)kind;
  return Dialecto{"yyyy-mm-dd hh:nn:ss", "'3000-01-01 00:00:00'", "LIMIT %d"};
}

// The clock is made for every database, so that Open and EmpiezaSentencia can use it without a
// null test.
TConnection::TConnection() : reloj_(std::make_unique<RelojSqlite>()) {}

// Close runs before the members are destroyed, so an SQLite connection is closed before the clock
// that times it goes away.
TConnection::~TConnection() { Close(); }

bool TConnection::Connected() const { return dbc_ != nullptr; }

// Drops the earlier connection, rebuilds the connection string from its pairs, then connects. env_
// is stored as soon as it exists, so that Close can free it on a failure; dbc_ is stored only once
// connected, so Connected() does not answer true for a half-made connection.
void TConnection::Open(const std::string& user, const std::string& password) {
  Close();
  PreparaEntorno();
  user_ = user;
  password_ = password;

  std::vector<Pair> pairs;
  bool postgres = false, sqlite = false, connSettings = false, timeout = false, bytea = false;
  utf8_ = false;
  for (auto& p : Split(TraduceCadena(connection_))) {
    if (IsKey(p, "Charset")) {
      utf8_ = SameText(p.value, "UTF-8") || SameText(p.value, "UTF8");
      continue;
    }
    // The user alone decides: with an empty one the string's own credentials stay and the password
    // argument goes unused.
    if (!user.empty() && (IsKey(p, "UID") || IsPasswordKey(p))) continue;
    if (IsKey(p, "Driver")) {
      postgres = ContainsText(p.value, "postgres") || ContainsText(p.value, "psql");
      sqlite = ContainsText(p.value, "sqlite");
    }
    connSettings = connSettings || IsKey(p, "ConnSettings");
    timeout = timeout || IsKey(p, "Timeout");
    bytea = bytea || IsKey(p, "ByteaAsLongVarBinary");
    pairs.push_back(std::move(p));
  }
  if (!user.empty()) {
    pairs.push_back({"UID", Braced(user)});
    pairs.push_back({"PWD", Braced(password)});
  }
  // The PostgreSQL driver speaks the server's client encoding, which would
  // otherwise follow the process locale.
  if (postgres && !connSettings && !utf8_)
    pairs.push_back({"ConnSettings", "{SET client_encoding TO 'WIN1252'}"});
  if (postgres && !bytea) pairs.push_back({"ByteaAsLongVarBinary", "1"});
  // Concurrent writers wait for the lock instead of failing at once.
  if (sqlite && !timeout) pairs.push_back({"Timeout", "10000"});
  const std::string text = Join(pairs);
  // Any connection that may reach SQLite (by its driver or a data source name).
  if (!postgres) ProtegeSqlite();

  SQLHENV env = SQL_NULL_HENV;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
    throw EDatabaseError("No se pudo iniciar ODBC", "HY001");
  env_ = env;
  // ODBC wants the version declared before a connection handle is allocated.
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLHDBC dbc = SQL_NULL_HDBC;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
    const auto e = Diagnostico(SQL_HANDLE_ENV, env, "SQLAllocHandle", utf8_);
    Close();
    throw e;
  }
  SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
  SQLCHAR out[1024];
  SQLSMALLINT outLen = 0;
  // An SQLite connection is timed by this connection's clock.
  const VinculaSqlite vinculo(*reloj_);
  const SQLRETURN rc =
      SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())),
                       SQL_NTS, out, sizeof out, &outLen, SQL_DRIVER_NOPROMPT);
  if (!SQL_SUCCEEDED(rc)) {
    // The diagnostics belong to the handle, so they are read before it is freed. dbc_ is still
    // null here, so Close would not free this handle.
    const auto e = Diagnostico(SQL_HANDLE_DBC, dbc, "SQLDriverConnect", utf8_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    Close();
    throw e;
  }
  dbc_ = dbc;
  SQLCHAR name[128] = {0};
  SQLSMALLINT nameLen = 0;
  if (SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_DBMS_NAME, name, sizeof name, &nameLen)))
    dbms_ = UpperCase(reinterpret_cast<const char*>(name));
  // The bound has to be set again on each new connection. This comes last because it needs dbms_
  // and may run a statement on dbc_.
  if (limiteSegundos_ > 0) AplicaLimite();
}

void TConnection::LimitaTiempo(int segundos) {
  if (segundos <= 0) throw EDatabaseError("Límite de tiempo no válido"_w, "HY024");
  // Kept as a member so that later openings apply it too. The connection must already be open,
  // since dbms_ decides how the bound is set.
  limiteSegundos_ = segundos;
  AplicaLimite();
}

void TConnection::AplicaLimite() {
  // 5 seconds become 5000, as statement_timeout reads a bare number as milliseconds. The LL makes
  // the product 64 bits wide, so a large count does not overflow an int.
  const std::chrono::milliseconds limite(1000LL * limiteSegundos_);
  if (dbms_ == "POSTGRESQL") {
    TQuery ajuste(*this);
    ajuste.SetSQL("SET statement_timeout = " + std::to_string(limite.count()));
    ajuste.ExecSQL();
  } else if (dbms_ == "SQLITE") {
    reloj_->Limita(limite);
  } else {
    throw EDatabaseError("Base de datos sin límite de tiempo: "_w + dbms_, "HYC00");
  }
}

void TConnection::EmpiezaSentencia() { reloj_->Empieza(); }

void TConnection::Falla(const EDatabaseError& e) const {
  // PostgreSQL's query_canceled: its statement_timeout, or a cancel request.
  const bool agotado = limiteSegundos_ > 0 && (dbms_ == "POSTGRESQL" ? e.SqlState() == "57014" : reloj_->Agotado());
  if (agotado) throw ETiempoAgotado(e.Message(), e.SqlState());
  throw e;
}

// Frees in the order ODBC requires: disconnect, connection handle, environment. The generation
// moves only when a connection was really closed, which tells queries that their statement handles
// went with it. A second call finds both handles null and does nothing. User, password and time
// bound are kept for Reconnect.
void TConnection::Close() {
  if (dbc_ != nullptr) {
    SQLDisconnect(static_cast<SQLHDBC>(dbc_));
    SQLFreeHandle(SQL_HANDLE_DBC, static_cast<SQLHDBC>(dbc_));
    dbc_ = nullptr;
    ++generation_;
  }
  if (env_ != nullptr) {
    SQLFreeHandle(SQL_HANDLE_ENV, static_cast<SQLHENV>(env_));
    env_ = nullptr;
  }
}

bool TConnection::Perdida() const {
  // False also covers a connection that was not opened and a driver that cannot answer, so it does
  // not prove that the server is reachable.
  if (dbc_ == nullptr) return false;
  SQLUINTEGER muerta = SQL_CD_FALSE;
  return SQL_SUCCEEDED(SQLGetConnectAttr(static_cast<SQLHDBC>(dbc_), SQL_ATTR_CONNECTION_DEAD, &muerta, 0, nullptr)) &&
         muerta == SQL_CD_TRUE;
}

void TConnection::Reconnect() {
  // Copies, because Open takes references and assigns these same members.
  const std::string u = user_, p = password_;
  Open(u, p);
}

}  // namespace odbc
