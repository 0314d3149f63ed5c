// Requests answered before the ordinary road: the report verification code,
// the field lookup, the stored request PDF, and the portal, report-link and
// patient-login actions.
#include <algorithm>
#include <cctype>
#include <random>

#include "foundation/Base64.h"
#include "foundation/Claves.h"
#include "foundation/DocumentoGuardado.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "foundation/Tokens.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/base/Files.h"
#include "platform/text/Format.h"
#include "platform/cgi/PageProducer.h"
#include "platform/base/SysUtils.h"
#include "web/DMVeredadu.h"
#include "web/Fila.h"
#include "web/WMVeredAdu.h"
#include "web/portal/Confirmacion.h"
#include "web/portal/Correo.h"

namespace {

std::string SinComillas(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '"'), s.end());
  return s;
}

// The date-time of a stored request token: the hexadecimal C1 read as the
// digits DDMMYYYYhhnnss, written "dd/mm/yyyy hh:nn:ss"; "" when not a number.
std::string FechaDeC1(const std::string& c1) {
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
  d.insert(0, 14 - d.size(), '0');
  return d.substr(0, 2) + "/" + d.substr(2, 2) + "/" + d.substr(4, 4) + " " + d.substr(8, 2) + ":" +
         d.substr(10, 2) + ":" + d.substr(12, 2);
}

long long NumeroAlAzar() {
  std::random_device rd;
  return std::uniform_int_distribution<long long>(0, 999999999)(rd);
}

// A file name for a token in Base64: its "/" and "+" would name folders or
// read oddly in a link.
std::string NombreDeBase64(std::string s) {
  for (char& c : s) {
    if (c == '/') c = '_';
    else if (c == '+') c = '-';
  }
  return s;
}

}  // namespace

void TDMVEREDADU::CodigoVerificacion() {
  const std::string genuino = RETORNASIDFECHACHECK(SinComillas(Peticion_.Campos.Values("K")));
  std::string respuesta;
  std::string fecha, sid;
  if (!genuino.empty()) {
    fecha = Rutinas::Extrae(genuino, 1, '-');
    sid = Rutinas::Extrae(genuino, 2, '-');
    const std::string sql =
        "SELECT Respuesta FROM CheckInfo WHERE sid=:SID AND fecha=:FECHA AND guid=:GUID";
    RegLOG().Registra(sql);
    respuesta = Nucleus->Leetexto(sql, {Param("SID", StrToInt64Def(sid, 0)),
                                        Param("FECHA", StrToInt64Def(fecha, 0)),
                                        Param("GUID", Peticion_.Campos.Values("ID"))});
  }
  if (respuesta.empty()) {
    ProducePlantilla("wrong.htm");
    return;
  }
  Respuesta_.HTMLRespuesta = respuesta;
  Respuesta_.FicheroEnvio.clear();
  const std::string primera = UpperCase(respuesta.substr(0, respuesta.find('\r')));
  RegLOG().Registra(primera + "-");
  if (primera == "INFORME") {
    HazInforme(StrToInt64Def(sid, 0), StrToIntDef(fecha, 0), "", 'x');
    Nucleus->InsertLopd2("", "W");
  }
}

void TDMVEREDADU::BusquedaCampos() {
  std::string motivo;
  if (CompruebaUSR("", Peticion_.Campos.Values("IP"), motivo)) {
    Sesion_.SesionAceptada = true;
    Respuesta_.HTMLRespuesta = TrataRTabla();
  } else {
    Respuesta_.HTMLRespuesta =
        Tipos::TrataHTML("Acceso no válido: ("_w + Sesion_.Usuario.Codigo + ")   " + motivo);
  }
}

void TDMVEREDADU::PeticionGuardada() {
  const std::string id = Peticion_.Campos.Values("PETICION");
  const std::string cuando = FechaDeC1(Peticion_.Campos.Values("C1"));
  // The link's check first: only a well-formed request reaches the database.
  const bool valido = EsNombreSimple(id) && !cuando.empty() &&
                      UpperCase(Peticion_.Campos.Values("C2")) == MD5(id + Peticion_.Campos.Values("USR") + cuando);
  const std::string pdf =
      valido ? Nucleus->LeeBinario("SELECT pdf FROM pdfcinsert WHERE id=:ID", {Param("ID", id)})
             : std::string();
  if (pdf.empty()) {
    RegLOG().Registra("No existe el pdf de la peticion " + id);
    const std::string pagina = Tipos::StringFromFile(files::FindIgnoreCase(Ajustes_.DirPrograma, "PdfNoexiste.html"));
    Respuesta_.HTMLRespuesta = ProduceContent(pagina, [this](const std::string& tag, const TStringList& p) {
      return PageProducerHTMLTag(tag, p);
    });
    return;
  }
  const std::string fichero = Ajustes_.DirPDF + id + ".pdf";
  files::WriteAtomic(fichero, PasaPDF64(pdf), files::kPrivado);
  Respuesta_.FicheroEnvio = fichero;
}

bool TDMVEREDADU::EnvioEmail(const std::string& descripcion) { return portal::EnvioEmail(Ajustes_, descripcion); }

std::string TDMVEREDADU::HazConfirmaDNI(const std::string& dni, const std::string& confirma) {
  return portal::HazConfirmaDNI(Ajustes_, *Nucleus, dni, confirma);
}

bool TDMVEREDADU::CaminoDirecto(const std::string& accion, std::string& plantilla) {
  plantilla = "*";
  if (accion == "REGISTROWEB") {
    Peticion_.IPCliente = Peticion_.Campos.Values("IP");
    Respuesta_.HTMLRespuesta = HazRegistro(Sesion_.Usuario.Codigo, Sesion_.Usuario.Clave, Peticion_.Campos.Values("EMAIL"),
                                Peticion_.Campos.Values("CODE"), Peticion_.Campos.Values("PUBLI"));
  } else if (accion == "WEBNUEVACLAVE") {
    Peticion_.IPCliente = Peticion_.Campos.Values("IP");
    Respuesta_.HTMLRespuesta = HazNuevaClave(Sesion_.Usuario.Codigo, Sesion_.Usuario.Clave, Peticion_.Campos.Values("EMAIL"));
  } else if (accion == "INFORMEKEPLA") {
    plantilla = InformeKepla();
  } else if (accion == "INFORMEWEB1") {
    plantilla = InformeWeb1();
  } else if (accion == "INFORMEWEB") {
    plantilla = InformeWeb();
  } else if (accion == "ACCESOWEB") {
    Peticion_.IPCliente = Peticion_.Campos.Values("IP");
    Respuesta_.HTMLRespuesta = HazEntradaWEB(Sesion_.Usuario.Codigo, Sesion_.Usuario.Clave);
  } else if (accion == "CONFIRMADNI") {
    Respuesta_.HTMLRespuesta = HazConfirmaDNI(Peticion_.Campos.Values("DNI"), Peticion_.Campos.Values("CONFIRMA"));
  } else if (accion == "PACIENTE") {
    plantilla = LoginPaciente();
  } else if (accion == "UNO") {
    plantilla = InformeUno(false);
  } else if (accion == "INGLES") {
    plantilla = InformeUno(true);
  } else {
    return false;
  }
  return true;
}

// The report links of the portal lists open under the portal session they carry.
bool TDMVEREDADU::AbreEnlace(std::string& motivo) {
  Respuesta_.HTMLRespuesta.clear();
  Sesion_.Usuario.VerInformes = true;
  Sesion_.Usuario.Valida = true;
  Sesion_.Usuario.SesionID = Peticion_.Campos.Values("SESSION");
  if (!CompruebaUSR("", Peticion_.Campos.Values("IP"), motivo)) return false;
  Sesion_.SesionAceptada = true;
  Sesion_.Usuario.ConLogo = true;
  return true;
}

std::string TDMVEREDADU::RechazoEnlace(const std::string& motivo) {
  Respuesta_.TextoError = "Acceso no válido: ("_w + Sesion_.Usuario.Codigo + ")   " + motivo;
  return "index.htm";
}

bool TDMVEREDADU::DecodificaKode(std::string& sid, std::string& fecha) const {
  const std::string digitos = esconde::DesCifra(Claves().kode, Peticion_.Campos.Values("KODE"));
  sid.clear();
  fecha.clear();
  if (digitos.size() <= 8) return false;
  sid = digitos.substr(0, digitos.size() - 8);
  fecha = digitos.substr(digitos.size() - 8);
  return true;
}

std::string TDMVEREDADU::InformeKepla() {
  std::string motivo;
  if (!AbreEnlace(motivo)) return RechazoEnlace(motivo);
  RegLOG().Registra("Centro: " + Peticion_.Campos.Values("CENTRO"));
  std::string sid, fecha;
  DecodificaKode(sid, fecha);
  std::string html;
  const std::string pdf = InformeRemoto(Peticion_.Campos.Values("CENTRO"), sid, fecha, html);
  if (pdf.empty()) {
    // No report went out: nothing is recorded as seen.
    Respuesta_.FicheroEnvio.clear();
    if (html.empty()) return "*";
    Respuesta_.HTMLPropio = html;
    return "-";
  }
  const std::string fichero = Ajustes_.DirPDF + Sesion_.Usuario.Codigo + IntToStr(NumeroAlAzar()) + ".pdf";
  files::WriteAtomic(fichero, pdf, files::kPrivado);
  Respuesta_.FicheroEnvio = fichero;
  registraintento(Sesion_.Usuario.Codigo, "Visualiza informe", sid, fecha);
  return "*";
}

std::string TDMVEREDADU::InformeWeb1() {
  std::string motivo;
  if (!AbreEnlace(motivo)) return RechazoEnlace(motivo);
  const std::string kode = Peticion_.Campos.Values("KODE");
  std::string dni, pdf;
  try {
    TFila fila(*Nucleus, "SELECT dni, pdf FROM pdfcinsert WHERE id=:ID", {Param("ID", kode)});
    dni = fila.Texto("dni");
    pdf = fila.Texto("pdf");
  } catch (const std::exception& e) {
    RegLOG().Registra(e.what());
    dni.clear();
  }
  if (dni.empty() || dni != Sesion_.Usuario.Codigo) return RechazoEnlace(motivo);
  pdf = PasaPDF64(pdf);
  const std::string fichero = Ajustes_.DirPDF + NombreDeBase64(Base64(kode)) + ".pdf";
  files::WriteAtomic(fichero, pdf, files::kPrivado);
  Respuesta_.FicheroEnvio = fichero;
  registraintento(Sesion_.Usuario.Codigo, "Visualiza informe", "", "");
  return "*";
}

std::string TDMVEREDADU::InformeWeb() {
  std::string motivo;
  if (!AbreEnlace(motivo)) return RechazoEnlace(motivo);
  RegLOG().Registra("es con logo");
  std::string sid, fecha;
  DecodificaKode(sid, fecha);
  std::string pid;
  try {
    pid = Nucleus->LeeDato(
        "SELECT PID FROM ADATOS WHERE SID=:SID AND FECHA=:FECHA AND BAJA=" + Nucleus->T3000,
        {Param("SID", StrToInt64Def(sid, -1)), Param("FECHA", StrToInt64Def(fecha, -1))});
  } catch (const std::exception& e) {
    RegLOG().Registra(e.what());
    pid.clear();
  }
  if (pid.empty() || pid != Sesion_.Usuario.Codigo) return RechazoEnlace(motivo);
  {
    const TOcupado ocupado(*this);
    HazInforme(StrToInt64Def(sid, 0), StrToIntDef(fecha, 0), "", 'x');
  }
  registraintento(Sesion_.Usuario.Codigo, "Visualiza informe", sid, fecha);
  return Respuesta_.HTMLPropio.empty() ? "*" : "-";
}
