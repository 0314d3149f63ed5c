// The guard of every SQLite connection the process opens through the SQLite
// ODBC driver, which turns SQLite's extension loading on for each of its
// connections: a statement may call only the SQL functions of a short list
// (never load_extension, which runs a shared object of the disk inside the
// program, nor fts3_tokenizer), may not ATTACH or DETACH another database file
// (SQLite refuses them with "not authorized"), and no value may grow past
// 64 MB nor SQLite's memory past 256 MB ("string or blob too big", "out of
// memory"). The FTS3 tokenizer interface is off.
#pragma once

namespace odbc {

// Registers the guard with SQLite for the connections opened from now on;
// once per process. Without SQLite on the machine there is nothing to guard.
void ProtegeSqlite();

}  // namespace odbc
