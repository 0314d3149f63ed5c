// Report delivery: the session user's right to reports and to the analysis
// are checked before anything is written; the report producer writes the
// PDF file, which the web action then sends under the download name.
#include <random>

#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"
#include "reports/producer/PdfInforme.h"
#include "web/DMVeredadu.h"

namespace {

// The output file of one report request: the analysis in hexadecimal, the
// time and a random part, so that two requests never share a file.
std::string FicheroInforme(const std::string& dir, std::int64_t sid, int fecha) {
  std::string hex = PasaBinario(IntToStr(sid) + "-" + IntToStr(fecha));
  hex = StringReplace(hex, "\r\n", "", rfReplaceAll);
  std::random_device rd;
  return dir + hex + FormatDateTime("yyyymmddhhnnss", Now()) + Format("_%.8x", static_cast<unsigned>(rd())) + ".pdf";
}

// The report of the analysis into `fichero`, for the session user: the
// answer is that file, or the page that the producer answered instead.
void ProduceInforme(TNucleus& n, const TUSRWEB& Usuario, TRespuesta& respuesta, std::int64_t sid, int fecha,
                    char modo, const std::string& idioma, const std::string& fichero, const std::string& otras) {
  std::string resultado;
  try {
    PdfInformeGlobal(n, sid, fecha, modo, Usuario.ConLogo, idioma, fichero, Usuario.Completos, Usuario.IdLOPD,
                     Usuario.ImprimePDF, "", "", otras, resultado);
  } catch (const EAvisoInforme& e) {
    throw EMensajeWeb(e.what());
  }
  respuesta.HTMLPropio = resultado;
  if (resultado == "*")
    respuesta.FicheroEnvio = fichero;
  else
    respuesta.FicheroEnvio.clear();
}

}  // namespace

// Steps shared by both reports: download name, rights, output file, profile,
// the group of directory users and the access check. Returns the output file.
std::string TDMVEREDADU::PreparaInforme(std::int64_t sid, int fecha) {
  Respuesta_.NombreDescarga = IntToStr(sid) + "-" + IntToStr(fecha) + ".pdf";
  Respuesta_.HTMLPropio = "*";
  if (!Sesion_.Usuario.VerInformes) {
    Respuesta_.Detalle = false;
    throw EMensajeWeb("Acceso denegado a los informes");
  }
  const std::string fichero = FicheroInforme(Ajustes_.DirPDF, sid, fecha);
  CargaUSR();
  TNucleus& n = *Nucleus;
  if (Sesion_.Usuario.Completos.empty()) Sesion_.Usuario.Completos = n.TIPOINFORME;
  if (Sesion_.Usuario.Grupo.empty() || Sesion_.Usuario.Grupo == "LDAP") {
    try {
      Sesion_.Usuario.Grupo = n.LeeDato("select centro from Centros where desde<=:SID and hasta>=:SID2",
                                {Param("SID", sid), Param("SID2", sid)});
    } catch (const std::exception& e) {
      RegLOG().Registra(std::string("No existe centros! ") + e.what());
      Sesion_.Usuario.ConLogo = true;
    }
  }
  std::string sql = "select SID, FECHA from ADATOS where SID=:SID\r\nAND FECHA=:FECHA";
  const std::string condicion = CondicionAcceso();
  if (!Trim(condicion).empty()) sql += "\r\nAND (" + condicion + ")";
  if (!Sesion_.Usuario.Valida) sql += "\r\nAND " + n.global + "<>'A'";
  sql += "\r\nAND BAJA=" + n.T3000;
  sql = n.LimitaFilas(sql, 1);
  RegLOG().Registra(sql);
  if (n.LeeDato(sql, {Param("SID", sid), Param("FECHA", fecha)}).empty())
    throw EMensajeWeb("Acceso denegado al análisis"_w);
  return fichero;
}

void TDMVEREDADU::HazInforme(std::int64_t sid, int fecha, const std::string& otras, char modo) {
  const std::string fichero = PreparaInforme(sid, fecha);
  std::string idioma;
  if (modo == 'I' || modo == 'F') {
    idioma = modo == 'I' ? "INGLES" : "FRANCES";
    modo = ' ';
  }
  ProduceInforme(*Nucleus, Sesion_.Usuario, Respuesta_, sid, fecha, modo, idioma, fichero, otras);
}

void TDMVEREDADU::NewHazInforme(std::int64_t sid, int fecha, const std::string&, char modo) {
  const std::string fichero = PreparaInforme(sid, fecha);
  RegLOG().Registra("Aqui 0");
  ProduceInforme(*Nucleus, Sesion_.Usuario, Respuesta_, sid, fecha, modo, "INGLES", fichero, "");
  RegLOG().Registra("Aqui");
}

bool TDMVEREDADU::EsperaLibre() {
  // One request per process: the flag is always free here.
  Ocupado = true;
  return true;
}
