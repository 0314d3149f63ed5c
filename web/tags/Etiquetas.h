// The groups of page tags of the web data module's tag handler. Each group
// answers the tags it knows and nothing (no value) for the others; `t` is the
// tag name in upper case, `tag` as the template wrote it.
#pragma once

#include <optional>
#include <string>

#include "platform/text/StringList.h"
#include "web/Pagina.h"

namespace etiquetas {

using Valor = std::optional<std::string>;

// Values of the session, the request and the loaded analysis; lists.
Valor Valores(const TPagina& pg, const std::string& t, const std::string& tag, const TStringList& p);
// Buttons, the menu and the small controls of the list and edit pages.
Valor Controles(const TPagina& pg, const std::string& t, const TStringList& p);
// Selects and texts read from the database; the header and catalogue bodies.
Valor Selects(const TPagina& pg, const std::string& t, const TStringList& p);
// Field tags ("_NAME") and the debug table.
Valor Campos(const TPagina& pg, const std::string& t, const std::string& tag, const TStringList& p);

// A request field of `campos` (the request's as the session goes on with
// them) prepared for display (TDMVEREDADU::LeeCampo); with a key, that key
// inside the field.
std::string CampoMostrado(const TStringList& campos, const TListasPagina& listas, const std::string& campo,
                          const std::string& clave);

// Text for an attribute value written in double quotes.
std::string Atributo(const std::string& text);
// The closing of a select of the database selects: CR LF and "</select>".
std::string CierraSelect();

}  // namespace etiquetas
