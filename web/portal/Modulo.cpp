// The data module's methods of the patient portal and of the patient-facing
// login attempts: each hands the module's state to the portal's functions
// and keeps what they return.
#include "foundation/Log.h"
#include "platform/text/Cp1252.h"
#include "web/DMVeredadu.h"
#include "web/session/Fichero.h"
#include "web/portal/Accesos.h"
#include "web/portal/Correo.h"
#include "web/portal/IntentosPaciente.h"
#include "web/portal/Entrada.h"
#include "web/portal/Registro.h"

// The attempt counter is made anew for each call, because it remembers the marks of one attempt
// only and counts them on this request's address.
std::string TDMVEREDADU::HazRegistro(const std::string& dni, const std::string& clave, const std::string& email,
                                     const std::string& code, const std::string& publi) {
  TIntentosPaciente intentos(Ajustes_, Peticion_.IP);
  return portal::HazRegistro(*Nucleus, Ajustes_, intentos, dni, clave, email, code, publi);
}

std::string TDMVEREDADU::HazNuevaClave(const std::string& dni, const std::string& clave, const std::string& email) {
  TIntentosPaciente intentos(Ajustes_, Peticion_.IP);
  portal::TNuevaClave r = portal::HazNuevaClave(*Nucleus, Ajustes_, intentos, dni, clave, email);
  // The new password is stored only when EjecutaTrasLaRespuesta runs, so its outcome cannot change
  // the page returned here. The task owns `pendiente` by move, since r ends with this call, but it
  // holds `this` as a bare pointer: the module must outlive both lists.
  if (r.pendiente)
    Respuesta_.TrasLaRespuesta.push_back([this, pendiente = std::move(*r.pendiente)] {
      std::string correo = portal::GuardaNuevaClave(*Nucleus, Ajustes_, pendiente);
      // An empty text means there is nothing to mail. The sending is queued while the first list
      // runs, so EjecutaDesprendido has to come after it.
      if (!correo.empty())
        Respuesta_.Desprendido.push_back([this, correo = std::move(correo)] { portal::EnvioEmail(Ajustes_, correo); });
    });
  return std::move(r.pagina);
}

// One `intentos` serves the whole login: PaginaLista can take back only what this same object
// counted. The session's id is read after AbrePortal has been given Sesion_.
std::string TDMVEREDADU::HazEntradaWEB(const std::string& dni, const std::string& clave) {
  TIntentosPaciente intentos(Ajustes_, Peticion_.IP);
  portal::TEntradaWEB entrada = portal::HazEntradaWEB(*Nucleus, Ajustes_, intentos, dni, clave);
  if (!entrada.cuenta) return std::move(entrada.pagina);
  // The attempt stays counted when the session cannot be opened, and the
  // page is that of a wrong password.
  if (!sesion::AbrePortal(Ajustes_, Peticion_, Sesion_, dni, entrada.cuenta->nombre))
    return portal::PaginaClaveIncorrecta(Ajustes_, dni);
  return portal::PaginaLista(*Nucleus, Ajustes_, intentos, *entrada.cuenta, Sesion_.Usuario.SesionID);
}

namespace {

// The list is swapped out before the loop, so a task may append to it without upsetting the
// iteration; what it adds waits for the next call. A std::exception is logged per task and the
// following tasks still run.
void Ejecuta(std::vector<std::function<void()>>& lista) {
  std::vector<std::function<void()>> tareas;
  tareas.swap(lista);
  for (const auto& t : tareas) {
    try {
      t();
    } catch (const std::exception& e) {
      RegLOG().Registra(std::string("Error tras la respuesta: ") + e.what());
    }
  }
}

}  // namespace

void TDMVEREDADU::EjecutaTrasLaRespuesta() { Ejecuta(Respuesta_.TrasLaRespuesta); }

void TDMVEREDADU::EjecutaDesprendido() { Ejecuta(Respuesta_.Desprendido); }

void TDMVEREDADU::registraintentoerrorneo(const std::string& dni, const std::string& evento) {
  portal::registraintentoerrorneo(*Nucleus, dni, evento);
}

void TDMVEREDADU::registraintento(const std::string& dni, const std::string& evento, const std::string& sid,
                                  const std::string& fecha) {
  portal::registraintento(*Nucleus, dni, evento, sid, fecha);
}

char TDMVEREDADU::CalculaEstado2(std::int64_t sid, int fecha) { return portal::CalculaEstado2(*Nucleus, sid, fecha); }
