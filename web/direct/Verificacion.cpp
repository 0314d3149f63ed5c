/*
 * Answers requests that bring their own proof. CodigoVerificacion takes the date and SID out of a
 * genuine K and reads the stored answer for them; PeticionGuardada recomputes the digest of a
 * link, with FechaDeC1 supplying its date text, before it reads the PDF. A failed check gives an
 * empty result or the not-found page, not an exception.
 */
#include "web/direct/Verificacion.h"

#include <algorithm>
#include <cctype>

#include "foundation/DocumentoGuardado.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "foundation/codes/Tokens.h"
#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"
#include "platform/cgi/PageProducer.h"
#include "platform/crypto/Digest.h"
#include "web/WMVeredAdu.h"

namespace directas {

namespace {

std::string SinComillas(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '"'), s.end());
  return s;
}

}  // namespace

TVerificacion CodigoVerificacion(TNucleus& n, const TStringList& campos) {
  TVerificacion v;
  const std::string genuino = RETORNASIDFECHACHECK(SinComillas(campos.Values("K")));
  std::string fecha, sid;
  if (!genuino.empty()) {
    // The genuine text holds the date first and the SID second, parted by "-".
    fecha = Rutinas::Extrae(genuino, 1, '-');
    sid = Rutinas::Extrae(genuino, 2, '-');
    const std::string sql = "SELECT Respuesta FROM CheckInfo WHERE sid=:SID AND fecha=:FECHA AND guid=:GUID";
    RegLOG().Registra(sql);
    v.respuesta = n.Leetexto(sql, {Param("SID", StrToInt64Def(sid, 0)), Param("FECHA", StrToInt64Def(fecha, 0)),
                                   Param("GUID", campos.Values("ID"))});
  }
  if (v.respuesta.empty()) return v;
  // Without a carriage return find gives npos, and the whole answer is taken as the first line.
  const std::string primera = UpperCase(v.respuesta.substr(0, v.respuesta.find('\r')));
  RegLOG().Registra(primera + "-");
  v.informe = primera == "INFORME";
  v.sid = StrToInt64Def(sid, 0);
  v.fecha = StrToIntDef(fecha, 0);
  return v;
}

std::string FechaDeC1(const std::string& c1) {
  // Fifteen hexadecimal digits are 60 bits, so the sum below cannot overflow its 64.
  if (c1.empty() || c1.size() > 15) return {};
  unsigned long long n = 0;
  for (char c : c1) {
    const int d = std::isdigit(static_cast<unsigned char>(c))      ? c - '0'
                  : (c >= 'a' && c <= 'f')                          ? c - 'a' + 10
                  : (c >= 'A' && c <= 'F')                          ? c - 'A' + 10
                                                                    : -1;
    if (d < 0) return {};
    n = n * 16 + static_cast<unsigned>(d);
  }
  std::string d = std::to_string(n);
  if (d.size() > 14) return {};
  // The number has lost its leading zeros, so they are put back before cutting: "1F" is 31, padded
  // to "00000000000031", and gives "00/00/0000 00:00:31". The calendar is not checked.
  d.insert(0, 14 - d.size(), '0');
  return d.substr(0, 2) + "/" + d.substr(2, 2) + "/" + d.substr(4, 4) + " " + d.substr(8, 2) + ":" +
         d.substr(10, 2) + ":" + d.substr(12, 2);
}

TEnvio PeticionGuardada(TNucleus& n, const TAjustes& ajustes, const TStringList& campos,
                        const TTagHandler& etiqueta) {
  const std::string id = campos.Values("PETICION");
  const std::string cuando = FechaDeC1(campos.Values("C1"));
  // The link's check first: only a well-formed request reaches the database.
  const bool valido = EsNombreSimple(id) && !cuando.empty() &&
                      UpperCase(campos.Values("C2")) == MD5Hex(id + campos.Values("USR") + cuando);
  // A failed check and a missing PDF both leave this empty and so share one page. The id must be a
  // simple name because it also names the file written below.
  const std::string pdf =
      valido ? n.LeeBinario("SELECT pdf FROM pdfcinsert WHERE id=:ID", {Param("ID", id)}) : std::string();
  TEnvio envio;
  if (pdf.empty()) {
    RegLOG().Registra("No existe el pdf de la peticion " + id);
    const std::string pagina = Tipos::StringFromFile(files::FindIgnoreCase(ajustes.DirPrograma, "PdfNoexiste.html"));
    envio.pagina = ProduceContent(pagina, etiqueta);
    return envio;
  }
  envio.fichero = ajustes.DirPDF + id + ".pdf";
  files::WriteAtomic(envio.fichero, PasaPDF64(pdf), files::kPrivado);
  return envio;
}

}  // namespace directas
