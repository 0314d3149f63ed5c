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
#include "web/Fila.h"
#include "web/documents/Documentos.h"
#include "web/documents/Informes.h"
#include "web/lists/Listas.h"

namespace documentos {

std::string HazPDF(TNucleus& n, const TUSRWEB& usuario, const TAjustes& ajustes, const std::string& condicion,
                   std::int64_t sid, int fecha, const std::string& prueba) {
  ExigeVerInformes(usuario);
  // A name that no other request can be given at the same time.
  const std::string salida = ajustes.DirPDF + "D" + RandomHex(16) + ".pdf";
  if (sid <= 0 || fecha <= 0 || !n.CargaAnalisis(IntToStr(sid), IntToStr(fecha)))
    throw EMensajeWeb(Format("Análisis <%d> - <%s> no encontrado"_w, static_cast<long long>(sid),
                             FechaToStr(fecha)));
  RegLOG().Registra("Analisis " + IntToStr(sid) + " - " + IntToStr(fecha));

  std::string where = "SID=:SID AND FECHA=:FECHA AND BAJA=" + n.T3000;
  if (!Trim(n.condicion).empty()) where += " AND (" + n.condicion + ")";
  where += " AND (" + listas::CondicionListas(condicion) + ")";
  if (!usuario.Valida) where += " AND " + n.global + "<>'A'";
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
  return salida;
}

}  // namespace documentos
