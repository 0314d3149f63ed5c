// The request dispatcher: preparation, housekeeping of generated files, the
// start page and the ordinary road (session check and template page).
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "platform/cgi/PageProducer.h"
#include "platform/base/SysUtils.h"
#include "web/DMVeredadu.h"
#include "web/tags/Etiquetas.h"
#include "web/Mantenimiento.h"

void TDMVEREDADU::Preparacion() {
  Respuesta_.Detalle = true;
  Respuesta_.HTMLRespuesta.clear();
  Respuesta_.FicheroEnvio.clear();
  Respuesta_.TextoError.clear();
  Respuesta_.TextoAviso.clear();
  Sesion_.Usuario.Limpia();
  Listado_.ListaRemota = false;
  Sesion_.SesionAceptada = false;
  Peticion_.Accion = Peticion_.Campos.Values("ACCION");
  Sesion_.Usuario.SesionID = Peticion_.Campos.Values("SESIONID");
  const std::string pid = Peticion_.Campos.Values("CENTRO") + Peticion_.Campos.Values("PID");
  Peticion_.Campos.SetValue("PID", pid);
  RegLOG().Registra("Version: " + (Nucleus ? Nucleus->version : std::string()));
  RegLOG().Registra("Procesa Accion: " + Peticion_.Accion + "\r\n" + CamposParaLog(Peticion_.Campos));
  if (Nucleus) PruebaConexion(*Nucleus);
  ConvierteClavesAntiguas();
}

void TDMVEREDADU::Procesa(TStringList campos) {
  Peticion_.Campos = std::move(campos);
  // A database that went away during the request (a restart, a session
  // ended by the server) answers as one out of reach, not as the action's
  // own failure.
  try {
    ProcesaPeticion();
  } catch (const EServicioNoDisponible&) {
    throw;
  } catch (const std::exception& e) {
    if (!BasePerdida(Nucleus.get(), e)) throw;
    RegLOG().Registra(std::string("Base perdida: ") + e.what());
    throw EServicioNoDisponible();
  }
}

void TDMVEREDADU::ProcesaPeticion() {
  Preparacion();
  // The verification code and the field lookup answer at once, without
  // housekeeping; their database errors reach the web action.
  if (!Peticion_.Campos.Values("K").empty()) {
    CodigoVerificacion();
    return;
  }
  if (Peticion_.Accion == "RTABLA") {
    BusquedaCampos();
    return;
  }
  Limpieza(Ajustes_);
  if (Peticion_.Accion.empty() && !Peticion_.Campos.Values("PETICION").empty()) {
    PeticionGuardada();
    return;
  }
  try {
    std::string plantilla = "index.htm";
    if (!Peticion_.Accion.empty()) {
      Sesion_.Usuario.Codigo = UpperCase(Peticion_.Campos.Values("USR"));
      Sesion_.Usuario.Clave = Peticion_.Campos.Values("PWD");
      if (Sesion_.Usuario.Clave.empty()) Sesion_.Usuario.Clave = Peticion_.Campos.Values("PASS");
      if (!CaminoDirecto(UpperCase(Peticion_.Accion), plantilla)) plantilla = CaminoOrdinario();
    }
    ProducePlantilla(plantilla);
  } catch (const std::exception& e) {
    if (BasePerdida(Nucleus.get(), e)) throw;
    PaginaDeError(e);
  }
}

void TDMVEREDADU::ProducePlantilla(const std::string& plantilla) {
  RegLOG().Registra("Plantilla:" + plantilla);
  if (plantilla == "*") return;
  const std::string documento =
      plantilla == "-" ? Respuesta_.HTMLPropio
                       : Tipos::StringFromFile(files::FindIgnoreCase(Ajustes_.DirPlantillas, plantilla));
  Respuesta_.HTMLRespuesta = ProduceContent(documento, [this](const std::string& tag, const TStringList& p) {
    return PageProducerHTMLTag(tag, p);
  });
  Respuesta_.HTMLRespuesta = StringReplace(Respuesta_.HTMLRespuesta, "[ANT]", Respuesta_.EnlaceAnterior, 0);
  Respuesta_.HTMLRespuesta = StringReplace(Respuesta_.HTMLRespuesta, "[SIG]", Respuesta_.EnlaceSiguiente, 0);
  RegLOG().Registra("Plantilla2:" + plantilla);
}

void TDMVEREDADU::PaginaDeError(const std::exception& e) {
  RegLOG().Registra(SesionParaLog(Sesion_.Usuario.SesionID, Sesion_.Usuario.Codigo) + " - " + e.what());
  Respuesta_.TextoError = TextoParaPagina(e);
  Respuesta_.FicheroEnvio.clear();
  // The page leads back to the menu only inside an accepted session.
  if (!Sesion_.SesionAceptada) Sesion_.Usuario.SesionID.clear();
  ProducePlantilla(Respuesta_.Detalle ? "error.htm" : "error1.htm");
}
