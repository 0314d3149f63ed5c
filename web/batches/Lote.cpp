// The day batch (action INFORMEC): every report of one day of the session
// user's analyses, or of the group's dispatch rows, merged into one PDF file.
#include <chrono>
#include <thread>
#include <vector>

#include "foundation/Log.h"
#include "platform/text/Cp1252.h"
#include "platform/crypto/Digest.h"
#include "platform/base/Files.h"
#include "platform/text/Format.h"
#include "platform/pdf/PdfToolkit.h"
#include "platform/base/SysUtils.h"
#include "reports/producer/PdfInforme.h"
#include "web/Fila.h"
#include "web/lists/Listas.h"
#include "web/batches/Lotes.h"
#include "web/documents/Informes.h"

namespace {

// The reports of one batch at most: with the pause after each and the
// making of each, a larger batch would outlast the web server's patience.
constexpr int kMaxLote = 100;
constexpr int kPausaMs = 500;

// The piece files of one batch, deleted on every way out.
struct Piezas {
  std::vector<std::string> ficheros;
  ~Piezas() {
    for (const std::string& f : ficheros) files::DeleteFile(f);
  }
};

}  // namespace

std::string lotes::GrupoDe(const TUSRWEB& u) {
  if (u.Tipo == TipoUsuario::Grupo) return u.Codigo;
  return u.Grupo == "LDAP" ? std::string() : u.Grupo;
}

std::string lotes::NombreLote(const TUSRWEB& usuario, int fecha, char estado) {
  return usuario.Codigo + IntToStr(fecha) + std::string(1, estado) + ".pdf";
}

lotes::TLote lotes::HazLote(TNucleus& n, const TUSRWEB& usuario, const TAjustes& ajustes, const std::string& condicion,
                            int fecha, char estado, const std::function<bool(std::int64_t sid, int fecha)>& pendiente) {
  documentos::ExigeVerInformes(usuario);
  // Names of this request alone: parallel batches never share a file.
  const std::string base = ajustes.DirPDF + "L" + RandomHex(16);
  const std::string lote = base + ".pdf";

  // Every kind passes the session user's access condition, so that an
  // analysis locked or moved out of the group since the dispatch rows were
  // made is not reported.
  std::string acceso = " AND A.BAJA=" + n.T3000;
  if (!Trim(n.condicion).empty()) acceso += " AND (" + n.condicion + ")";
  acceso += " AND (" + listas::CondicionListas(condicion) + ")";
  std::string sql;
  Parametros p;
  if (estado == 'A') {
    sql = "SELECT A.SID, A.FECHA, A." + n.global + " AS ESTADOLOTE FROM ADATOS A WHERE A.FECHA=:FECHA AND A.PID>'-'" +
          acceso;
    if (!usuario.Valida) sql += " AND A." + n.global + "<>'A'";
    p.push_back(Param("FECHA", fecha));
  } else {
    sql = "SELECT E.SID, E.FECHA FROM ENVIOSWEB E, ADATOS A WHERE E.CENTRO=:CENTRO AND A.SID=E.SID AND "
          "A.FECHA=E.FECHA" + acceso;
    p.push_back(Param("CENTRO", GrupoDe(usuario)));
    if (estado == 'C') sql += " AND E.COMPLETO=1 AND E.ENVIADO<>1";
    else if (estado == 'R') sql += " AND E.ENVIADO=1";
    if (fecha > 0) {
      sql += " AND E.FECHA=:FECHA";
      p.push_back(Param("FECHA", fecha));
    }
  }
  sql += " ORDER BY 2, 1";
  RegLOG().Registra(sql);

  struct Fila { std::int64_t sid; int fecha; std::string estado; };
  std::vector<Fila> filas;
  {
    TFila f(n, sql, p);
    for (; f.Existe(); f.Siguiente())
      filas.push_back({f.Numero("SID"), static_cast<int>(f.Numero("FECHA")), f.Texto("ESTADOLOTE")});
  }
  // The analyses taken: kind A only those reported or without a pending
  // result; the cap counts these reports, not the rows read.
  std::vector<const Fila*> tomadas;
  for (const Fila& f : filas) {
    if (estado == 'A' && f.estado != "H" && pendiente(f.sid, f.fecha)) continue;
    if (static_cast<int>(tomadas.size()) == kMaxLote)
      throw EMensajeWeb(Format("El lote tiene más de %d análisis: pida los informes de un día o de un estado."_w,
                               static_cast<long long>(kMaxLote)));
    tomadas.push_back(&f);
  }

  // The prints of the pieces are recorded only once the batch is made: a
  // batch that does not go out leaves every analysis as it was.
  TImpresionesPendientes impresiones;
  // The reports are stamped one by one (each keeps its own QR code and page
  // numbers) and the batch is signed once, when it is merged.
  TFirmaPendiente firma;
  Piezas piezas;
  std::vector<std::int64_t> fallidos;
  int numero = 0;
  for (const Fila* f : tomadas) {
    const std::string pieza = base + "-" + IntToStr(++numero) + ".pdf";
    std::string resultado;
    try {
      PdfInformeGlobal(n, f->sid, f->fecha, 'N', usuario.ConLogo, "", pieza, usuario.Completos,
                       usuario.IdLOPD, usuario.ImprimePDF, "", "", "", resultado, &impresiones, &firma);
    } catch (const std::exception& e) {
      RegLOG().Registra("Lote: informe " + IntToStr(f->sid) + " - " + IntToStr(f->fecha) + ": " + e.what());
      resultado.clear();
    }
    if (resultado == "*" && files::FileExists(pieza)) piezas.ficheros.push_back(pieza);
    else fallidos.push_back(f->sid);
    std::this_thread::sleep_for(std::chrono::milliseconds(kPausaMs));
  }
  // A batch that lacks a report must not go out as if it were whole.
  if (!fallidos.empty()) {
    std::string lista;
    for (std::int64_t s : fallidos) lista += (lista.empty() ? "" : ", ") + IntToStr(s);
    throw EMensajeWeb("No se pudo preparar el informe de los análisis "_w + lista +
                      "; el lote no se ha enviado."_w);
  }
  if (piezas.ficheros.empty()) return {{}, "Ningún análisis encontrado"_w};
  TPdfToolkit pdf;
  pdf.SetPageSize("A4");
  const int destino = pdf.LoadFromFile(piezas.ficheros[0], "");
  for (std::size_t i = 1; i < piezas.ficheros.size(); ++i) {
    const int id = pdf.LoadFromFile(piezas.ficheros[i], "");
    pdf.SelectDocument(destino);
    pdf.MergeDocument(id);
  }
  pdf.SelectDocument(destino);
  pdf.CompressContent();
  pdf.SaveToFile(lote);
  {
    Piezas hecho{{lote}};  // not sent when its prints cannot be recorded
    firma.Firma(lote);
    impresiones.Registra(n);
    hecho.ficheros.clear();
  }
  return {lote, {}};
}
