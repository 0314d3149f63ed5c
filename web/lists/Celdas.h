// The cells that the analysis table and the monitor table share: the header,
// the demographic and test cells, the report buttons and the total row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "web/Pagina.h"

namespace listas {

// Text of the database or of a request inside an element or an attribute.
std::string Html(const std::string& text);

// The header row; `csv` gets the same labels as the CSV header line.
std::string Cabecera(const TPagina& pg, const std::vector<int>& demos, bool pruebas, std::string* csv);
// A demographic cell from "value^description"; `descripcion` gets the description.
std::string CeldaDemo(const std::string& campo, std::string& descripcion);
// The requested tests' cell.
std::string CeldaPruebas(const TPagina& pg, const std::string& pruebas);
// The report and evolution buttons and the links to the analysis's stored
// documents (or the three empty cells without the report right), with the
// closing of the row.
std::string CeldasInforme(const TPagina& pg, std::int64_t sid, int fecha, const std::string& nombre);
// The total row: "Total Análisis: n" over all the table's columns.
std::string Total(const TPagina& pg, const char* clase, std::size_t demos, std::size_t n);
// Below a list cut at its cap: a row over `columnas` columns that says the
// list shows only its first rows; nothing for a whole list.
std::string AvisoTope(const TPagina& pg, const char* clase, std::size_t columnas);
// The row under a list that says what each of its icons means (the state
// icons; with `marcas` the web, lock and incident marks the site sets; the
// report buttons when the user sees reports).
std::string Leyenda(const TPagina& pg, std::size_t columnas, bool marcas);
// The class of the i-th body row (from 0): "impar", "par", "impar" ...
inline const char* Clase(std::size_t i) { return i % 2 == 0 ? "impar" : "par"; }

// One CSV value between double quotes, inner quotes doubled.
std::string ValorCSV(const std::string& v);

}  // namespace listas

// A requested-test list as plain codes: "+GLU\+UREA@S\" gives "GLU,UREA@S".
std::string QuitaHtml(const std::string& text);
