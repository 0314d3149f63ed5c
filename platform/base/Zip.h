// Zip archives of a list of files, optionally with a password (AES-256,
// which 7-Zip, WinZip and WinRAR open).
#pragma once

#include <string>
#include <vector>

namespace zipfile {

struct Miembro {
  std::string fichero;  // the file on disk
  std::string nombre;   // its name inside the archive (Windows-1252)
};

// Writes a new archive with the members (replacing a file of that name);
// raises EInOutError naming the archive when it cannot be written.
void Crea(const std::string& archivo, const std::vector<Miembro>& miembros, const std::string& password);

}  // namespace zipfile
