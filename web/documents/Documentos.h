// Helpers shared by the folder listing, the stored documents and the
// evolution page.
#pragma once

#include <string>
#include <vector>

namespace documentos {

// A relative path of folders separated by "/" or "\": no empty name, no "."
// or "..", no ":" nor control character. `carpetas` gets its folder names.
bool EsRutaRelativa(const std::string& ruta, std::vector<std::string>& carpetas);
// The rows of the group's published folder (tag DIR): `directo` is the
// group's folder inside public/ of the program's folder `dirPrograma`.
std::string HazDirector(const std::string& directo, const std::string& dirPrograma);

}  // namespace documentos
