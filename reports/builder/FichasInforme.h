// What the report reads of the catalogue and the patient for one line: the
// test's catalogue rows valid on the analysis date, and the sex and age that
// the reference ranges take.
#pragma once

#include <string>

#include "platform/base/DateTime.h"
#include "reports/builder/state/LineasInforme.h"

class TNucleus;
struct TextosInforme;
namespace odbc {
class TQuery;
}

namespace fichas {

// The sample code as the report sees it: empty for none ("-" or SQLNULO).
std::string MuestraDe(const TNucleus& nucleo, const std::string& stored);
// The analysis date as a date-time (its day at 00:00); 0 without an analysis.
TDateTime FechaAnalisis(const TNucleus& nucleo);
// The patient's sex (its first letter, else SEXODEFECTO, else "X") and age
// (else EDADDEFECTO) for the reference ranges.
std::string SexoPaciente(const TNucleus& nucleo, const TextosInforme& textos);
std::string EdadPaciente(const TNucleus& nucleo, const TextosInforme& textos);
// The test's row of PRUEBAS, and of IPRUEBAS in the language given, valid on
// the analysis date, read with the query given; Existe false when none.
FichaPrueba LeeFicha(TNucleus& nucleo, odbc::TQuery& q, const std::string& code);
FichaIdioma LeeFichaIdioma(TNucleus& nucleo, odbc::TQuery& q, const std::string& code, const std::string& idioma);

}  // namespace fichas
