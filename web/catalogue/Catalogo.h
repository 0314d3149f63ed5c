// The test catalogue pages (the section tree, the test lists of a section or
// of a search, the microbiology list) and the helpers they share with the
// request pages.
#pragma once

#include <string>

#include "labcore/Nucleus.h"
#include "platform/text/StringList.h"
#include "web/Ajustes.h"

namespace catalogo {

// Text of the database or of a request inside an element or an attribute.
std::string Html(const std::string& text);
// A value as the text of a script string ('...') inside an attribute: every
// character but letters and digits written as a \x escape, so that no stored
// or typed value can end the string or the attribute.
std::string EnScript(const std::string& text);
// The icon of a catalogue entry by the first character of its class:
// "perfil" (#), "prueba" (1), "muestra" (@), otherwise `otro`.
std::string IconoClase(const std::string& clase, const std::string& otro);
// A text as a LIKE pattern that matches it literally (escape character "!").
std::string LiteralLike(const std::string& text);

// The catalogue (tags LISTACAT, LISTACAT2): the section tree, or the tests
// of the request fields' SECTOR or BUSCADOR; `publicado` keeps to the tests
// published in CATALOGO when the site publishes its catalogue. For a request
// of action MASPRUEBAS the tests that may be added carry a checkbox.
std::string HazCatalogo(TNucleus& n, const TAjustes& ajustes, const TStringList& campos, bool publicado);
// The microbiology list (tag LISTACATM), a checkbox in every row.
std::string HazCatalogoM(TNucleus& n, const TAjustes& ajustes);

}  // namespace catalogo
