// The data module's bindings of the requests answered before the ordinary
// road (web/direct/): the report verification code, the field lookup, the
// stored request PDF, the portal, report-link and patient-login actions, and
// the checks that confine a patient session to its patient.
#include "foundation/Tipos.h"
#include "web/DMVeredadu.h"
#include "web/direct/Enlaces.h"
#include "web/direct/Pacientes.h"
#include "web/direct/Verificacion.h"
#include "web/portal/Confirmacion.h"
#include "web/portal/Correo.h"

std::string TrataDemos(const std::string& text) { return "DEMO2=" + Tipos::PoneComas(text); }

// This check and the two below pass the same Sesion_.Usuario to directas, so their answers hold
// only once the session user has been filled.
bool TDMVEREDADU::SesionDePaciente() const { return directas::SesionDePaciente(Sesion_.Usuario); }

void TDMVEREDADU::CompruebaPaciente(const std::string& pid) const {
  directas::CompruebaPaciente(Sesion_.Usuario, pid);
}

std::string TDMVEREDADU::CondicionAcceso() const { return directas::CondicionAcceso(Sesion_.Usuario); }

// An empty respuesta is what counts as failure here and gives the page wrong.htm. Otherwise
// respuesta becomes the answer, and informe decides whether the report of v.sid and v.fecha is
// made too.
void TDMVEREDADU::CodigoVerificacion() {
  const directas::TVerificacion v = directas::CodigoVerificacion(*Nucleus, Peticion_.Campos);
  if (v.respuesta.empty()) {
    ProducePlantilla("wrong.htm");
    return;
  }
  Respuesta_.HTMLRespuesta = v.respuesta;
  // Cleared before HazInforme runs, so that no file name set earlier in the request stays beside
  // this answer.
  Respuesta_.FicheroEnvio.clear();
  if (v.informe) {
    HazInforme(v.sid, v.fecha, "", 'x');
    // Comes after HazInforme, so a report that throws never gets this far.
    Nucleus->InsertLopd2("", "W");
  }
}

void TDMVEREDADU::BusquedaCampos() {
  std::string motivo;
  if (CompruebaUSR("", Peticion_.Campos.Values("IP"), motivo)) {
    // Set before the lookup runs; on a refusal this method leaves the flag as it was.
    Sesion_.SesionAceptada = true;
    Respuesta_.HTMLRespuesta = TrataRTabla();
  } else {
    // The refusal goes straight out as the page, without a template, so it is escaped here.
    Respuesta_.HTMLRespuesta = Tipos::TrataHTML(directas::AccesoNoValido(Sesion_.Usuario, motivo));
  }
}

void TDMVEREDADU::PeticionGuardada() {
  const directas::TEnvio envio = directas::PeticionGuardada(
      *Nucleus, Ajustes_, Peticion_.Campos,
      [this](const std::string& tag, const TStringList& p) { return PageProducerHTMLTag(tag, p); });
  // The file wins: pagina is used only when fichero is empty.
  if (envio.fichero.empty()) Respuesta_.HTMLRespuesta = envio.pagina;
  else Respuesta_.FicheroEnvio = envio.fichero;
}

bool TDMVEREDADU::EnvioEmail(const std::string& descripcion) { return portal::EnvioEmail(Ajustes_, descripcion); }

std::string TDMVEREDADU::HazConfirmaDNI(const std::string& dni, const std::string& confirma) {
  return portal::HazConfirmaDNI(Ajustes_, *Nucleus, dni, confirma);
}

// Returns true when the action was one of these and has been answered. The plantilla "*" stays for
// actions that put their whole page in HTMLRespuesta, such as ACCESOWEB; report links and patient
// logins replace it with the template they return.
bool TDMVEREDADU::CaminoDirecto(const std::string& accion, std::string& plantilla) {
  plantilla = "*";
  const TStringList& campos = Peticion_.Campos;
  // The report links: the module's session check and report, and what the
  // link made into the answer.
  const directas::TPasosEnlace enlace{
      [this, &campos](std::string& motivo) { return CompruebaUSR("", campos.Values("IP"), motivo); },
      [this](std::int64_t sid, int fecha) {
        // Held until the lambda ends, so the busy hold covers the whole report and is dropped even
        // when it throws.
        const TOcupado ocupado(*this);
        HazInforme(sid, fecha, "", 'x');
        return !Respuesta_.HTMLPropio.empty();
      }};
  // Takes the report as a function, not as a result, so that HTMLRespuesta is cleared before the
  // report starts to fill the answer.
  auto abre = [this](const std::function<directas::TEnlace()>& informe) {
    Respuesta_.HTMLRespuesta.clear();
    const directas::TEnlace e = informe();
    if (!e.error.empty()) Respuesta_.TextoError = e.error;
    // Parts are copied only when the link gives them, which keeps what HazInforme already left in
    // Respuesta_. The file has its own flag, so conFichero with an empty name clears FicheroEnvio,
    // while an empty error or htmlPropio changes nothing.
    if (e.conFichero) Respuesta_.FicheroEnvio = e.fichero;
    if (!e.htmlPropio.empty()) Respuesta_.HTMLPropio = e.htmlPropio;
    return e.plantilla;
  };
  // The patient logins: the module's session file, list and report.
  const directas::TPasosPaciente paciente{
      [this] { return GrabaUso(); },
      [this] {
        const TOcupado ocupado(*this);
        PreparaListado();
      },
      [this](std::int64_t sid, int fecha, const std::string& otras, bool ingles) {
        const TOcupado ocupado(*this);
        if (ingles) NewHazInforme(sid, fecha, otras, 'x');
        else HazInforme(sid, fecha, otras, 'x');
        return !Respuesta_.HTMLPropio.empty();
      }};
  if (accion == "REGISTROWEB") {
    // HazRegistro takes no address argument, so the request's IP is stored before the call.
    Peticion_.IPCliente = campos.Values("IP");
    Respuesta_.HTMLRespuesta = HazRegistro(Sesion_.Usuario.Codigo, Sesion_.Usuario.Clave, campos.Values("EMAIL"),
                                           campos.Values("CODE"), campos.Values("PUBLI"));
  } else if (accion == "WEBNUEVACLAVE") {
    Peticion_.IPCliente = campos.Values("IP");
    Respuesta_.HTMLRespuesta = HazNuevaClave(Sesion_.Usuario.Codigo, Sesion_.Usuario.Clave, campos.Values("EMAIL"));
  } else if (accion == "INFORMEKEPLA") {
    plantilla = abre([&] { return directas::InformeKepla(*Nucleus, Ajustes_, campos, Sesion_, enlace); });
  } else if (accion == "INFORMEWEB1") {
    plantilla = abre([&] { return directas::InformeWeb1(*Nucleus, Ajustes_, campos, Sesion_, enlace); });
  } else if (accion == "INFORMEWEB") {
    plantilla = abre([&] { return directas::InformeWeb(*Nucleus, campos, Sesion_, enlace); });
  } else if (accion == "ACCESOWEB") {
    Peticion_.IPCliente = campos.Values("IP");
    Respuesta_.HTMLRespuesta = HazEntradaWEB(Sesion_.Usuario.Codigo, Sesion_.Usuario.Clave);
  } else if (accion == "CONFIRMADNI") {
    Respuesta_.HTMLRespuesta = HazConfirmaDNI(campos.Values("DNI"), campos.Values("CONFIRMA"));
  } else if (accion == "PACIENTE") {
    // The login answers with the patient's analysis list.
    Peticion_.Accion = "LISTA";
    Peticion_.IPCliente = campos.Values("IP");
    // Built from IPCliente, so the address has to be assigned first.
    TIntentosPaciente intentos(Ajustes_, Peticion_.IPCliente);
    plantilla =
        directas::LoginPaciente(*Nucleus, campos, Sesion_, Listado_, PlantillaDe("LISTA"), intentos, paciente);
  } else if (accion == "UNO" || accion == "INGLES") {
    Peticion_.IPCliente = campos.Values("IP");
    TIntentosPaciente intentos(Ajustes_, Peticion_.IPCliente);
    // Both actions share this road; the flag is true for INGLES and false for UNO.
    plantilla = directas::InformeUno(*Nucleus, campos, Sesion_.Usuario, accion == "INGLES", intentos, paciente);
  } else {
    // Reached with the request and the answer untouched; only plantilla has changed, to "*".
    return false;
  }
  return true;
}
