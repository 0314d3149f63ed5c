// The request dispatcher: preparation, housekeeping of generated files, the
// start page and the ordinary road (session check and template page).
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "platform/text/Format.h"
#include "platform/cgi/PageProducer.h"
#include "platform/base/SysUtils.h"
#include "web/DMVeredadu.h"
#include "web/Etiquetas.h"

namespace {

// The request's fields as the log shows them: secret fields by name only,
// each value cut to a bounded length with its full length noted, and the
// whole list bounded, so that a huge request cannot fill the log folder.
constexpr std::size_t kMaxValorLog = 200;
constexpr std::size_t kMaxCamposLog = 16 * 1024;

std::string CamposParaLog(const TStringList& campos) {
  std::string r;
  for (std::size_t i = 0; i < campos.Count(); ++i) {
    if (r.size() > kMaxCamposLog) {
      r += Format("(%d campos más)"_w, static_cast<long long>(campos.Count() - i));
      break;
    }
    const std::string& linea = campos[i];
    const std::string name = campos.Names(i);
    if (EsCampoSecreto(name)) r += name + "=";
    else if (linea.size() <= kMaxValorLog) r += linea;
    else
      r += linea.substr(0, kMaxValorLog) +
           Format("... (%d bytes)", static_cast<long long>(linea.size() - name.size() - 1));
    r += "\r\n";
  }
  return r;
}

}  // namespace

EServicioNoDisponible::EServicioNoDisponible()
    : Exception("El servicio no está disponible en este momento"_w) {}

bool EsCampoSecreto(const std::string& name) {
  // Passwords under any name a form gives them (PWD2, PASSWORD, CLAVENUEVA).
  for (const char* prefijo : {"PWD", "PASS", "CLAVE"})
    if (StartsText(prefijo, name)) return true;
  static const char* const kSecretos[] = {"XCLAVE1", "XCLAVE2", "SESIONID", "SESSION", "K", "KODE", "CONFIRMA", "CODE"};
  for (const char* s : kSecretos)
    if (SameText(name, s)) return true;
  return false;
}

void TDMVEREDADU::Preparacion() {
  Detalle = true;
  HTMLRespuesta.clear();
  FicheroEnvio.clear();
  TextoError.clear();
  TextoAviso.clear();
  Usuario.Limpia();
  ListaRemota = false;
  SesionAceptada = false;
  Accion = Campos.Values("ACCION");
  Usuario.SesionID = Campos.Values("SESIONID");
  const std::string pid = Campos.Values("CENTRO") + Campos.Values("PID");
  Campos.SetValue("PID", pid);
  RegLOG().Registra("Version: " + (Nucleus ? Nucleus->version : std::string()));
  RegLOG().Registra("Procesa Accion: " + Accion + "\r\n" + CamposParaLog(Campos));
  PruebaConexion();
  ConvierteClavesAntiguas();
}

// A connection that went away since the last statement is opened again.
void TDMVEREDADU::PruebaConexion() {
  if (!Nucleus) return;
  try {
    Nucleus->Consulta->SetSQL("select * from accesos");
    Nucleus->Consulta->Open();
    Nucleus->Consulta->Close();
  } catch (const std::exception& e) {
    RegLOG().Registra(e.what());
    try {
      Nucleus->Conexion->Close();
      RegLOG().Registra("intenta abrir base");
      Leeclaves("nucleus.ini");
      Nucleus->Conexion->Open(AjustesProceso.UsuarioBase, AjustesProceso.ClaveBase);
      RegLOG().Registra("abierta");
    } catch (const std::exception& e2) {
      RegLOG().Registra(e2.what());
      throw EServicioNoDisponible();
    }
  }
}

void TDMVEREDADU::Limpieza() {
  Tipos::BorraFicherosT(DirPDF + "*.pdf", 3);
  Tipos::BorraFicherosT(DirPDF + "*.csv", 3);
  Tipos::BorraFicherosT(DirTemporal + "*", 6);
  Tipos::BorraFicherosT(DirSesiones + "*.AUTH", 720);
}

void TDMVEREDADU::Procesa() {
  // A database that went away during the request (a restart, a session
  // ended by the server) answers as one out of reach, not as the action's
  // own failure.
  try {
    ProcesaPeticion();
  } catch (const EServicioNoDisponible&) {
    throw;
  } catch (const std::exception& e) {
    if (!BasePerdida(e)) throw;
    RegLOG().Registra(std::string("Base perdida: ") + e.what());
    throw EServicioNoDisponible();
  }
}

bool TDMVEREDADU::BasePerdida(const std::exception& e) const {
  if (const auto* d = dynamic_cast<const odbc::EDatabaseError*>(&e); d != nullptr && d->ConexionPerdida()) return true;
  return Nucleus && Nucleus->Conexion && Nucleus->Conexion->Perdida();
}

void TDMVEREDADU::ProcesaPeticion() {
  Preparacion();
  // The verification code and the field lookup answer at once, without
  // housekeeping; their database errors reach the web action.
  if (!Campos.Values("K").empty()) {
    CodigoVerificacion();
    return;
  }
  if (Accion == "RTABLA") {
    BusquedaCampos();
    return;
  }
  Limpieza();
  if (Accion.empty() && !Campos.Values("PETICION").empty()) {
    PeticionGuardada();
    return;
  }
  try {
    std::string plantilla = "index.htm";
    if (!Accion.empty()) {
      Usuario.Codigo = UpperCase(Campos.Values("USR"));
      Usuario.Clave = Campos.Values("PWD");
      if (Usuario.Clave.empty()) Usuario.Clave = Campos.Values("PASS");
      if (!CaminoDirecto(UpperCase(Accion), plantilla)) plantilla = CaminoOrdinario();
    }
    ProducePlantilla(plantilla);
  } catch (const std::exception& e) {
    if (BasePerdida(e)) throw;
    PaginaDeError(e);
  }
}

void TDMVEREDADU::ProducePlantilla(const std::string& plantilla) {
  RegLOG().Registra("Plantilla:" + plantilla);
  if (plantilla == "*") return;
  const std::string documento =
      plantilla == "-" ? HTMLPropio
                       : Tipos::StringFromFile(files::FindIgnoreCase(DirPlantillas, plantilla));
  HTMLRespuesta = ProduceContent(documento, [this](const std::string& tag, const TStringList& p) {
    return PageProducerHTMLTag(tag, p);
  });
  HTMLRespuesta = StringReplace(HTMLRespuesta, "[ANT]", EnlaceAnterior, 0);
  HTMLRespuesta = StringReplace(HTMLRespuesta, "[SIG]", EnlaceSiguiente, 0);
  RegLOG().Registra("Plantilla2:" + plantilla);
}

std::string TextoParaPagina(const std::exception& e) {
  if (dynamic_cast<const EMensajeWeb*>(&e)) return e.what();
  return "No se ha podido completar la operación. "_w +
         "Inténtelo de nuevo más tarde; si el problema continúa, avise al laboratorio."_w;
}

void TDMVEREDADU::PaginaDeError(const std::exception& e) {
  RegLOG().Registra(SesionParaLog(Usuario.SesionID) + " - " + e.what());
  TextoError = TextoParaPagina(e);
  FicheroEnvio.clear();
  // The page leads back to the menu only inside an accepted session.
  if (!SesionAceptada) Usuario.SesionID.clear();
  ProducePlantilla(Detalle ? "error.htm" : "error1.htm");
}
