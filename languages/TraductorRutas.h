// File names that scripts build, often from data: the folders of the stored
// scripts are written with "\" and become "/" paths; a name with a ".."
// folder, a NUL byte or nothing at all is refused, so that data put into a
// name cannot lead a script out of the folder it writes to.
#pragma once

#include <string>
#include <string_view>

bool RutaScript(std::string_view texto, std::string& ruta);
