// Reader of the enciphered settings files (".cft"). Such a file is
//   Cifra(outer key, "Ctf" + file key + CR + Cifra(file key, settings text))
// where the outer key is the installation's (ClavesInstalacion::cft) and the
// file key is the one its reader expects. The body holds name=value lines
// (USR, PWD, ODBC, TIPOBASE, inicial). The program only reads these files.
#pragma once

#include <string>
#include <string_view>

// The settings text of the file. Raises Exception with "¡No existe %s!" for
// a missing file, "¡%s no es un fichero cifra válido!" (the file name) when
// the deciphered first line does not begin with "Ctf", and "¡Clave no
// coincidente!" when the rest of that line is not exactly `fileKey`.
std::string Leefichero(const std::string& fileName, std::string_view fileKey);

// The same on a file's content already read; `fileName` only names it in the
// message.
std::string LeeContenidoCft(std::string contenido, const std::string& fileName,
                            std::string_view fileKey);

// The units that carried copies of the reader.
namespace Rutinas {
using ::Leefichero;
}  // namespace Rutinas
namespace RutinasBase {
using ::Leefichero;
}  // namespace RutinasBase
