// Report-state facts of the token language: the registration, validation
// and report times of the current section, the number of report versions,
// the tubes table and whether results are still pending.
#pragma once

#include <string>

#include "platform/base/DateTime.h"

class TNucleus;
struct LineasInforme;

namespace estado_informe {

// Registration, validation and report time of the current section as
// yyyymmdd (comoFecha) or hhmmss; -1 when unknown. The first reads the
// loaded analysis, the others the lines of the current section.
int FechaInicial(TNucleus& nucleo, bool comoFecha);
int FechaFinal(const LineasInforme& lineas, bool comoFecha);
int FechaInforme(const LineasInforme& lineas, bool comoFecha);
// The number of distinct report instants of the analysis.
int Version(TNucleus& nucleo);
// The tubes table of the analysis, or empty.
std::string HazMCT(TNucleus& nucleo);
// The reception time of the analysis's first tube, or 0 without tubes.
TDateTime RecibidoTubo(TNucleus& nucleo);
// Whether a result of the loaded analysis is not yet finished for the report.
bool HayPendientes(TNucleus& nucleo);

}  // namespace estado_informe
