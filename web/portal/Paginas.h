// The portal's pages: page files of the program's folder with their
// placeholders filled.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "web/Ajustes.h"

namespace portal {

// Placeholders of a page and their values.
using Valores = std::vector<std::pair<std::string, std::string>>;

// A portal page file of the program's folder with its placeholders replaced
// (the values HTML-escaped, [LISTA]'s rows as they are); [PUBLI] stands for
// the registration form's check box of the laboratory's mail, checked when
// `publicidad`.
std::string PaginaPortal(const TAjustes& ajustes, const std::string& fichero, const Valores& valores,
                         bool publicidad = false);
// A portal page file, or the page that stood for it when a site has not got it.
std::string PaginaPortalO(const TAjustes& ajustes, const std::string& fichero, const std::string& antigua,
                          const Valores& valores);

}  // namespace portal
