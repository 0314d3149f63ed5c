#include "web/WMVeredAdu.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "foundation/codes/Claves.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/base/Files.h"
#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"
#include "platform/text/StringList.h"
#include "web/DMVeredadu.h"

int SetEnvVarValue(const std::string& name, const std::string& value) {
  RegLOG().Registra(name);
  if (name.empty() || name.find('=') != std::string::npos) return EINVAL;
  return setenv(name.c_str(), value.c_str(), 1) == 0 ? 0 : errno;
}

EstadoEntorno TUA() {
  const std::string path = files::BesideProgram("Env.txt");
  TStringList env;
  try {
    env.LoadFromFile(path);
  } catch (const std::exception& e) {
    // Missing, the site runs on what the environment and the built-in
    // values give; there but unreadable, nothing it holds can be trusted
    // to be absent.
    struct stat st;
    if (stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
      RegLOG().Registra("Sin Env.txt");
      return EstadoEntorno::Ausente;
    }
    RegLOG().Registra(std::string("Env.txt no se puede leer: ") + e.what());
    return EstadoEntorno::Ilegible;
  }
  for (std::size_t i = 0; i < env.Count(); ++i) {
    const std::string name = env.Names(i);
    const std::string value = env.Values(name);
    if (!value.empty()) SetEnvVarValue(name, value);
  }
  return EstadoEntorno::Leido;
}

void RegistraClavesIncorporadas() {
  for (const std::string& nombre : ClavesSinDar())
    RegLOG().Registra("Clave " + nombre + " no dada: se usa la incorporada");
}

bool EsNombreSimple(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
  return true;
}

namespace {

// A download name inside the quotes of its header: no quote, backslash or
// control character.
std::string NombreEnCabecera(const std::string& nombre) {
  std::string r = UnaLinea(nombre);
  std::erase_if(r, [](char c) { return c == '"' || c == '\\'; });
  return r;
}

// The answer while the database (or the site's own set-up) is out of reach: a
// short page that says so, with the status that tells browsers and monitors
// to try again later. What went wrong is in the log only.
void ServicioNoDisponible(TWebResponse& response) {
  response = TWebResponse();
  response.StatusCode = 503;
  response.ContentType = "text/html; charset=windows-1252";
  response.Content =
      "<!DOCTYPE html>\r\n<html lang=\"es\"><head><meta charset=\"windows-1252\">"
      "<title>Servicio no disponible</title></head><body><h1>Servicio no disponible</h1>"
      "<p>"_w + "El servicio no está disponible en este momento. Inténtelo de nuevo más tarde."_w +
      "</p></body></html>\r\n";
}

// The site's error page for an exception that reached the web action; without
// it (the page itself failed), a plain page with the same text.
std::string RespuestaDeError(TDMVEREDADU& dm, const std::exception& e) {
  try {
    dm.PaginaDeError(e);
    if (!dm.Respuesta().HTMLRespuesta.empty()) return dm.Respuesta().HTMLRespuesta;
  } catch (const std::exception& otro) {
    RegLOG().Registra(std::string("Devuelve error ") + otro.what());
  }
  return PaginaSencilla("Error", Tipos::TrataHTML(TextoParaPagina(e)));
}

// The black-box tests run the program at a fixed time: YRWEB_NOW
// ("yyyy-mm-dd hh:nn:ss") holds it, and it is honoured only when the process
// was started with the tests' own switch YRWEB_RELOJ_DE_PRUEBAS=1 as well. A
// site runs on the system clock: a YRWEB_NOW left in its environment alone
// changes nothing, and Env.txt, read after this, gives neither. Where the
// fixed clock is in force every start says so in the log.
void RelojDePruebas() {
  const char* fijo = std::getenv("YRWEB_NOW");
  if (!fijo || !*fijo) return;
  const char* interruptor = std::getenv("YRWEB_RELOJ_DE_PRUEBAS");
  TDateTime t;
  if (!interruptor || std::string(interruptor) != "1") {
    RegLOG().Registra("YRWEB_NOW sin YRWEB_RELOJ_DE_PRUEBAS: se usa el reloj del sistema");
  } else if (!TryIsoToDateTime(fijo, t)) {
    RegLOG().Registra("YRWEB_NOW no es una fecha y hora: se usa el reloj del sistema");
  } else {
    SetClock([t] { return t; });
    RegLOG().Registra("Reloj fijo de pruebas (YRWEB_NOW): " + FormatDateTime("yyyy-mm-dd hh:nn:ss", t) +
                      ", no el del sistema");
  }
}

}  // namespace

TWMVeredAdu::TWMVeredAdu() = default;
TWMVeredAdu::~TWMVeredAdu() = default;

void TWMVeredAdu::TrabajoAplazado() {
  if (Aplazado) Aplazado->EjecutaTrasLaRespuesta();
}

bool TWMVeredAdu::HayTrabajoDesprendido() const { return Aplazado && !Aplazado->Respuesta().Desprendido.empty(); }

void TWMVeredAdu::TrabajoDesprendido() {
  if (Aplazado) Aplazado->EjecutaDesprendido();
}

void TWMVeredAdu::WebModuleCreate() {
  RelojDePruebas();
  TFormatSettings& fs = FormatSettings();
  fs.DateSeparator = '/';
  fs.ShortDateFormat = "dd/mm/yyyy";
  EntornoIlegible = TUA() == EstadoEntorno::Ilegible;
  // The installation's keys may come from Env.txt.
  RecargaClaves();
  RegistraClavesIncorporadas();
  RegLOG().Registra("Entramos en YR-WEB env");
}

void TWMVeredAdu::WebModule1WebActionItem1Action(const TWebRequest& request,
                                                 TWebResponse& response) {
  if (EntornoIlegible) {
    RegLOG().Registra("Devuelve error Env.txt no se puede leer");
    ServicioNoDisponible(response);
    return;
  }
  std::unique_ptr<TDMVEREDADU> dm;
  try {
    dm = std::make_unique<TDMVEREDADU>();
    dm->Inicializa(true);
  } catch (const std::exception& e) {
    // Without its folders, settings or database the program can answer nothing.
    RegLOG().Registra(std::string("Devuelve error ") + e.what());
    ServicioNoDisponible(response);
    return;
  }
  try {
    TStringList campos;
    try {
      if (request.Method == "GET") {
        RegLOG().Registra("get");
        request.QueryFields(campos);
      } else if (request.Method == "POST") {
        RegLOG().Registra("post");
        request.ContentFields(campos);
      }
      campos.SetValue("IP", request.RemoteAddr);
    } catch (const std::exception& e) {
      RegLOG().Registra(std::string("Campos no legibles: ") + e.what());
      campos.Clear();
    }
    RegLOG().Registra("Antes listcampos");
    const std::string accion = campos.Values("ACCION");
    RegLOG().Registra("Antes Procesar " + accion);
    const std::string pedido = accion == "ft" ? campos.Values("FILE") : std::string();
    if (accion.empty() && !campos.Values("XORDER").empty()) {
      response.Content = TrataXCode(campos.Values("XORDER"));
      response.ContentType.clear();
      return;
    }
    if (accion == "@") return;
    dm->Procesa(std::move(campos));
    RegLOG().Registra("Despues Procesar");
    response.StatusCode = 200;
    const TRespuesta& respuesta = dm->Respuesta();
    std::string fichero = respuesta.FicheroEnvio;
    if (fichero.empty() && !pedido.empty() && dm->SesionAceptada()) {
      // Only a file that this session's own list wrote.
      if (!EsNombreSimple(pedido) || !dm->EsFicheroDeLaSesion(pedido)) {
        RegLOG().Registra("Fichero de otra sesión"_w);
        throw EMensajeWeb("El fichero pedido no existe o ya no está disponible."_w);
      }
      fichero = dm->Ajustes().DirPDF + pedido;
    }
    if (!fichero.empty()) {
      RegLOG().Registra(fichero + ":" + accion);
      if (!files::FileExists(fichero)) {
        // The path stays in the log; the page says it in the user's words.
        RegLOG().Registra("No existe " + fichero);
        throw EMensajeWeb("El fichero pedido no existe o ya no está disponible."_w);
      }
      const std::string descarga =
          respuesta.NombreDescarga.empty() ? files::ExtractFileName(fichero) : respuesta.NombreDescarga;
      RegLOG().Registra("nom : " + fichero + " - " + descarga);
      if (fichero.size() > 4 && SameText(fichero.substr(fichero.size() - 4), ".csv")) {
        // A list for the spreadsheet, saved rather than shown.
        response.ContentDisposition = "attachment; filename=\"analisis.csv\"";
        response.ContentType = "text/csv; charset=windows-1252";
      } else {
        response.ContentDisposition = "filename=\"" + NombreEnCabecera(descarga) + "\"";
        response.ContentType = "application/pdf";
      }
      response.ContentFile = fichero;
      RegLOG().Registra("Borra " + fichero);
      response.BorraFichero = true;
    } else if (!respuesta.HTMLRespuesta.empty()) {
      response.ContentType = respuesta.TipoRespuesta.empty() ? "text/html" : respuesta.TipoRespuesta;
      response.Content = respuesta.HTMLRespuesta;
      RegLOG().Registra("Devuelve HTML ");
    }
  } catch (const EServicioNoDisponible& e) {
    RegLOG().Registra(std::string("Devuelve error ") + e.what());
    ServicioNoDisponible(response);
  } catch (const std::exception& e) {
    RegLOG().Registra(std::string("Devuelve error ") + e.what());
    response = TWebResponse();
    response.StatusCode = 200;
    response.ContentType = "text/html";
    response.Content = RespuestaDeError(*dm, e);
  }
  if (!dm->Respuesta().TrasLaRespuesta.empty()) Aplazado = std::move(dm);
}
