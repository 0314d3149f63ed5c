// The access-log row of a printed report and the printed marks of its results.
#include <utility>
#include <vector>

#include "foundation/Fechas.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/base/SysUtils.h"
#include "reports/builder/Imprime.h"
#include "reports/producer/Pasos.h"
#include "reports/producer/PdfInforme.h"

namespace producer {

namespace {

// Carries the moment both as a date-time value and as the text that PasaFecha makes of it.
odbc::TParameter Ahora(TNucleus& n, const char* name) {
  odbc::TParameter p;
  p.name = name;
  p.SetDateTime(Now());
  p.text = n.PasaFecha(Now());
  return p;
}

// The printed form of each status. Printed letters map to themselves, so G becomes H and H stays
// H; ActualizaImpreso relies on this to skip reprints.
char Impreso(char s) {
  switch (s) {
    case 'G': return 'H';
    case 'J': return 'h';
    case 'V': return 'I';
    case 'W': return 'Y';
    case 'v': return 'i';
    case 'w': return 'y';
    default: return s;
  }
}

}  // namespace

// A failure is logged and not raised, so a missing access row does not stop the printed marks that
// Registra writes next.
void LOPD2(TNucleus& n, const std::string& usuario, std::int64_t sid, int fecha) {
  try {
    n.EjecutaQuery("INSERT INTO LOPD2 (CUANDO, QUIEN, FECHA, SID, MODULO) VALUES (:CUANDO, :QUIEN, :FECHA, :SID, 'W')",
                   false, {Ahora(n, "CUANDO"), Param("QUIEN", usuario), Param("FECHA", fecha), Param("SID", sid)});
  } catch (const std::exception& e) {
    RegLOG().RegistraFMT("Error (%s) registrando auditoría (%s %s %d - %s)"_w, e.what(), usuario,
                         InstanteToSTRFH(Now()), static_cast<long long>(sid), FechaToStr(fecha));
  }
}

// Changes the statuses in memory and notes the marks in d.Impresiones; the database is written
// later, through Registra.
void ActualizaImpreso(DatosInforme& d) {
  TNucleus& n = d.Nucleo;
  TDMImprime& b = *d.Imprime;
  for (const std::string& clave : b.Impresas.ListaImpresos) {
    if (n.BuscaPrueba(clave) <= 0 || !n.Actual) continue;
    tResultado& r = *n.Actual;
    // A result of a blocked section was not printed: it stays unreported.
    if (!b.Encargo.SeccionesBloqueadas.empty()) {
      const FichaPrueba f = b.LeeFicha(r.PRUEBA);
      // A section stored as SQLNULO is passed as empty, so that it is compared as no section.
      auto seccion = [&](const std::string& x) { return x == n.SQLNULO ? std::string() : x; };
      if (f.Existe && b.EstaBloqueado(seccion(f.SECCION1), seccion(f.SECCION2), seccion(f.SECCION3))) continue;
    }
    r.STATUS = Impreso(r.STATUS);
    // Only a status that differs from the one read needs an update: a result read as G is noted
    // with H, one read as H is not noted.
    if (r.STATUS == r.statusLeido) continue;
    // Makes sure there is an entry for back() when no print was noted before.
    if (d.Impresiones.empty()) d.Impresiones.push_back({d.SID, d.Fecha, {}});
    d.Impresiones.back().marcas.push_back({r.PRUEBA, EsMuestra(n, r.MUESTRA), r.STATUS});
  }
}

// The entry is added even if no status changes, so a reprint still gets its access row. It goes
// first so that the marks join this print and not the previous one.
void AnotaImpresion(DatosInforme& d) {
  d.Impresiones.push_back({d.SID, d.Fecha, {}});
  ActualizaImpreso(d);
}

namespace {

// Writes the access row of each print before its marks, and empties the list only when all went
// through.
void Registra(TNucleus& n, const std::string& usuario, std::vector<DatosInforme::Impresion>& impresiones) {
  for (const DatosInforme::Impresion& i : impresiones) {
    LOPD2(n, usuario, i.sid, i.fecha);
    const std::string donde =
        " where SID=:SID and FECHA=:FECHA and PRUEBA=:PRUEBA and MUESTRA=:MUESTRA and BAJA=" + n.T3000;
    for (const DatosInforme::Marca& m : i.marcas) {
      const Parametros claves{Param("SID", i.sid), Param("FECHA", i.fecha), Param("PRUEBA", m.prueba),
                              Param("MUESTRA", m.muestra)};
      Parametros p = claves;
      p.push_back(Param("STATUS", std::string(1, m.status)));
      // Version "3" keeps who and when in AVALOR beside the status; otherwise they go to BVALOR in
      // a second update, built from the keys alone because it has no :STATUS.
      if (n.version == "3") {
        p.push_back(Param("QUIEN", usuario));
        p.push_back(Ahora(n, "CUANDO"));
        n.EjecutaQuery("update AVALOR set STATUS=:STATUS, BQINF=:QUIEN, BFHINF=:CUANDO" + n.MOD + donde, false, p);
      } else {
        n.EjecutaQuery("update AVALOR set STATUS=:STATUS" + n.MOD + donde, false, p);
        Parametros q = claves;
        q.push_back(Param("QUIEN", usuario));
        q.push_back(Ahora(n, "CUANDO"));
        n.EjecutaQuery("update BVALOR set QINF=:QUIEN, FHINF=:CUANDO" + donde, false, q);
      }
    }
  }
  impresiones.clear();
}

}  // namespace

void RegistraImpresiones(DatosInforme& d) { Registra(d.Nucleo, d.Usuario, d.Impresiones); }

}  // namespace producer

// A report without prints is not taken, so Vacio stays true. The clear after the move leaves the
// caller's list surely empty, ready for the next report.
void TImpresionesPendientes::Anota(const std::string& usuario, std::vector<DatosInforme::Impresion>& impresiones) {
  if (impresiones.empty()) return;
  reportes_.push_back({usuario, std::move(impresiones)});
  impresiones.clear();
}

// Each report is recorded under its own user, as one batch may hold several.
void TImpresionesPendientes::Registra(TNucleus& nucleo) {
  for (Reporte& r : reportes_) producer::Registra(nucleo, r.usuario, r.impresiones);
  reportes_.clear();
}
