// Statements: named parameters bound as ODBC parameters, rows fetched whole
// with every column read in chunks.
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/text/Cp1252.h"
#include "platform/db/Odbc.h"
#include "platform/db/OdbcDiag.h"

namespace odbc {

namespace {

// A column is read in a first small piece and, when longer, the rest in large
// ones: drivers may fill the whole buffer they are given (the SQLite driver
// pads it with zeros), which on a long buffer costs more than most values.
constexpr SQLLEN kFirstPiece = 256;
constexpr SQLLEN kChunk = 64 * 1024;

bool IdentStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IdentChar(char c) { return IdentStart(c) || (c >= '0' && c <= '9'); }

// Replaces ":NAME" outside quotes and comments by "?" and lists the names.
std::string Parametriza(const std::string& sql, std::vector<std::string>& names) {
  std::string out;
  out.reserve(sql.size());
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {
      const std::size_t close = sql.find(c, i + 1);
      const std::size_t end = close == std::string::npos ? sql.size() : close + 1;
      out.append(sql, i, end - i);
      i = end - 1;
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      const std::size_t nl = sql.find('\n', i);
      const std::size_t end = nl == std::string::npos ? sql.size() : nl;
      out.append(sql, i, end - i);
      i = end - 1;
    } else if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
      out += "::";
      ++i;
    } else if (c == ':' && i + 1 < sql.size() && IdentStart(sql[i + 1])) {
      std::size_t j = i + 1;
      while (j < sql.size() && IdentChar(sql[j])) ++j;
      names.push_back(UpperCase(sql.substr(i + 1, j - i - 1)));
      out += '?';
      i = j - 1;
    } else {
      out += c;
    }
  }
  return out;
}

FieldType TypeOf(SQLSMALLINT t, SQLSMALLINT scale) {
  switch (t) {
    case SQL_INTEGER: case SQL_SMALLINT: case SQL_TINYINT: case SQL_BIGINT: case SQL_BIT:
      return FieldType::Integer;
    case SQL_NUMERIC: case SQL_DECIMAL:
      return scale == 0 ? FieldType::Integer : FieldType::Float;
    case SQL_FLOAT: case SQL_REAL: case SQL_DOUBLE:
      return FieldType::Float;
    case SQL_TYPE_TIMESTAMP: case SQL_TYPE_DATE: case SQL_TIMESTAMP: case SQL_DATE:
      return FieldType::DateTime;
    case SQL_LONGVARCHAR: case SQL_WLONGVARCHAR:
      return FieldType::Memo;
    case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY:
      return FieldType::Blob;
    default:
      return FieldType::Text;
  }
}

bool ParseDateTime(const std::string& raw, TDateTime& out) {
  const std::string t = Trim(raw);
  if (t.empty()) return false;
  // Fractions of a second and time zones are not kept.
  std::string base = t.substr(0, 19);
  if (TryIsoToDateTime(base, out)) return true;
  double days = 0;
  if (TryStrToFloat(t, days)) {
    out = days;
    return true;
  }
  return false;
}

// The driver's word that a prepared statement no longer fits its tables
// after a column was added to a table of "SELECT *": PostgreSQL's, and the
// SQLite driver's when SQLite prepared the statement again by itself.
bool YaNoEncaja(const EDatabaseError& e) {
  return ContainsText(e.Message(), "cached plan must not change result type") ||
         ContainsText(e.Message(), "broken result set");
}

}  // namespace

// ---------------------------------------------------------------- fields

std::string TField::AsString() const {
  if (null_) return "";
  switch (type_) {
    case FieldType::Float: {
      double v = 0;
      return TryStrToFloat(value_, v) ? FloatToStr(v) : value_;
    }
    case FieldType::DateTime: {
      TDateTime v = 0;
      return ParseDateTime(value_, v) ? DateTimeToStr(v) : value_;
    }
    case FieldType::Integer:
      return Trim(value_);
    default:
      return value_;
  }
}

std::int64_t TField::AsInteger() const {
  if (null_) return 0;
  std::int64_t i = 0;
  if (TryStrToInt64(Trim(value_), i)) return i;
  double f = 0;
  if (TryStrToFloat(value_, f) && std::isfinite(f)) return static_cast<std::int64_t>(std::llround(f));
  throw EConvertError("'" + value_ + "' is not a valid integer value");
}

double TField::AsFloat() const {
  if (null_) return 0;
  double f = 0;
  if (TryStrToFloat(value_, f)) return f;
  TDateTime d = 0;
  if (type_ == FieldType::DateTime && ParseDateTime(value_, d)) return d;
  throw EConvertError("'" + value_ + "' is not a valid floating point value");
}

TDateTime TField::AsDateTime() const {
  if (null_) return 0;
  TDateTime d = 0;
  if (ParseDateTime(value_, d)) return d;
  throw EConvertError("'" + value_ + "' is not a valid date and time");
}

void TParameter::SetDateTime(TDateTime v) {
  type = FieldType::DateTime;
  text = FormatDateTime("yyyy-mm-dd hh:nn:ss", v);
  null = false;
}

// ---------------------------------------------------------------- queries

TQuery::TQuery(TConnection& connection) : conn_(connection) {}

TQuery::~TQuery() { Free(); }

void TQuery::Free() {
  if (stmt_ != nullptr) {
    // A statement of an earlier connection went with it.
    if (conn_.Connected() && conn_.Generation() == stmtGeneration_)
      SQLFreeHandle(SQL_HANDLE_STMT, static_cast<SQLHSTMT>(stmt_));
    stmt_ = nullptr;
  }
  ultimo_.clear();
  preparado_.clear();
  active_ = false;
  eof_ = true;
  fields_.clear();
}

void TQuery::SetSQL(std::string sql) {
  Close();
  sql_ = std::move(sql);
  order_.clear();
  odbcSql_ = Parametriza(sql_, order_);
  params_.clear();
  for (const auto& n : order_) {
    bool seen = false;
    for (const auto& p : params_) seen = seen || p.name == n;
    if (!seen) {
      TParameter p;
      p.name = n;
      params_.push_back(std::move(p));
    }
  }
}

TParameter& TQuery::ParamByName(std::string_view name) {
  const std::string up = UpperCase(name);
  for (auto& p : params_)
    if (p.name == up) return p;
  throw EDatabaseError("Parameter '" + std::string(name) + "' not found", "07009");
}

void TQuery::Close() {
  if (stmt_ != nullptr && conn_.Connected() && conn_.Generation() == stmtGeneration_)
    SQLFreeStmt(static_cast<SQLHSTMT>(stmt_), SQL_CLOSE);
  active_ = false;
  eof_ = true;
  fields_.clear();
}

void TQuery::Execute() {
  Close();
  if (!conn_.Connected()) throw EDatabaseError("Connection not open", "08003");
  if (stmt_ != nullptr && conn_.Generation() != stmtGeneration_) stmt_ = nullptr;
  if (stmt_ == nullptr) {
    ultimo_.clear();
    preparado_.clear();
    SQLHSTMT h = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(conn_.Dbc()), &h)))
      throw Diagnostico(SQL_HANDLE_DBC, static_cast<SQLHDBC>(conn_.Dbc()), "SQLAllocHandle", conn_.Utf8());
    stmt_ = h;
    stmtGeneration_ = conn_.Generation();
  }
  SQLHSTMT h = static_cast<SQLHSTMT>(stmt_);
  const bool utf8 = conn_.Utf8();
  const std::string text = utf8 ? cp1252::ToUtf8(odbcSql_) : odbcSql_;

  // The statement's key: its text and the kinds of its parameters, which a
  // server may have fixed when it prepared it.
  std::string clave = text;
  clave += '\0';
  for (const std::string& name : order_) clave += static_cast<char>('0' + static_cast<int>(ParamByName(name).type));
  const bool preparada = !preparado_.empty() && clave == preparado_;
  if (!preparada) {
    preparado_.clear();
    if (clave == ultimo_) {
      const SQLRETURN rc = SQLPrepare(h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())), SQL_NTS);
      if (!SQL_SUCCEEDED(rc)) {
        ultimo_.clear();
        throw Diagnostico(SQL_HANDLE_STMT, h, "SQLPrepare", utf8);
      }
      preparado_ = clave;
    }
  }
  ultimo_ = std::move(clave);
  SQLFreeStmt(h, SQL_RESET_PARAMS);

  // The buffers live until the statement has run; they are bound again for
  // every execution (the SQLite driver keeps a blob's first length otherwise).
  std::vector<std::string> buffers(order_.size());
  std::vector<std::int64_t> ints(order_.size());
  std::vector<double> floats(order_.size());
  std::vector<SQLLEN> lens(order_.size());
  for (std::size_t i = 0; i < order_.size(); ++i) {
    const TParameter& p = ParamByName(order_[i]);
    SQLSMALLINT ctype = SQL_C_CHAR, stype = SQL_VARCHAR, digits = 0;
    SQLULEN size = 0;
    SQLPOINTER data = nullptr;
    SQLLEN bufLen = 0;
    switch (p.type) {
      case FieldType::Integer:
        // A value that fits 32 bits goes as INTEGER, so that functions and
        // columns of that type accept it (PostgreSQL types parameters).
        ctype = SQL_C_SBIGINT;
        stype = (p.integer >= INT32_MIN && p.integer <= INT32_MAX) ? SQL_INTEGER : SQL_BIGINT;
        size = stype == SQL_INTEGER ? 10 : 19;
        ints[i] = p.integer; data = &ints[i];
        break;
      case FieldType::Float:
        ctype = SQL_C_DOUBLE; stype = SQL_DOUBLE; size = 15;
        floats[i] = p.number; data = &floats[i];
        break;
      case FieldType::DateTime:
        stype = SQL_TYPE_TIMESTAMP; size = 19;
        buffers[i] = p.text;
        break;
      case FieldType::Blob:
        ctype = SQL_C_BINARY; stype = SQL_LONGVARBINARY;
        buffers[i] = p.text;
        break;
      case FieldType::Memo:
        stype = SQL_LONGVARCHAR;
        buffers[i] = utf8 ? cp1252::ToUtf8(p.text) : p.text;
        break;
      case FieldType::Text:
        buffers[i] = utf8 ? cp1252::ToUtf8(p.text) : p.text;
        break;
    }
    if (data == nullptr) {
      data = buffers[i].data();
      bufLen = static_cast<SQLLEN>(buffers[i].size());
      size = buffers[i].empty() ? 1 : buffers[i].size();
    }
    lens[i] = p.null ? SQL_NULL_DATA : (data == buffers[i].data() ? bufLen : 0);
    const SQLRETURN rc = SQLBindParameter(h, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, ctype,
                                          stype, size, digits, data, bufLen, &lens[i]);
    if (!SQL_SUCCEEDED(rc)) throw Diagnostico(SQL_HANDLE_STMT, h, "SQLBindParameter", utf8);
  }
  conn_.EmpiezaSentencia();
  SQLRETURN rc =
      !preparado_.empty() ? SQLExecute(h)
                          : SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())), SQL_NTS);
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA && !preparado_.empty()) {
    // The tables changed under a statement prepared before (a column added):
    // it is prepared again, once, and run.
    EDatabaseError e = Diagnostico(SQL_HANDLE_STMT, h, "SQLExecute", utf8);
    if (!YaNoEncaja(e)) {
      ultimo_.clear();
      preparado_.clear();
      conn_.Falla(e);
    }
    SQLFreeStmt(h, SQL_CLOSE);
    rc = SQLPrepare(h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())), SQL_NTS);
    if (SQL_SUCCEEDED(rc)) rc = SQLExecute(h);
  }
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
    const char* llamada = preparado_.empty() ? "SQLExecDirect" : "SQLExecute";
    ultimo_.clear();
    preparado_.clear();
    conn_.Falla(Diagnostico(SQL_HANDLE_STMT, h, llamada, utf8));
  }
  // A searched UPDATE or DELETE that touched no row answers SQL_NO_DATA and
  // opens no cursor, even with RETURNING.
  noData_ = rc == SQL_NO_DATA;
}

void TQuery::Open() {
  Execute();
  SQLHSTMT h = static_cast<SQLHSTMT>(stmt_);
  SQLSMALLINT cols = 0;
  if (!noData_) SQLNumResultCols(h, &cols);
  fields_.clear();
  for (SQLSMALLINT c = 1; c <= cols; ++c) {
    SQLCHAR name[256] = {0};
    SQLSMALLINT nameLen = 0, type = 0, scale = 0, nullable = 0;
    SQLULEN size = 0;
    SQLDescribeCol(h, static_cast<SQLUSMALLINT>(c), name, sizeof name, &nameLen, &type, &size, &scale,
                   &nullable);
    TField f;
    f.name_ = UpperCase(conn_.Utf8() ? cp1252::Utf8To1252(reinterpret_cast<const char*>(name))
                                     : std::string(reinterpret_cast<const char*>(name)));
    f.sqlType_ = type;
    f.type_ = TypeOf(type, scale);
    fields_.push_back(std::move(f));
  }
  active_ = true;
  eof_ = false;
  Fetch();
}

void TQuery::Next() {
  if (!active_ || eof_) return;
  Fetch();
}

void TQuery::Fetch() {
  SQLHSTMT h = static_cast<SQLHSTMT>(stmt_);
  if (fields_.empty()) {
    eof_ = true;
    return;
  }
  const SQLRETURN rc = SQLFetch(h);
  if (rc == SQL_NO_DATA) {
    eof_ = true;
    return;
  }
  if (!SQL_SUCCEEDED(rc)) {
    eof_ = true;
    conn_.Falla(Diagnostico(SQL_HANDLE_STMT, h, "SQLFetch", conn_.Utf8()));
  }
  // The bytes of the row's text and binary values read so far.
  std::size_t fila = 0;
  const auto pasa = [&](std::size_t mas) { return limiteFila_ > 0 && mas > limiteFila_ - std::min(fila, limiteFila_); };
  std::string& chunk = chunk_;
  if (chunk.size() < static_cast<std::size_t>(kFirstPiece) + 1) chunk.resize(static_cast<std::size_t>(kFirstPiece) + 1);
  for (std::size_t c = 0; c < fields_.size(); ++c) {
    TField& f = fields_[c];
    const bool binary = f.type_ == FieldType::Blob;
    const SQLSMALLINT ctype = binary ? SQL_C_BINARY : SQL_C_CHAR;
    const bool acotado = binary || f.type_ == FieldType::Text || f.type_ == FieldType::Memo;
    SQLLEN piece = kFirstPiece;
    f.value_.clear();
    f.null_ = false;
    for (;;) {
      const SQLLEN room = binary ? piece : piece + 1;  // SQL_C_CHAR ends each piece with NUL
      SQLLEN ind = 0;
      const SQLRETURN g = SQLGetData(h, static_cast<SQLUSMALLINT>(c + 1), ctype, chunk.data(), room, &ind);
      if (g == SQL_NO_DATA) break;
      if (!SQL_SUCCEEDED(g)) conn_.Falla(Diagnostico(SQL_HANDLE_STMT, h, "SQLGetData", conn_.Utf8()));
      if (ind == SQL_NULL_DATA) {
        f.null_ = true;
        break;
      }
      const SQLLEN cap = binary ? room : room - 1;
      const SQLLEN got = (ind == SQL_NO_TOTAL || ind > cap) ? cap : ind;
      // Numbers and date-times are short; texts and blobs count, by the
      // length the driver tells when it does.
      if (acotado) {
        const std::size_t visto = static_cast<std::size_t>(ind == SQL_NO_TOTAL ? got : ind);
        if (pasa(visto)) {
          eof_ = true;
          throw EFilaExcedida("La fila pasa de " + std::to_string(limiteFila_) + " bytes", "HY000");
        }
        fila += static_cast<std::size_t>(got);
      }
      f.value_.append(chunk.data(), static_cast<std::size_t>(got));
      if (g == SQL_SUCCESS) break;  // with info: more to come
      if (piece < kChunk) {
        piece = kChunk;
        if (chunk.size() < static_cast<std::size_t>(kChunk) + 1) chunk.resize(static_cast<std::size_t>(kChunk) + 1);
      }
    }
    if (conn_.Utf8() && !binary) f.value_ = cp1252::Utf8To1252(f.value_);
  }
}

std::int64_t TQuery::ExecSQL() {
  Execute();
  SQLHSTMT h = static_cast<SQLHSTMT>(stmt_);
  SQLLEN rows = -1;
  SQLRowCount(h, &rows);
  SQLFreeStmt(h, SQL_CLOSE);
  return rows;
}

const TField* TQuery::FindField(std::string_view name) const {
  for (const auto& f : fields_)
    if (SameText(f.name_, name)) return &f;
  return nullptr;
}

const TField& TQuery::FieldByName(std::string_view name) const {
  const TField* f = FindField(name);
  if (f == nullptr) throw EDatabaseError("Field '" + std::string(name) + "' not found", "42S22");
  return *f;
}

}  // namespace odbc
