// The guard of every SQLite connection the process opens through the SQLite
// ODBC driver, which turns SQLite's extension loading on for each of its
// connections: a statement may neither call load_extension (a shared object
// of the disk run inside the program) nor ATTACH or DETACH another database
// file. SQLite refuses them with "not authorized".
#pragma once

namespace odbc {

// Registers the guard with SQLite for the connections opened from now on;
// once per process. Without SQLite on the machine there is nothing to guard.
void ProtegeSqlite();

}  // namespace odbc
