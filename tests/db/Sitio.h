// A program folder for the data core's tests: nucleus.ini reaching a scratch
// database of one back end, nucleus.cft with its credentials, the log in
// log/ and the schema (or the whole demo) loaded.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/foundation/CftWriter.h"
#include "foundation/Log.h"
#include "labcore/Nucleus.h"
#include "platform/Files.h"
#include "tests/db/Backends.h"

namespace testdb {

inline std::string Ejecuta(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) throw std::runtime_error("popen failed");
  char buf[65536];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (pclose(p) != 0) throw std::runtime_error("failed: " + command);
  return out;
}

// An enciphered settings file as the installation's tools write it.
inline std::string Cft(const std::string& body, const std::string& fileKey) {
  return cftwriter::Contenido(fileKey, body);
}

class Sitio {
 public:
  enum Datos { Esquema, Demo };

  Sitio(Kind kind, Datos datos) : db(kind), folder(db.Folder() + "prog/") {
    files::ForceDirectories(folder + "log");
    files::SetProgramFolderForTests(folder);
    RegLOG().SetLogName(folder + "log/yrweb");
    const std::string demo = "python3 " + SiteFolder() + "db/demo.py ";
    if (datos == Esquema) {
      db.Run(Ejecuta(demo + "schema --dialect " + (kind == Kind::SQLite ? "sqlite" : "postgresql")));
    } else if (kind == Kind::SQLite) {
      Ejecuta(demo + "load --quiet --today 2024-06-14 --claves " + folder + "claves.txt --sqlite " +
              db.Folder() + "lab.db");
    } else {
      Ejecuta(demo + "load --quiet --today 2024-06-14 --claves " + folder + "claves.txt --postgres '" +
              db.Conn() + ";Schema=" + db.Schema() + "'");
    }
    // The connection string carries no password: it comes from nucleus.cft.
    base = odbc::SinClave(db.Conn());
    const std::string user = kind == Kind::SQLite ? "AUTO" : KeyOf(db.Conn(), "Uid");
    files::WriteWhole(folder + "nucleus.cft",
                      Cft("USR=" + user + "\r\nPWD=" + db.Password() + "\r\n", ClaveFicheroCredenciales()));
  }
  ~Sitio() {
    files::SetProgramFolderForTests("");
    RegLOG().CierraLOG();
  }

  // nucleus.ini with the site's dialect settings and the given lines.
  void Ini(const std::string& lines = "") const {
    files::WriteWhole(folder + "nucleus.ini",
                      "[nucleo]\r\nbase=" + base +
                          "\r\nformato=yyyy-mm-dd hh:nn:ss\r\nT3000='3000-01-01 00:00:00'\r\nSQLTOP=LIMIT %d\r\n" +
                          "global=GLOBAL\r\n" + lines);
  }
  // Everything the log holds so far.
  std::string Log() const {
    RegLOG().CierraLOG();
    const std::string day = RegLOG().NombreDia();
    return day.empty() || !files::FileExists(day) ? "" : files::ReadWhole(day);
  }

  Scratch db;
  std::string folder;
  std::string base;
};

}  // namespace testdb
