#include "web/lists/Precarga.h"

#include <set>

#include "labcore/Nucleus.h"
#include "labcore/NucleusConsulta.h"
#include "platform/base/SysUtils.h"

namespace listas {

namespace {

// SIDs per statement: the list is written out as numbers, which keeps the
// statement text bounded and lets every database use its key.
constexpr std::size_t kBloque = 200;

// The SIDs of one date, in blocks of kBloque, as "n,n,n".
std::vector<std::string> Bloques(const std::set<std::int64_t>& sids) {
  std::vector<std::string> bloques;
  std::string b;
  std::size_t n = 0;
  for (std::int64_t sid : sids) {
    if (n > 0) b += ",";
    b += IntToStr(sid);
    if (++n == kBloque) {
      bloques.push_back(std::move(b));
      b.clear();
      n = 0;
    }
  }
  if (n > 0) bloques.push_back(std::move(b));
  return bloques;
}

}  // namespace

void Precarga::Lee(TNucleus& n, const std::vector<Analisis>& analisis, bool documentos,
                   const std::string& condicion) {
  datos_.clear();
  incidenciasLeidas_ = false;
  // A condition that takes parameters of its own is left to the row's statement.
  documentosLeidos_ = documentos && condicion.find(':') == std::string::npos;
  std::map<int, std::set<std::int64_t>> porFecha;
  for (const Analisis& a : analisis) {
    datos_[a];
    porFecha[a.second].insert(a.first);
  }
  odbc::TQuery q(*n.Conexion);
  for (const auto& [fecha, sids] : porFecha)
    for (const std::string& bloque : Bloques(sids)) {
      // Counted by the database: a state needs only how many results carry
      // each status, and a row per result costs more to carry than to count.
      consulta::Prepara(q,
                        "SELECT SID,STATUS,COUNT(*) FROM AVALOR WHERE FECHA=:FECHA AND BAJA=" + n.T3000 +
                            " AND SID IN (" + bloque + ") GROUP BY SID,STATUS",
                        {Param("FECHA", fecha)});
      AnotaEstados(q, fecha);
      if (!documentosLeidos_) continue;
      std::string sql = "SELECT SID,PRUEBA FROM DOCUMENTOS WHERE FECHA=:FECHA AND SID IN (" + bloque + ")";
      if (!Trim(condicion).empty()) sql += " AND (" + condicion + ")";
      sql += " AND BAJA=" + n.T3000 + " ORDER BY SID,PRUEBA";
      consulta::Prepara(q, sql, {Param("FECHA", fecha)});
      AnotaDocumentos(q, fecha);
    }
}

void Precarga::LeeDelPaciente(TNucleus& n, const std::string& pid, const std::vector<Analisis>& analisis,
                              bool documentos, const std::string& condicion, const std::string& incidencia) {
  datos_.clear();
  incidenciasLeidas_ = !Trim(incidencia).empty();
  // The site's condition on the documents names their columns bare, which a
  // statement over two tables cannot take: it stays with the row's statement.
  documentosLeidos_ = documentos && Trim(condicion).empty();
  if (analisis.empty()) return;
  for (const Analisis& a : analisis) datos_[a];
  // Through the patient's live analyses, which come first (CROSS JOIN keeps
  // that order where the database takes it as a hint: without it SQLite would
  // start an incident search from the index on the test code). Rows of
  // analyses the page does not show (outside the access condition) find no
  // place and are dropped.
  odbc::TQuery q(*n.Conexion);
  auto delPaciente = [&](const std::string& columnas, const std::string& tabla, const std::string& resto,
                         Parametros p) {
    p.push_back(Param("PID", pid));
    consulta::Prepara(q,
                      "SELECT X.SID,X.FECHA," + columnas + " FROM ADATOS A CROSS JOIN " + tabla +
                          " X WHERE X.SID=A.SID AND X.FECHA=A.FECHA AND A.PID=:PID AND A.BAJA=" + n.T3000 +
                          " AND X.BAJA=" + n.T3000 + resto,
                      p);
  };
  delPaciente("X.STATUS,COUNT(*)", "AVALOR", " GROUP BY X.SID,X.FECHA,X.STATUS", {});
  AnotaEstados(q, 0);
  if (incidenciasLeidas_) {
    // The result of the lowest sample code of each analysis (a live result
    // is one per test and sample), as the row's own statement takes it.
    delPaciente("X.COMENTARIO", "AVALOR", " AND X.PRUEBA=:PRUEBA ORDER BY X.SID,X.FECHA,X.MUESTRA",
                {Param("PRUEBA", incidencia)});
    consulta::Cierra cierra{q};
    for (q.Open(); !q.Eof(); q.Next()) {
      Datos* d = Lugar(q, 0);
      if (!d || d->incidencia.hay) continue;
      const odbc::TField& comentario = q.Field(2);
      d->incidencia = {true, comentario.IsNull() ? std::string() : comentario.AsString()};
    }
  }
  if (!documentosLeidos_) return;
  delPaciente("X.PRUEBA", "DOCUMENTOS", " ORDER BY X.SID,X.FECHA,X.PRUEBA", {});
  AnotaDocumentos(q, 0);
}

// The place of the row's analysis (SID, then FECHA unless the date is given),
// or null when the page does not show it.
Precarga::Datos* Precarga::Lugar(const odbc::TQuery& q, int fecha) {
  const auto d = datos_.find({q.Field(0).AsInteger(), fecha ? fecha : static_cast<int>(q.Field(1).AsInteger())});
  return d == datos_.end() ? nullptr : &d->second;
}

// The rows SID, [FECHA,] STATUS, COUNT; without a date given (0) the row has it.
void Precarga::AnotaEstados(odbc::TQuery& q, int fecha) {
  consulta::Cierra cierra{q};
  const int c = fecha ? 1 : 2;
  for (q.Open(); !q.Eof(); q.Next())
    if (Datos* d = Lugar(q, fecha)) {
      const odbc::TField& status = q.Field(c);
      d->estados.emplace_back(status.IsNull() ? std::string() : status.AsString(),
                              static_cast<long>(q.Field(c + 1).AsInteger()));
    }
}

// The rows SID, [FECHA,] PRUEBA in test order.
void Precarga::AnotaDocumentos(odbc::TQuery& q, int fecha) {
  consulta::Cierra cierra{q};
  const int c = fecha ? 1 : 2;
  for (q.Open(); !q.Eof(); q.Next())
    if (Datos* d = Lugar(q, fecha)) {
      const odbc::TField& prueba = q.Field(c);
      d->documentos.push_back(prueba.IsNull() ? std::string() : prueba.AsString());
    }
}

void Precarga::Olvida() {
  datos_.clear();
  documentosLeidos_ = false;
  incidenciasLeidas_ = false;
}

const Precarga::Estados* Precarga::EstadosDe(std::int64_t sid, int fecha) const {
  const auto d = datos_.find({sid, fecha});
  return d == datos_.end() ? nullptr : &d->second.estados;
}

const std::vector<std::string>* Precarga::Documentos(std::int64_t sid, int fecha) const {
  const auto d = datos_.find({sid, fecha});
  return d == datos_.end() || !documentosLeidos_ ? nullptr : &d->second.documentos;
}

const Precarga::Incidencia* Precarga::IncidenciaDe(std::int64_t sid, int fecha) const {
  const auto d = datos_.find({sid, fecha});
  return d == datos_.end() || !incidenciasLeidas_ ? nullptr : &d->second.incidencia;
}

}  // namespace listas
