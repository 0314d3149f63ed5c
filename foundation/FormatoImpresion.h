// Column formats of a result table: each column line (kind, association,
// caption, style, size, alignment and width, separated by backslashes) becomes
// a header cell and a template cell whose bracket token the report builder
// fills for every result line.
#pragma once

#include <string>
#include <string_view>

#include "platform/text/StringList.h"

namespace Tipos {

// Builds the header row (starting with `inicioCabecera`, one cell per column
// made with the pattern `formatoCelda` from the cell attributes and the
// caption) and the row template; returns the number of columns made.
// `formatoCelda` is a pattern with two %s; any other raises EConvertError.
int HazFormatoImpresion(const TStringList& lineas, const TStringList* diccionario,
                        std::string& cabecera, std::string& formato,
                        std::string_view inicioCabecera, std::string_view formatoCelda);

}  // namespace Tipos
