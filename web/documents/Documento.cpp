// A document stored with an analysis (action PDF): the report right, the
// analysis loaded, the access check of the session user, then the document's
// bytes (Base64 or raw) sent as a file of its own.
#include "foundation/DocumentoGuardado.h"
#include "foundation/Fechas.h"
#include "foundation/Log.h"
#include "platform/text/Cp1252.h"
#include "platform/crypto/Digest.h"
#include "platform/base/Files.h"
#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"
#include "web/DMVeredadu.h"
#include "web/Fila.h"
#include "web/lists/Listas.h"

void TDMVEREDADU::HazPDF(std::int64_t sid, int fecha, const std::string& prueba) {
  Respuesta_.NombreDescarga = IntToStr(sid) + "-" + IntToStr(fecha) + ".pdf";
  if (!Sesion_.Usuario.VerInformes) {
    Respuesta_.Detalle = false;
    throw EMensajeWeb("Acceso denegado a los informes");
  }
  // A name that no other request can be given at the same time.
  const std::string salida = Ajustes_.DirPDF + "D" + RandomHex(16) + ".pdf";
  CargaUSR();
  if (!Sesion_.Usuario.VerInformes) {
    Respuesta_.Detalle = false;
    throw EMensajeWeb("Acceso denegado a los informes");
  }
  TNucleus& n = *Nucleus;
  if (sid <= 0 || fecha <= 0 || !n.CargaAnalisis(IntToStr(sid), IntToStr(fecha)))
    throw EMensajeWeb(Format("Análisis <%d> - <%s> no encontrado"_w, static_cast<long long>(sid),
                             FechaToStr(fecha)));
  RegLOG().Registra("Analisis " + IntToStr(sid) + " - " + IntToStr(fecha));

  std::string where = "SID=:SID AND FECHA=:FECHA AND BAJA=" + n.T3000;
  if (!Trim(n.condicion).empty()) where += " AND (" + n.condicion + ")";
  where += " AND (" + listas::CondicionListas(CondicionAcceso()) + ")";
  if (!Sesion_.Usuario.Valida) where += " AND " + n.global + "<>'A'";
  {
    TFila fila(n, "SELECT SID FROM ADATOS WHERE " + where, {Param("SID", sid), Param("FECHA", fecha)});
    if (!fila.Existe()) throw EMensajeWeb("Acceso denegado al análisis"_w);
  }
  RegLOG().Registra("doc: " + n.Seldocumento);
  std::string datos;
  {
    std::string sql = "SELECT DATOS FROM DOCUMENTOS WHERE SID=:SID AND FECHA=:FECHA";
    if (!Trim(n.Seldocumento).empty()) sql += " AND (" + n.Seldocumento + ")";
    sql += " AND PRUEBA=:PRUEBA AND BAJA=" + n.T3000;
    TFila fila(n, sql, {Param("SID", sid), Param("FECHA", fecha), Param("PRUEBA", prueba)});
    if (fila.Existe()) datos = fila.Texto("DATOS");
  }
  datos = PasaPDF64(datos);  // Base64 text after "B64", else the bytes themselves
  if (datos.empty()) throw EMensajeWeb("No existe documento");
  try {
    files::WriteAtomic(salida, datos, files::kPrivado);
  } catch (const std::exception& e) {
    RegLOG().Registra(e.what());
    throw EMensajeWeb(Format("¡No pudimos grabar %s!"_w, files::ExtractFileName(salida)));
  }
  Respuesta_.FicheroEnvio = salida;
}
