// The patient's values in earlier analyses, read with the query given: the
// earlier values of the report's lines (evolution and history tables) and the
// previous value of each line that waits for one.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "labcore/Nucleus.h"
#include "platform/db/Odbc.h"

struct CursorInforme;
struct EncargoInforme;
struct HistorialInforme;
struct LineasInforme;

namespace anteriores {

// The codes as bound parameters P0, P1 ... added to params: ":P0,:P1...".
std::string ListaDeCodigos(const std::vector<std::string>& codigos, ::Parametros& params);
// SID and date of the patient's live analyses before the loaded one's date
// (up to it with mismoDia), newest first.
std::vector<std::pair<std::int64_t, int>> AnalisisAnteriores(TNucleus& nucleo, odbc::TQuery& q, const std::string& pid,
                                                              bool mismoDia);
// The status letter gives a value the report prints (ValidaInforme decides which).
bool EsValorInforme(const TNucleus& nucleo, const EncargoInforme& encargo, char status);
// The earlier values of the report's lines (all tests, or the codes given)
// in up to five earlier analyses of the patient that gave values, into
// historia's dates and values; answers how many gave values. Leaves the
// current line where the last value found it. A line is found by its key
// as the builder finds it (an empty key names the line at the cursor).
int Historial(TNucleus& nucleo, odbc::TQuery& q, const EncargoInforme& encargo, const CursorInforme& cursor,
              LineasInforme& lineas, HistorialInforme& historia, const std::vector<std::string>& pruebas);
// The previous value of every line still waiting for one (Anterior "*");
// the lines still waiting afterwards get none. The current line is kept.
void CargaAnteriores(TNucleus& nucleo, odbc::TQuery& q, const EncargoInforme& encargo, const CursorInforme& cursor,
                     LineasInforme& lineas);

}  // namespace anteriores
