// Report delivery: the session user's right to reports and to the analysis
// are checked before anything is written; the report producer writes the
// PDF file, which the web action then sends under the download name.
#include "web/documents/Informes.h"

#include <random>

#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"
#include "reports/producer/PdfInforme.h"

namespace documentos {

EInformesDenegados::EInformesDenegados() : EMensajeSinDetalle("Acceso denegado a los informes") {}

void ExigeVerInformes(const TUSRWEB& usuario) {
  if (!usuario.VerInformes) throw EInformesDenegados();
}

std::string NombreDescarga(std::int64_t sid, int fecha) { return IntToStr(sid) + "-" + IntToStr(fecha) + ".pdf"; }

std::string FicheroInforme(const std::string& dir, std::int64_t sid, int fecha) {
  std::string hex = PasaBinario(IntToStr(sid) + "-" + IntToStr(fecha));
  // Any line breaks in the encoded text are taken out, since the result becomes part of a file
  // name.
  hex = StringReplace(hex, "\r\n", "", rfReplaceAll);
  std::random_device rd;
  // `dir` is put in front as it stands, so it must already end in a separator. The time goes only
  // to the second; the random number tells apart two requests for one analysis within it. It is
  // padded to eight hexadecimal digits, so 31 gives "_0000001f".
  return dir + hex + FormatDateTime("yyyymmddhhnnss", Now()) + Format("_%.8x", static_cast<unsigned>(rd())) + ".pdf";
}

// Works on its own copy of the profile: the caller's user changes only if the caller stores the
// result, as PreparaInforme does before the access check.
TUSRWEB PerfilDeInforme(TNucleus& n, TUSRWEB usuario, std::int64_t sid) {
  if (usuario.Completos.empty()) usuario.Completos = n.TIPOINFORME;
  // A group other than "LDAP" is kept, and the centres are not read at all.
  if (usuario.Grupo.empty() || usuario.Grupo == "LDAP") {
    try {
      // Both ends of the range count: a centre from 500 to 900 holds analyses 500 and 900. The
      // same number is bound under two names, one for each end.
      usuario.Grupo = n.LeeDato("select centro from Centros where desde<=:SID and hasta>=:SID2",
                                {Param("SID", sid), Param("SID2", sid)});
    } catch (const std::exception& e) {
      RegLOG().Registra(std::string("No existe centros! ") + e.what());
      // Any failure of the query ends here, not just a missing table; the group then stays as it
      // was and the report is still made.
      usuario.ConLogo = true;
    }
  }
  return usuario;
}

void CompruebaAccesoInforme(TNucleus& n, const TUSRWEB& usuario, const std::string& condicion, std::int64_t sid,
                            int fecha) {
  std::string sql = "select SID, FECHA from ADATOS where SID=:SID\r\nAND FECHA=:FECHA";
  // The condition is SQL text, not a bound value. Its parentheses keep an OR inside it from
  // undoing the tests on SID and FECHA.
  if (!Trim(condicion).empty()) sql += "\r\nAND (" + condicion + ")";
  if (!usuario.Valida) sql += "\r\nAND " + n.global + "<>'A'";
  sql += "\r\nAND BAJA=" + n.T3000;
  sql = n.LimitaFilas(sql, 1);
  RegLOG().Registra(sql);
  // Only the presence of a row matters, so an analysis that does not exist and one the user may
  // not see get the same refusal.
  if (n.LeeDato(sql, {Param("SID", sid), Param("FECHA", fecha)}).empty())
    throw EMensajeWeb("Acceso denegado al análisis"_w);
}

namespace {

// The report of the analysis into `fichero`, for the session user: the
// answer is that file, or the page that the producer answered instead.
TInforme ProduceInforme(TNucleus& n, const TUSRWEB& usuario, std::int64_t sid, int fecha, char modo,
                        const std::string& idioma, const std::string& fichero, const std::string& otras) {
  TInforme r;
  try {
    PdfInformeGlobal(n, sid, fecha, modo, usuario.ConLogo, idioma, fichero, usuario.Completos, usuario.IdLOPD,
                     usuario.ImprimePDF, "", "", otras, r.html);
  } catch (const EAvisoInforme& e) {
    // The producer's notice becomes a page message with its text kept; other exceptions pass
    // through to the caller.
    throw EMensajeWeb(e.what());
  }
  // With any other answer `fichero` stays empty, which makes DeInforme send the page instead of a
  // file.
  if (r.html == "*") r.fichero = fichero;
  return r;
}

}  // namespace

// Checks no rights itself: PreparaInforme must have run first, as it does in the module's action.
TInforme HazInforme(TNucleus& n, const TUSRWEB& usuario, std::int64_t sid, int fecha, const std::string& otras,
                    char modo, const std::string& fichero) {
  std::string idioma;
  if (modo == 'I' || modo == 'F') {
    idioma = modo == 'I' ? "INGLES" : "FRANCES";
    modo = ' ';
  }
  return ProduceInforme(n, usuario, sid, fecha, modo, idioma, fichero, otras);
}

TInforme NewHazInforme(TNucleus& n, const TUSRWEB& usuario, std::int64_t sid, int fecha, char modo,
                       const std::string& fichero) {
  RegLOG().Registra("Aqui 0");
  // Unlike in HazInforme, the mode reaches the producer untouched and the language does not depend
  // on it.
  TInforme r = ProduceInforme(n, usuario, sid, fecha, modo, "INGLES", fichero, "");
  RegLOG().Registra("Aqui");
  return r;
}

}  // namespace documentos
