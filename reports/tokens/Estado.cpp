// Report-state facts of the token language: the registration, validation
// and report times of the current section, the number of report versions,
// the tubes table and whether results are still pending.
#include "reports/tokens/Estado.h"

#include <set>

#include "foundation/Fechas.h"
#include "foundation/Tipos.h"
#include "labcore/Nucleus.h"
#include "labcore/NucleusConsulta.h"
#include "platform/db/Odbc.h"
#include "reports/builder/state/LineasInforme.h"
#include "reports/tokens/Textos.h"

namespace {

// A zero or negative instant gives -1, so the 0 that the callers use for "no time found" comes out
// as unknown, which the date and time tokens print as nothing.
int Parte(TDateTime m, bool comoFecha) {
  if (!(m > 0)) return -1;
  return comoFecha ? InstanteToFecha(m) : InstanteToHora(m);
}

// SID and FECHA are held as text but bound as numbers; text that is not a number is bound as 0.
Parametros ClaveAnalisis(const Tadatos& a) {
  return {Param("SID", StrToInt64Def(a.SID, 0)), Param("FECHA", StrToInt64Def(a.FECHA, 0))};
}

// Status letters of results that are finished for the report.
bool Terminado(char s) { return std::string_view("VvGIiHWwYyJh").find(s) != std::string_view::npos; }

}  // namespace

namespace estado_informe {

int FechaInicial(TNucleus& nucleo, bool comoFecha) {
  const Tadatos* a = nucleo.Adatos.get();
  if (a == nullptr) return -1;
  odbc::TQuery q(*nucleo.Conexion);
  consulta::Prepara(q, "SELECT MIN(ALTA) AS ALTA FROM ADATOS WHERE SID=:SID AND FECHA=:FECHA", ClaveAnalisis(*a));
  // Declared after q, so it is destroyed before q on each way out of the function.
  consulta::Cierra c{q};
  q.Open();
  // MIN without GROUP BY answers one row even when no row matches, with a NULL in it, so testing
  // Eof alone would not be enough.
  const TDateTime m = q.Eof() || q.Field(0).IsNull() ? 0 : q.Field(0).AsDateTime();
  return Parte(m, comoFecha);
}

namespace {

// The latest validation time (or report time, with informe) among the section's lines. Lines at
// 10:00 and 11:00 give 11:00; if a third has no value yet, the answer is the current time. A
// section without lines gives 0.
TDateTime MayorDeSeccion(const LineasInforme& l, bool informe) {
  TDateTime m = 0;
  for (const auto& [clave, it] : l.Orden) {
    if (!pertenece(it->Seccion1, it->Seccion2, it->Seccion3, l.Sector.S1, l.Sector.S2, l.Sector.S3))
      continue;
    // An unfinished line counts as Instante3000, so a single one outweighs every real time and the
    // maximum becomes Now() below.
    TDateTime t = Instante3000;
    if (it->ConValor && (!informe || it->Informado)) t = informe ? it->FHINF : it->FHVAL;
    if (t > m) m = t;
  }
  if (m == Instante3000) m = Now();
  return m;
}

}  // namespace

int FechaFinal(const LineasInforme& lineas, bool comoFecha) { return Parte(MayorDeSeccion(lineas, false), comoFecha); }

int FechaInforme(const LineasInforme& lineas, bool comoFecha) { return Parte(MayorDeSeccion(lineas, true), comoFecha); }

// Counts the different FHINF values, to the second: rows reported at 10:00:00, 10:00:00 and
// 12:30:00 give 2.
int Version(TNucleus& nucleo) {
  const Tadatos* a = nucleo.Adatos.get();
  if (a == nullptr) return 0;
  odbc::TQuery q(*nucleo.Conexion);
  consulta::Prepara(q, "SELECT BAJA, FHINF, FHVAL FROM BVALOR WHERE SID=:SID AND FECHA=:FECHA", ClaveAnalisis(*a));
  consulta::Cierra c{q};
  q.Open();
  const char* const f = "yyyymmddhhnnss";
  std::set<std::string> instantes;
  for (; !q.Eof(); q.Next()) {
    const std::string baja = FormatDateTime(f, q.Field(0).AsDateTime());
    const TDateTime fhinf = q.Field(1).IsNull() ? 0 : q.Field(1).AsDateTime();
    const TDateTime fhval = q.Field(2).IsNull() ? 0 : q.Field(2).AsDateTime();
    const std::string inf = FormatDateTime(f, fhinf);
    if (baja.rfind("3000", 0) == 0) {
      // A row whose BAJA is in the year 3000 is left out only when it is neither reported nor
      // validated. Once validated it adds its "3000..." text, so all such rows together count as
      // one more version.
      if (inf.rfind("3000", 0) == 0 && fhval == Instante3000) continue;
      instantes.insert(inf);
    } else if (fhinf != Instante3000) {
      instantes.insert(inf);
    }
  }
  return static_cast<int>(instantes.size());
}

std::string HazMCT(TNucleus& nucleo) {
  const Tadatos* a = nucleo.Adatos.get();
  if (a == nullptr) return "";
  const TStringList filas =
      nucleo.LeeTabla("SELECT TUBO, CUANDO FROM MCT WHERE SID=:SID AND FECHA=:FECHA ORDER BY TUBO, CUANDO", '|',
                      ClaveAnalisis(*a));
  if (filas.Count() == 0) return "";
  std::string r = "<table width=70%><tr><th>Tubo</th><th>Cuando</th></tr>\r\n";
  for (std::size_t i = 0; i < filas.Count(); ++i) {
    const std::string tubo = Tipos::ExtraeCampo(filas[i], 1, '|');
    const std::string cuando = Tipos::ExtraeCampo(filas[i], 2, '|');
    std::string nombre = nucleo.LeeDato("SELECT DESCRIPCION FROM TUBOS WHERE CODIGO=:CODIGO", {Param("CODIGO", tubo)});
    // A tube code without a description is shown as the code itself.
    if (nombre.empty()) nombre = tubo;
    // Tube names and times are data: escaped like every other value.
    r += "<tr><td>" + Tipos::TrataHTML(nombre) + "</td><td>" + Tipos::TrataHTML(cuando) + "</td></tr>\r\n";
  }
  return r + "</table>\r\n";
}

TDateTime RecibidoTubo(TNucleus& nucleo) {
  const Tadatos* a = nucleo.Adatos.get();
  if (a == nullptr) return 0;
  odbc::TQuery q(*nucleo.Conexion);
  consulta::Prepara(q, "SELECT RECIBIDO FROM MCT WHERE SID=:SID AND FECHA=:FECHA ORDER BY TUBO, CUANDO",
                    ClaveAnalisis(*a));
  consulta::Cierra c{q};
  q.Open();
  // Only the first row is looked at. The 0 makes the tube date and time tokens fall back to the
  // registration time.
  if (q.Eof() || q.Field(0).IsNull()) return 0;
  return q.Field(0).AsDateTime();
}

bool HayPendientes(TNucleus& nucleo) {
  const Tadatos* a = nucleo.Adatos.get();
  if (a == nullptr) return false;
  const TStringList estados = nucleo.LeeTabla(
      "SELECT STATUS FROM AVALOR WHERE SID=:SID AND FECHA=:FECHA AND BAJA=" + nucleo.T3000, '|', ClaveAnalisis(*a));
  for (std::size_t i = 0; i < estados.Count(); ++i) {
    // An empty status is read as a blank, which is not among the finished letters, so it counts as
    // pending.
    const std::string s = Trim(estados[i]);
    if (!Terminado(s.empty() ? ' ' : s[0])) return true;
  }
  return false;
}

}  // namespace estado_informe
