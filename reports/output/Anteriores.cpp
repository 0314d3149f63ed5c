// The patient's previous value of each report line, fetched for all lines at
// once the first time a range bar asks for one.
#include <algorithm>

#include "labcore/NucleusConsulta.h"
#include "reports/builder/Imprime.h"

using consulta::Texto;

namespace {

// The test codes of the lines still waiting for their previous value
// (a line "code@sample" waits under its code), each once.
std::vector<std::string> HazPS(const std::vector<std::pair<std::string, tItemPrueba*>>& orden) {
  std::vector<std::string> codigos;
  for (const auto& [clave, it] : orden) {
    if (it == nullptr || it->Anterior != "*") continue;
    const std::string codigo = clave.substr(0, clave.find('@'));
    if (std::find(codigos.begin(), codigos.end(), codigo) == codigos.end()) codigos.push_back(codigo);
  }
  return codigos;
}

void LimpiaPS(std::vector<std::pair<std::string, tItemPrueba*>>& orden) {
  for (auto& [clave, it] : orden)
    if (it != nullptr && it->Anterior == "*") it->Anterior.clear();
}

}  // namespace

void TDMImprime::CargaAnteriores() {
  tItemPrueba* const actual = Lineas.ItemActual;
  std::string pid = Nucleo.Paciente ? Trim(Nucleo.Paciente->pid) : "";
  if (pid == "-") pid.clear();
  if (!pid.empty() && Nucleo.Adatos) {
    const std::int64_t sid0 = StrToInt64Def(Trim(Nucleo.Adatos->SID), 0);
    const int fecha0 = StrToIntDef(Trim(Nucleo.Adatos->FECHA), 0);
    for (const auto& [sid, fecha] : AnalisisAnteriores(pid, true)) {
      const std::vector<std::string> espera = HazPS(Lineas.Orden);
      if (espera.empty()) break;
      if (sid == sid0 && fecha == fecha0) continue;
      ::Parametros params = {Param("SID", sid), Param("FECHA", fecha)};
      const std::string lista = ListaDeCodigos(espera, params);
      odbc::TQuery& q = *AuxQry;
      consulta::Prepara(q,
                        "SELECT PRUEBA, MUESTRA, VALOR, STATUS FROM AVALOR WHERE SID=:SID AND FECHA=:FECHA AND "
                        "BAJA=" + Nucleo.T3000 + " AND PRUEBA IN (" + lista + ")",
                        params);
      consulta::Cierra c{q};
      q.Open();
      for (; !q.Eof(); q.Next()) {
        // Only a value that the report itself would print counts.
        const std::string status = Texto(q, "STATUS");
        if (!EsValorInforme(status.empty() ? ' ' : status[0])) continue;
        const std::string valor = Texto(q, "VALOR");
        if (valor.empty() || valor == "-") continue;
        const std::string muestra = MuestraDe(Texto(q, "MUESTRA"));
        Busca(Texto(q, "PRUEBA") + (muestra.empty() ? "" : "@" + muestra));
        if (Lineas.ItemActual != nullptr && Lineas.ItemActual->Anterior == "*") Lineas.ItemActual->Anterior = valor;
      }
    }
  }
  LimpiaPS(Lineas.Orden);
  Lineas.ItemActual = actual;
}
