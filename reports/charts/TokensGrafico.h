// The chart tokens of the section templates: a line chart of points
// (GRAFICO), result bars against their reference ranges (GRAFICO2,
// GRAFICO3) and a pie (GRAFICO4). Each answers the markup of its picture,
// saved in the temporary folder, or nothing when it does not apply.
#pragma once

#include <string>

#include "platform/text/StringList.h"

class TNucleus;
struct TextosInforme;
namespace odbc {
class TQuery;
}

namespace graficos_informe {

// The bar charts read the tests' catalogue rows with the query given and the
// patient's sex and age with the report's defaults.
std::string HazGraficoEspecial(TNucleus& nucleo, const std::string& token);
std::string HazGraficoEspecial2(TNucleus& nucleo, const TextosInforme& textos, odbc::TQuery& q,
                                const std::string& token);
std::string HazGraficoEspecial3(TNucleus& nucleo, const TextosInforme& textos, odbc::TQuery& q,
                                const std::string& token);
std::string HazGraficoEspecial4(TNucleus& nucleo, const std::string& token);
// The bar rows ("caption|value%|low%-high%[|colour|group]") and pie rows
// ("caption|value|colour") those tokens draw.
TStringList FilasGrafico2(TNucleus& nucleo, const TextosInforme& textos, odbc::TQuery& q, const std::string& token);
TStringList FilasGrafico3(TNucleus& nucleo, const TextosInforme& textos, odbc::TQuery& q, const std::string& token);
TStringList FilasGrafico4(TNucleus& nucleo, const std::string& token);

}  // namespace graficos_informe
