// A temporary site folder and the yrweb program run in it as a web server
// runs a CGI program: a clean environment with the CGI variables, the body on
// standard input, the site folder as working folder; the answer parsed into
// status, headers and body.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace cgi {

struct Answer {
  int exitCode = -1;
  int status = 0;                              // from the "Status:" line, 0 when none
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string raw;
  std::string Header(const std::string& lowerName) const;
  bool HasHeader(const std::string& lowerName) const { return headers.count(lowerName) > 0; }
};

struct Request {
  std::string method = "GET";
  std::string query;
  std::string body;
  std::string contentType = "application/x-www-form-urlencoded";
  std::string remoteAddr = "127.0.0.1";
  // Extra environment variables (YRWEB_NOW fixes the clock of the process,
  // with the switch below).
  std::map<std::string, std::string> env;
  // Starts the program with the tests' switch YRWEB_RELOJ_DE_PRUEBAS=1, without
  // which it runs on the system clock whatever YRWEB_NOW says.
  bool relojDePruebas = true;
  // CONTENT_LENGTH as sent; by default the body's length.
  std::string contentLength;
  std::string workingDir;  // default: the site folder
  // A bound on the process's processor time (seconds; 0: none): a request
  // that loops is killed instead of hanging the test.
  int cpuSegundos = 0;
  // As a web server may: the moment the answer closes, SIGTERM to the
  // program and to its whole process group (it runs as a group of its own).
  bool terminaAlResponder = false;
};

enum class Base { SQLite, PostgreSQL };
inline const char* NombreBase(Base b) { return b == Base::SQLite ? "SQLite" : "PostgreSQL"; }
// PostgreSQL sites need the cluster that scripts/run-tests starts (YR_PG_CONN).
bool BaseDisponible(Base b);

class Site {
 public:
  // Lays out a fresh site with scripts/make-site: its database is an SQLite
  // file, or a new database of the test cluster, dropped with the site.
  explicit Site(Base base = Base::SQLite);
  ~Site();
  Site(const Site&) = delete;
  Site& operator=(const Site&) = delete;

  const std::string& Dir() const { return dir_; }
  std::string Path(const std::string& rel) const { return dir_ + rel; }
  void Write(const std::string& rel, const std::string& content) const;
  std::string Read(const std::string& rel) const;  // "" when missing
  bool Exists(const std::string& rel) const;
  void Remove(const std::string& rel) const;
  // The text of every log file of the site.
  std::string Logs() const;
  // Runs SQL on the site's database with the command-line client: the rows
  // of a query, columns joined by "|", one line each.
  std::string Sql(const std::string& statement) const;
  // Writes the session file that a login of that user and kind (TUSR) leaves,
  // opened on that day ("yyyymmdd") at that time ("hhmmss"), by default when
  // the tests started; further lines follow it. Answers the session id,
  // SesionId(usr, day).
  std::string Sesion(const std::string& usr, int tusr, const std::string& extra = "",
                     const std::string& day = "", const std::string& time = "") const;
  // Reports of the root section ask for no verification code.
  void SinVerificacion() const;
  // The demo password of a web user or group code (demo-claves.txt).
  std::string Password(const std::string& code) const;
  Base base() const { return base_; }
  // The ODBC connection string of a PostgreSQL site's database.
  const std::string& PgConn() const { return pgConn_; }

  Answer Run(const Request& r) const;
  Answer Get(const std::string& query, const std::map<std::string, std::string>& env = {}) const;
  Answer Post(const std::string& body, const std::map<std::string, std::string>& env = {}) const;

 private:
  std::string dir_;
  Base base_;
  std::string pgConn_, pgDb_;
};

// The local time when the test program started, in strftime form ("%Y%m%d"),
// that many days earlier when asked: sessions written with it are fresh.
std::string Hoy(const char* formato, int diasAtras = 0);
// A session id of that day ("yyyymmdd", today by default) and user with a
// fixed random part.
std::string SesionId(const std::string& usr, const std::string& day = "");

// URL encoding of a field value.
std::string Encode(const std::string& value);

// The session id that an answer page carries ("" when none).
std::string SesionDe(const Answer& a);
// The names of a name=value file's lines, in their order.
std::vector<std::string> Claves(const std::string& fichero);

}  // namespace cgi
