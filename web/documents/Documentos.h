// The folder listing, the stored documents and the evolution page, and the
// helpers they share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "labcore/Nucleus.h"
#include "web/Ajustes.h"
#include "web/session/UsrWeb.h"

namespace documentos {

// A relative path of folders separated by "/" or "\": no empty name, no "."
// or "..", no ":" nor control character. `carpetas` gets its folder names.
bool EsRutaRelativa(const std::string& ruta, std::vector<std::string>& carpetas);
// The rows of the group's published folder (tag DIR): `directo` is the
// group's folder inside public/ of the program's folder `dirPrograma`.
std::string HazDirector(const std::string& directo, const std::string& dirPrograma);

// A document stored with an analysis (action PDF) written into a file of
// its own in the site's PDF folder: the file's name. `usuario` is the
// profile as it stands now and `condicion` his access condition.
std::string HazPDF(TNucleus& n, const TUSRWEB& usuario, const TAjustes& ajustes, const std::string& condicion,
                   std::int64_t sid, int fecha, const std::string& prueba);

// The evolution page of patient `pid` (action EVOLUCION) from the analysis
// at position `pos`, newest first, of those the session user may see under
// his access condition `condicion`; `cabecera` is the site's page header
// and `sesionId` the session the page's links post.
std::string Evoluciona(TNucleus& n, const std::string& cabecera, const std::string& sesionId,
                       const std::string& condicion, const std::string& pid, int pos);

}  // namespace documentos
