// The groups of page tags of the web data module's tag handler. Each group
// answers the tags it knows and nothing (no value) for the others; `t` is the
// tag name in upper case, `tag` as the template wrote it.
#pragma once

#include <optional>
#include <string>

#include "platform/text/StringList.h"

class TDMVEREDADU;

namespace etiquetas {

using Valor = std::optional<std::string>;

// Values of the session, the request and the loaded analysis; lists.
Valor Valores(TDMVEREDADU& dm, const std::string& t, const std::string& tag, const TStringList& p);
// Buttons, the menu and the small controls of the list and edit pages.
Valor Controles(TDMVEREDADU& dm, const std::string& t, const TStringList& p);
// Selects and texts read from the database; the header and catalogue bodies.
Valor Selects(TDMVEREDADU& dm, const std::string& t, const TStringList& p);
// Field tags ("_NAME") and the debug table.
Valor Campos(TDMVEREDADU& dm, const std::string& t, const std::string& tag, const TStringList& p);

// Text for an attribute value written in double quotes.
std::string Atributo(const std::string& text);
// The closing of a select of the database selects: CR LF and "</select>".
std::string CierraSelect();

}  // namespace etiquetas
