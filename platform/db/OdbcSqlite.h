// The guard of every SQLite connection the process opens through the SQLite
// ODBC driver, which turns SQLite's extension loading on for each of its
// connections: a statement may call only the SQL functions of a short list
// (never load_extension, which runs a shared object of the disk inside the
// program, nor fts3_tokenizer), may not ATTACH or DETACH another database file
// (SQLite refuses them with "not authorized"), and no value may grow past
// 64 MB nor SQLite's memory past 256 MB ("string or blob too big", "out of
// memory"). The FTS3 tokenizer interface is off.
//
// A connection opened while a RelojSqlite is bound to the thread (VinculaSqlite)
// also has its statements timed by that clock: SQLite stops a statement that
// runs past the clock's bound ("interrupted").
#pragma once

#include <chrono>

namespace odbc {

// The time bound of one connection's statements; SQLite asks it every few
// thousand steps of a statement.
class RelojSqlite {
 public:
  // Each statement may run `limite` from its start; zero: no bound.
  void Limita(std::chrono::milliseconds limite) { limite_ = limite; }
  bool Limitado() const { return limite_.count() > 0; }
  // A statement starts: its time counts from now.
  void Empieza();
  // True when the bound stopped the statement started last.
  bool Agotado() const { return agotado_; }
  // SQLite's question: true to stop the statement.
  bool Detiene();

 private:
  std::chrono::milliseconds limite_{0};
  std::chrono::steady_clock::time_point inicio_{};
  bool agotado_ = false;
};

// While alive, the SQLite connections this thread opens are timed by `reloj`,
// which must outlive them.
class VinculaSqlite {
 public:
  explicit VinculaSqlite(RelojSqlite& reloj);
  ~VinculaSqlite();
  VinculaSqlite(const VinculaSqlite&) = delete;
  VinculaSqlite& operator=(const VinculaSqlite&) = delete;

 private:
  RelojSqlite* anterior_;
};

// Registers the guard with SQLite for the connections opened from now on;
// once per process. Without SQLite on the machine there is nothing to guard.
void ProtegeSqlite();

}  // namespace odbc
