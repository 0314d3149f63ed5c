// The patient's values in earlier analyses: the earlier values of the
// report's lines for the evolution and history tables, and the previous value
// of each line, fetched for all lines at once the first time a range bar asks
// for one.
#include "reports/output/Anteriores.h"

#include <algorithm>

#include "foundation/Tipos.h"
#include "labcore/Nucleus.h"
#include "labcore/NucleusConsulta.h"
#include "platform/db/Odbc.h"
#include "reports/builder/state/CursorInforme.h"
#include "reports/builder/state/EncargoInforme.h"
#include "reports/builder/Estados.h"
#include "reports/builder/FichasInforme.h"
#include "reports/builder/state/HistorialInforme.h"
#include "reports/builder/state/LineasInforme.h"

using consulta::Texto;

namespace {

// The most earlier analyses an evolution shows.
constexpr int kMaxHistorial = 5;

// The test codes of the lines still waiting for their previous value
// (a line "code@sample" waits under its code), each once.
std::vector<std::string> HazPS(const std::vector<std::pair<std::string, tItemPrueba*>>& orden) {
  std::vector<std::string> codigos;
  for (const auto& [clave, it] : orden) {
    if (it == nullptr || it->Anterior != "*") continue;
    // The sample is dropped so that one query brings the test's values for any sample;
    // CargaAnteriores matches each row to its line again by the full key.
    const std::string codigo = clave.substr(0, clave.find('@'));
    if (std::find(codigos.begin(), codigos.end(), codigo) == codigos.end()) codigos.push_back(codigo);
  }
  return codigos;
}

// Turns the marks left over into an empty value, so "*" is not taken for a previous value and a
// later load finds nothing waiting.
void LimpiaPS(std::vector<std::pair<std::string, tItemPrueba*>>& orden) {
  for (auto& [clave, it] : orden)
    if (it != nullptr && it->Anterior == "*") it->Anterior.clear();
}

}  // namespace

namespace anteriores {

// The names start at P0 on each call, so one parameter set can take a single list. Two codes give
// ":P0,:P1". An empty vector gives an empty text, which would make an invalid "IN ()", so callers
// check for that first.
std::string ListaDeCodigos(const std::vector<std::string>& pruebas, ::Parametros& params) {
  std::string lista;
  for (std::size_t i = 0; i < pruebas.size(); ++i) {
    const std::string name = "P" + std::to_string(i);
    lista += (i ? "," : "") + (":" + name);
    params.push_back(Param(name, pruebas[i]));
  }
  return lista;
}

// Needs nucleo.Adatos to be loaded. The whole list is read into memory before returning, which
// lets callers run further queries on the same q while they walk through it.
std::vector<std::pair<std::int64_t, int>> AnalisisAnteriores(TNucleus& nucleo, odbc::TQuery& q, const std::string& pid,
                                                              bool mismoDia) {
  std::vector<std::pair<std::int64_t, int>> out;
  // The site's own condition over the analyses holds here as in every other
  // look at the patient's analyses.
  const std::string condicion = Trim(nucleo.condicion);
  // The brackets keep an OR inside the site's condition from widening the search beyond this
  // patient. SID breaks the tie between analyses of the same date.
  const std::string sql = "SELECT SID, FECHA FROM ADATOS WHERE PID=:PID AND FECHA" + std::string(mismoDia ? "<=" : "<") +
                          ":FECHA AND BAJA=" + nucleo.T3000 + (condicion.empty() ? "" : " AND (" + condicion + ")") +
                          " ORDER BY FECHA DESC, SID DESC";
  consulta::Prepara(q, sql, {Param("PID", pid), Param("FECHA", StrToInt64Def(Trim(nucleo.Adatos->FECHA), 0))});
  consulta::Cierra c{q};
  q.Open();
  for (; !q.Eof(); q.Next())
    out.emplace_back(StrToInt64Def(Trim(Texto(q, "SID")), 0), StrToIntDef(Trim(Texto(q, "FECHA")), 0));
  return out;
}

bool EsValorInforme(const TNucleus& nucleo, const EncargoInforme& encargo, char status) {
  return encargo.ValidaInforme ? estados::Valor(status, nucleo.NOIMPRIMIRPROVISIONAL) : estados::Informado(status);
}

// Walks back through the earlier analyses and gives a column to each one that has something to
// show. Values are stored under the line's key plus the column number, so "GLU@S@2" is the second
// column, whose date is in FechasHistorial[1].
int Historial(TNucleus& nucleo, odbc::TQuery& q, const EncargoInforme& encargo, const CursorInforme& cursor,
              LineasInforme& lineas, HistorialInforme& historia, const std::vector<std::string>& pruebas) {
  // Cleared before the early returns, so a patient without history does not show the values of the
  // previous call.
  historia.FechasHistorial.fill(0);
  historia.Historico.Clear();
  if (!nucleo.Adatos) return 0;
  std::string pid = Trim(nucleo.Adatos->pid);
  // "-" stands for no patient number; searching for it would gather every analysis filed that way.
  if (pid == "-") pid.clear();
  if (pid.empty()) return 0;
  int n = 0;
  for (const auto& [sid, fecha] : AnalisisAnteriores(nucleo, q, pid, false)) {
    // The limit counts the analyses that gave values, not those read, so empty ones do not use up
    // a column.
    if (n >= kMaxHistorial) break;
    ::Parametros params = {Param("SID", sid), Param("FECHA", fecha)};
    std::string sql = "SELECT PRUEBA, MUESTRA, VALOR, STATUS FROM AVALOR WHERE SID=:SID AND FECHA=:FECHA AND BAJA=" +
                      nucleo.T3000 + " AND QVAL<>-1";
    if (pruebas.size() == 1)
      sql += " AND PRUEBA=" + ListaDeCodigos(pruebas, params);
    else if (!pruebas.empty())
      sql += " AND PRUEBA IN (" + ListaDeCodigos(pruebas, params) + ")";
    consulta::Prepara(q, sql, params);
    consulta::Cierra c{q};
    q.Open();
    bool dio = false;
    for (; !q.Eof(); q.Next()) {
      const std::string muestra = fichas::MuestraDe(nucleo, Texto(q, "MUESTRA"));
      const std::string clave = Texto(q, "PRUEBA") + (muestra.empty() ? "" : "@" + muestra);
      lineas.Busca(clave, cursor);
      // Rows without a line in this report are skipped, as are those whose line currently holds
      // "-". A line that has no value yet still gets its history.
      if (lineas.ItemActual == nullptr || (lineas.ItemActual->ConValor ? lineas.ItemActual->Valor : "") == "-")
        continue;
      const std::string status = Texto(q, "STATUS");
      std::string valor = EsValorInforme(nucleo, encargo, status.empty() ? ' ' : status[0]) ? Texto(q, "VALOR") : "";
      if (valor.empty() || valor == "-") continue;
      historia.Historico.SetValue(clave + "@" + std::to_string(n + 1), valor);
      // The date is written with the first accepted value. An analysis that yields none leaves
      // both the slot and n untouched for the next.
      if (!dio) historia.FechasHistorial[static_cast<std::size_t>(n)] = fecha;
      dio = true;
    }
    if (dio) ++n;
  }
  return n;
}

// Goes from the newest analysis to the oldest, asking each time just for the codes still waiting,
// and stops as soon as none is left. Usually that takes far fewer queries than one per line.
void CargaAnteriores(TNucleus& nucleo, odbc::TQuery& q, const EncargoInforme& encargo, const CursorInforme& cursor,
                     LineasInforme& lineas) {
  tItemPrueba* const actual = lineas.ItemActual;
  std::string pid = nucleo.Paciente ? Trim(nucleo.Paciente->pid) : "";
  if (pid == "-") pid.clear();
  if (!pid.empty() && nucleo.Adatos) {
    const std::int64_t sid0 = StrToInt64Def(Trim(nucleo.Adatos->SID), 0);
    const int fecha0 = StrToIntDef(Trim(nucleo.Adatos->FECHA), 0);
    for (const auto& [sid, fecha] : AnalisisAnteriores(nucleo, q, pid, true)) {
      const std::vector<std::string> espera = HazPS(lineas.Orden);
      if (espera.empty()) break;
      // The list includes the loaded analysis itself, whose values are not previous ones. Another
      // analysis of the same date does count.
      if (sid == sid0 && fecha == fecha0) continue;
      ::Parametros params = {Param("SID", sid), Param("FECHA", fecha)};
      const std::string lista = ListaDeCodigos(espera, params);
      consulta::Prepara(q,
                        "SELECT PRUEBA, MUESTRA, VALOR, STATUS FROM AVALOR WHERE SID=:SID AND FECHA=:FECHA AND "
                        "BAJA=" + nucleo.T3000 + " AND PRUEBA IN (" + lista + ")",
                        params);
      consulta::Cierra c{q};
      q.Open();
      for (; !q.Eof(); q.Next()) {
        // Only a value that the report itself would print counts.
        const std::string status = Texto(q, "STATUS");
        if (!EsValorInforme(nucleo, encargo, status.empty() ? ' ' : status[0])) continue;
        const std::string valor = Texto(q, "VALOR");
        if (valor.empty() || valor == "-") continue;
        const std::string muestra = fichas::MuestraDe(nucleo, Texto(q, "MUESTRA"));
        lineas.Busca(Texto(q, "PRUEBA") + (muestra.empty() ? "" : "@" + muestra), cursor);
        // The first value found replaces the mark, and since the analyses come newest first, older
        // ones cannot overwrite it. The check also matters when one sample of a test is served and
        // another still waits.
        if (lineas.ItemActual != nullptr && lineas.ItemActual->Anterior == "*") lineas.ItemActual->Anterior = valor;
      }
    }
  }
  // Runs even without a patient number, so the marks are cleared in that case too.
  LimpiaPS(lineas.Orden);
  // The searches above move the current line, and the caller is in the middle of printing it.
  lineas.ItemActual = actual;
}

}  // namespace anteriores
