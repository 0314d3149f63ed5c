// platform/db: stands in for the system database components: connections, queries, parameters, typed fields and blobs over unixODBC.
// Database access on unixODBC, in the shape the program uses it: one
// connection opened with a connection string, a user and a password; queries
// opened or executed with named parameters (":NAME" in the statement text);
// fields read by name ignoring case, as text, integer, float, date-time or
// bytes; memo and blob columns read whole, in chunks.
//
// Text inside the program is Windows-1252. A connection whose string carries
// "Charset=UTF-8" (a key of this layer, not passed to the driver) converts
// statement texts, text parameters and text columns at this layer; the
// PostgreSQL driver is instead told to speak WIN1252 itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/DateTime.h"
#include "platform/base/SysUtils.h"

namespace odbc {

// A driver or driver-manager failure; the message holds the driver's
// diagnostics ("[SQLSTATE] text", one per record, joined by blanks).
class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
  EDatabaseError(const std::string& message, std::string sqlState)
      : Exception(message), sqlState_(std::move(sqlState)) {}
  const std::string& SqlState() const { return sqlState_; }
  // The server's connection went away: a communication failure (class 08)
  // or the server shutting down or ending the session (57P01..57P03).
  bool ConexionPerdida() const { return sqlState_.rfind("08", 0) == 0 || sqlState_.rfind("57P0", 0) == 0; }

 private:
  std::string sqlState_;
};

// A statement that the connection's time bound stopped (LimitaTiempo).
class ETiempoAgotado : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

// A row whose values pass the query's size bound (LimitaFila).
class EFilaExcedida : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

// Points ODBCSYSINI at `folder` (the one holding the site's odbcinst.ini)
// unless the environment already names one; without an argument the program's
// folder is used when it holds an odbcinst.ini. Runs before the first ODBC
// call of the process; later calls change nothing.
void PreparaEntorno(const std::string& folder = "");

// The ODBC form of a connection string: an ADO-style string
// ("Provider=MSDASQL.1;...;User ID=U;Data Source=NAME") becomes
// "DSN=NAME;UID=U;..."; any other string is returned unchanged.
std::string TraduceCadena(std::string_view connection);
// The connection string with the values of every password key (PWD,
// Password) left out, for the log.
std::string SinClave(std::string_view connection);

// SQL dialect of a database kind, for the settings that depend on it.
struct Dialecto {
  std::string formato;  // date-time format of SQL literals
  std::string T3000;    // the BAJA literal of live rows
  std::string SQLTOP;   // row limit pattern with one "%d"; "LIMIT %d" is a suffix
};
// "SQLITE" or "POSTGRESQL" (any case; also the driver's DBMS names).
Dialecto DialectoDe(std::string_view kind);

class RelojSqlite;

class TConnection {
 public:
  TConnection();
  ~TConnection();
  TConnection(const TConnection&) = delete;
  TConnection& operator=(const TConnection&) = delete;

  void SetConnectionString(std::string connection) { connection_ = std::move(connection); }
  // Opens with the user and password given (they replace any in the string;
  // an empty user keeps the string's own). Raises EDatabaseError.
  void Open(const std::string& user, const std::string& password);
  void Close();
  bool Connected() const;
  // Closes and opens again with the last user and password.
  void Reconnect();
  // True when the driver says the connection went away (the server stopped
  // or ended this session).
  bool Perdida() const;
  // The driver's DBMS name ("SQLite", "PostgreSQL"), upper-cased.
  std::string Dbms() const { return dbms_; }
  bool Utf8() const { return utf8_; }

  // From now on (and after a reconnection), the database stops every
  // statement of the connection once it has run `segundos` seconds, and the
  // statement raises ETiempoAgotado: PostgreSQL's statement_timeout, SQLite's
  // progress handler. Another database raises EDatabaseError.
  void LimitaTiempo(int segundos);
  // For the statements of this layer: one starts now; one failed with `e`
  // (raised as ETiempoAgotado when the time bound stopped it).
  void EmpiezaSentencia();
  [[noreturn]] void Falla(const EDatabaseError& e) const;

  // Native handles for the statement classes of this layer.
  void* Env() const { return env_; }
  void* Dbc() const { return dbc_; }
  // Changes whenever the connection is closed: statements made on an earlier
  // connection were freed with it.
  std::uint64_t Generation() const { return generation_; }

 private:
  std::string connection_;
  std::string user_, password_;
  std::string dbms_;
  bool utf8_ = false;
  void* env_ = nullptr;
  void* dbc_ = nullptr;
  std::uint64_t generation_ = 0;
  int limiteSegundos_ = 0;
  std::unique_ptr<RelojSqlite> reloj_;
  void AplicaLimite();
};

enum class FieldType { Text, Integer, Float, DateTime, Memo, Blob };

class TField {
 public:
  const std::string& FieldName() const { return name_; }  // upper-cased
  FieldType DataType() const { return type_; }
  bool IsNull() const { return null_; }
  // The value as text: integers and floats in the platform's number text,
  // date-times with DateTimeToStr, blobs as their bytes; "" for NULL.
  std::string AsString() const;
  // Raise EConvertError when the value is not of that kind; NULL gives 0.
  std::int64_t AsInteger() const;
  double AsFloat() const;
  TDateTime AsDateTime() const;
  // The stored text or bytes unchanged.
  const std::string& Raw() const { return value_; }

 private:
  friend class TQuery;
  std::string name_;
  FieldType type_ = FieldType::Text;
  short sqlType_ = 0;
  bool null_ = true;
  std::string value_;
};

// One named parameter of a statement.
struct TParameter {
  std::string name;
  FieldType type = FieldType::Text;
  bool null = true;
  std::string text;  // Text, Memo, Blob; DateTime as "yyyy-mm-dd hh:nn:ss"
  std::int64_t integer = 0;
  double number = 0;

  void SetText(std::string v) { type = FieldType::Text; text = std::move(v); null = false; }
  void SetMemo(std::string v) { type = FieldType::Memo; text = std::move(v); null = false; }
  void SetBlob(std::string bytes) { type = FieldType::Blob; text = std::move(bytes); null = false; }
  void SetInteger(std::int64_t v) { type = FieldType::Integer; integer = v; null = false; }
  void SetFloat(double v) { type = FieldType::Float; number = v; null = false; }
  void SetDateTime(TDateTime v);
  void SetNull(FieldType t) { type = t; null = true; }
};

// A statement on a connection: ADO's query and command in one.
class TQuery {
 public:
  explicit TQuery(TConnection& connection);
  ~TQuery();
  TQuery(const TQuery&) = delete;
  TQuery& operator=(const TQuery&) = delete;

  // A new text closes the query and drops its parameters, then names the
  // parameters it holds (":NAME" outside quotes; "::" is left alone).
  void SetSQL(std::string sql);
  const std::string& SQL() const { return sql_; }
  // The parameter of that name (ignoring case); raises when the text has none.
  TParameter& ParamByName(std::string_view name);
  std::vector<TParameter>& Parameters() { return params_; }

  // Runs a statement that returns rows and stands on the first one.
  void Open();
  // Runs a statement; returns the count of rows changed (-1 when unknown).
  // A statement that returns rows is opened instead and its rows are ignored.
  std::int64_t ExecSQL();
  void Close();
  bool Eof() const { return eof_; }
  void Next();

  // The most bytes that the text and binary values of one row may hold
  // together (0: no bound). A row past it raises EFilaExcedida as soon as the
  // driver tells its length or the bytes read pass it, without reading the
  // rest of the value.
  void LimitaFila(std::size_t bytes) { limiteFila_ = bytes; }

  std::size_t FieldCount() const { return fields_.size(); }
  const TField& Field(std::size_t i) const { return fields_.at(i); }
  const TField* FindField(std::string_view name) const;
  // Raises EDatabaseError "Field 'X' not found" when missing.
  const TField& FieldByName(std::string_view name) const;

 private:
  void Execute();
  void Fetch();
  void Free();

  TConnection& conn_;
  void* stmt_ = nullptr;
  std::uint64_t stmtGeneration_ = 0;
  std::string sql_;       // as given
  std::string odbcSql_;   // with "?" for the parameters
  std::vector<std::string> order_;  // parameter names in order of "?"
  std::vector<TParameter> params_;
  std::vector<TField> fields_;
  bool active_ = false;
  bool eof_ = true;
  bool noData_ = false;
  std::size_t limiteFila_ = 0;
  std::string chunk_;  // the read buffer of SQLGetData, kept between rows
  // A text run twice in a row on the statement is prepared and kept for the
  // runs after it (a detail row read once for every line of a report), and
  // prepared again once when the driver says it no longer fits its tables.
  // The text with its parameters' types, as last run and as prepared.
  std::string ultimo_, preparado_;
};

}  // namespace odbc
