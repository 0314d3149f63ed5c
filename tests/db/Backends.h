// The two database back ends of the tests: an SQLite file in a fresh folder,
// always there, and the PostgreSQL cluster that scripts/pg-cluster starts
// (YR_PG_CONN), used when the variable is set. Each test gets its own scratch
// area: a new SQLite file, or a new PostgreSQL schema that is dropped after.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/db/Odbc.h"
#include "tests/db/Conexion.h"

namespace testdb {

enum class Kind { SQLite, PostgreSQL };

inline std::string Name(Kind k) { return k == Kind::SQLite ? "SQLite" : "PostgreSQL"; }
inline std::string ParamName(const testing::TestParamInfo<Kind>& info) { return Name(info.param); }

inline const char* PgConn() { return std::getenv("YR_PG_CONN"); }
inline bool Available(Kind kind) {
  return kind == Kind::SQLite || (PgConn() != nullptr && *PgConn() != '\0');
}

// The folder of the site files in the source tree (odbcinst.ini, schema).
// This header is reached through the build's link to tests/: its real path
// is the one in the source tree.
inline std::string SiteFolder() {
  const auto aqui = std::filesystem::weakly_canonical(__FILE__);
  return (aqui.parent_path().parent_path().parent_path() / "site").string() + "/";
}

inline std::string NewTempFolder() {
  std::string t = (std::filesystem::temp_directory_path() / "yrdb.XXXXXX").string();
  if (mkdtemp(t.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return t + "/";
}

class Scratch {
 public:
  explicit Scratch(Kind kind) : kind_(kind), folder_(NewTempFolder()) {
    odbc::PreparaEntorno(SiteFolder());
    if (kind == Kind::SQLite) {
      conn_ = "Driver=SQLite3;Database=" + folder_ + "lab.db;JournalMode=WAL";
      return;
    }
    std::random_device rd;
    schema_ = "t" + std::to_string(getpid()) + "_" + std::to_string(rd() % 1000000);
    odbc::TConnection c;
    c.SetConnectionString(PgConn());
    c.Open("", "");
    odbc::TQuery q(c);
    q.SetSQL("CREATE SCHEMA " + schema_);
    q.ExecSQL();
    conn_ = std::string(PgConn()) + ";ConnSettings={SET client_encoding TO 'WIN1252';SET search_path TO " +
            schema_ + "}";
  }
  ~Scratch() {
    try {
      if (kind_ == Kind::PostgreSQL) {
        odbc::TConnection c;
        c.SetConnectionString(PgConn());
        c.Open("", "");
        odbc::TQuery q(c);
        q.SetSQL("DROP SCHEMA " + schema_ + " CASCADE");
        q.ExecSQL();
      }
    } catch (...) {
    }
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  Kind kind() const { return kind_; }
  const std::string& Conn() const { return conn_; }
  const std::string& Folder() const { return folder_; }
  // The PostgreSQL schema of the scratch area ("" for SQLite).
  const std::string& Schema() const { return schema_; }
  std::string Password() const { return kind_ == Kind::SQLite ? "" : KeyOf(conn_, "Pwd"); }

  // Runs statements separated by ";" at line ends.
  void Run(const std::string& script) const {
    odbc::TConnection c;
    c.SetConnectionString(conn_);
    c.Open("", "");
    odbc::TQuery q(c);
    std::string stmt;
    std::size_t pos = 0;
    while (pos < script.size()) {
      std::size_t nl = script.find('\n', pos);
      if (nl == std::string::npos) nl = script.size();
      std::string line = script.substr(pos, nl - pos);
      pos = nl + 1;
      stmt += line + "\n";
      const std::string t = Trim(line);
      if (!t.empty() && t.back() == ';') {
        stmt = Trim(stmt);
        stmt.pop_back();
        q.SetSQL(stmt);
        q.ExecSQL();
        stmt.clear();
      }
    }
    if (!Trim(stmt).empty()) {
      q.SetSQL(stmt);
      q.ExecSQL();
    }
  }

 private:
  Kind kind_;
  std::string folder_, conn_, schema_;
};

}  // namespace testdb

// Skips the test when the back end is not configured here.
#define YR_REQUIRE_BACKEND(kind)                                           \
  do {                                                                     \
    if (!testdb::Available(kind)) GTEST_SKIP() << "YR_PG_CONN is not set"; \
  } while (0)

#define YR_BACKENDS testing::Values(testdb::Kind::SQLite, testdb::Kind::PostgreSQL), testdb::ParamName
