// Handlers of subsystems that this build does not provide yet: reports, the
// remote analysis list, the patient portal, the field lookups and the remote
// report service. Each raises the notice naming what the user asked for; a
// page row shows it on its page (or on the page the user came from, where the
// row's own page would tell of work that was not done), a row that makes the
// whole answer on the error page. Never an empty or wrong page.
#include <utility>

#include "foundation/Log.h"
#include "platform/Cp1252.h"
#include "web/DMVeredadu.h"

ENoDisponible::ENoDisponible(const std::string& que, std::string pagina)
    : EMensajeWeb("Función no disponible en esta instalación: "_w + que), Pagina(std::move(pagina)) {}

namespace {
[[noreturn]] void NoDisponible(const std::string& que, const std::string& pagina = {}) {
  RegLOG().Registra("No disponible: " + que);
  throw ENoDisponible(que, pagina);
}
// The request pages: where the user stays when a request road is missing.
constexpr const char* kPeticiones = "PETICIONL.HTM";
}  // namespace

bool TDMVEREDADU::EsperaLibre() {
  // One request per process: the flag is always free here.
  Ocupado = true;
  return true;
}

std::string TDMVEREDADU::HazRegistro(const std::string&, const std::string&, const std::string&,
                                     const std::string&, const std::string&) {
  NoDisponible("registro del portal");
}
std::string TDMVEREDADU::HazNuevaClave(const std::string&, const std::string&, const std::string&) {
  NoDisponible("nueva clave del portal");
}
std::string TDMVEREDADU::HazEntradaWEB(const std::string&, const std::string&) {
  NoDisponible("entrada del portal");
}
std::string TDMVEREDADU::HazConfirmaDNI(const std::string&, const std::string&) {
  NoDisponible("confirmación del portal"_w);
}
void TDMVEREDADU::registraintento(const std::string&, const std::string&, const std::string&,
                                  const std::string&) {
  NoDisponible("registro de visitas del portal");
}
std::string TDMVEREDADU::InformeRemoto(const std::string&, const std::string&, const std::string&,
                                       std::string&) {
  NoDisponible("servicio remoto de informes");
}
void TDMVEREDADU::PreparaListado2() { NoDisponible("lista del servicio remoto"); }
bool TDMVEREDADU::CargaPaciente(int) { NoDisponible("búsqueda de pacientes"_w, kPeticiones); }
void TDMVEREDADU::CargaCita(const std::string& id, int) {
  NoDisponible(Trim(id).empty() ? "nueva solicitud" : "ver la solicitud", kPeticiones);
}
void TDMVEREDADU::HazHojaCita() { NoDisponible("grabar la solicitud", kPeticiones); }
