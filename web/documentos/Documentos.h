// Helpers shared by the folder listing, the stored documents and the
// evolution page.
#pragma once

#include <string>

namespace documentos {

// A single folder name: no separator, no "." or "..", no control character.
bool EsCarpetaSimple(const std::string& nombre);
// Text for HTML content or a quoted attribute: & < > " and ' escaped.
std::string Escapa(const std::string& v);

}  // namespace documentos
