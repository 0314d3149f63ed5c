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
#include "platform/base/Files.h"
#include "tests/db/Backends.h"
#include "tests/db/Huella.h"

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

// What demo.py makes depends only on the script, its schema and its options:
// the schema text and the SQLite demo database are made once per version of
// them, kept in the temporary folder, and every test takes a copy. Older
// versions are removed when a new one is made.
class Guardado {
 public:
  // The folder of one version of a thing called `nombre`, made by `hazlo`
  // into the folder it is given when it is not there yet.
  template <class F>
  static std::filesystem::path Carpeta(const std::string& nombre, const std::string& opciones, F hazlo) {
    namespace fs = std::filesystem;
    const fs::path raiz = fs::temp_directory_path() / "yrdb-guardados";
    fs::create_directories(raiz);
    const std::string version = nombre + "-" + Huella().Texto(opciones).Fichero(SiteFolder() + "db").Hex();
    const fs::path dir = raiz / version;
    Cerrojo cerrojo((raiz / (nombre + ".lock")).string());
    if (fs::exists(dir / ".completo")) return dir;
    fs::remove_all(dir);
    fs::create_directories(dir);
    hazlo(dir.string() + "/");
    files::WriteWhole((dir / ".completo").string(), "");
    for (const auto& e : fs::directory_iterator(raiz)) {
      const std::string otro = e.path().filename().string();
      if (e.is_directory() && otro != version && otro.rfind(nombre + "-", 0) == 0 &&
          otro.find('-', nombre.size() + 1) == std::string::npos) {
        std::error_code ec;
        fs::remove_all(e.path(), ec);
      }
    }
    return dir;
  }
};

class Sitio {
 public:
  enum Datos { Esquema, Demo };

  Sitio(Kind kind, Datos datos) : db(kind), folder(db.Folder() + "prog/") {
    files::ForceDirectories(folder + "log");
    files::SetProgramFolderForTests(folder);
    RegLOG().SetLogName(folder + "log/yrweb");
    const std::string demo = "python3 " + SiteFolder() + "db/demo.py ";
    if (datos == Esquema) {
      const std::string opciones = std::string("schema --dialect ") + (kind == Kind::SQLite ? "sqlite" : "postgresql");
      const auto dir = Guardado::Carpeta(kind == Kind::SQLite ? "esquema-sqlite" : "esquema-pg", opciones,
                                         [&](const std::string& d) {
                                           files::WriteWhole(d + "esquema.sql", Ejecuta(demo + opciones));
                                         });
      db.Run(files::ReadWhole((dir / "esquema.sql").string()));
    } else if (kind == Kind::SQLite) {
      const std::string opciones = "load --quiet --today 2024-06-14";
      const auto dir = Guardado::Carpeta("demo-sqlite", opciones, [&](const std::string& d) {
        Ejecuta(demo + opciones + " --claves " + d + "claves.txt --sqlite " + d + "lab.db");
      });
      for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n.rfind("lab.db", 0) == 0)
          std::filesystem::copy_file(e.path(), db.Folder() + n, std::filesystem::copy_options::overwrite_existing);
      }
      std::filesystem::copy_file(dir / "claves.txt", folder + "claves.txt",
                                 std::filesystem::copy_options::overwrite_existing);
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
