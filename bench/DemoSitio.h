// A program folder whose nucleus.ini reaches a freshly loaded demo database
// on SQLite or, with postgres, on the server that YR_PG_CONN names (a schema
// of its own, dropped afterwards). Shared by the benchmarks that read the
// demo's showcase analyses.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "labcore/Nucleus.h"
#include "platform/base/Files.h"
#include "tests/db/Conexion.h"
#include "tests/foundation/CftWriter.h"

namespace demobench {

using testdb::KeyOf;

inline const char* const kToday = "2024-06-14";
inline const char* const kSid = "99005";
inline const char* const kFecha = "20240612";

inline std::string Source() { return std::filesystem::path(__FILE__).parent_path().parent_path().string() + "/"; }

// The command may carry a password: it is not repeated in the message.
inline void Run(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("loading the demo database failed");
}

inline void Sql(const std::string& conn, const std::string& sql) {
  odbc::TConnection c;
  c.SetConnectionString(conn);
  c.Open("", "");
  odbc::TQuery q(c);
  q.SetSQL(sql);
  q.ExecSQL();
}

// A program folder whose nucleus.ini reaches a freshly loaded demo database.
class Sitio {
 public:
  // extraIni: further nucleus.ini lines.
  explicit Sitio(bool postgres, const std::string& extraIni = "") {
    std::string t = (std::filesystem::temp_directory_path() / "yrmodel.XXXXXX").string();
    if (mkdtemp(t.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = t + "/";
    files::ForceDirectories(folder_ + "log");
    files::SetProgramFolderForTests(folder_);
    odbc::PreparaEntorno(Source() + "site/");
    const std::string demo = "python3 " + Source() + "site/db/demo.py load --quiet --today " + kToday +
                             " --claves " + folder_ + "claves.txt ";
    std::string base, user = "AUTO", password;
    if (postgres) {
      const std::string conn = std::getenv("YR_PG_CONN");
      schema_ = "bench" + std::to_string(getpid());
      Sql(conn, "CREATE SCHEMA " + schema_);
      Run(demo + "--postgres '" + conn + ";Schema=" + schema_ + "' >/dev/null");
      user = KeyOf(conn, "Uid");
      password = KeyOf(conn, "Pwd");
      base = odbc::SinClave(conn) + ";ConnSettings={SET client_encoding TO 'WIN1252';SET search_path TO " + schema_ + "}";
    } else {
      Run(demo + "--sqlite " + folder_ + "lab.db >/dev/null");
      base = "Driver=SQLite3;Database=" + folder_ + "lab.db;JournalMode=WAL";
    }
    files::WriteWhole(folder_ + "nucleus.cft",
                      cftwriter::Contenido(ClaveFicheroCredenciales(), "USR=" + user + "\r\nPWD=" + password + "\r\n"));
    files::WriteWhole(folder_ + "nucleus.ini", "base=" + base +
                                                   "\r\nformato=yyyy-mm-dd hh:nn:ss\r\nT3000='3000-01-01 "
                                                   "00:00:00'\r\nglobal=GLOBAL\r\n" + extraIni);
  }
  ~Sitio() {
    if (!schema_.empty()) {
      try {
        Sql(std::getenv("YR_PG_CONN"), "DROP SCHEMA " + schema_ + " CASCADE");
      } catch (...) {
      }
    }
    files::SetProgramFolderForTests("");
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  Sitio(const Sitio&) = delete;
  Sitio& operator=(const Sitio&) = delete;

 private:
  std::string folder_, schema_;
};

}  // namespace demobench
