// The data module's checks that confine a patient session to its patient,
// the rights of a session's action, and the portal's mail and identity
// confirmation with this request's state.
#include "web/DMVeredadu.h"
#include "web/direct/Pacientes.h"
#include "web/dispatch/Entradas.h"
#include "web/portal/Confirmacion.h"
#include "web/portal/Correo.h"

bool TDMVEREDADU::SesionDePaciente() const { return directas::SesionDePaciente(Sesion_.Usuario); }

void TDMVEREDADU::CompruebaPaciente(const std::string& pid) const {
  directas::CompruebaPaciente(Sesion_.Usuario, pid);
}

std::string TDMVEREDADU::CondicionAcceso() const { return directas::CondicionAcceso(Sesion_.Usuario); }

bool TDMVEREDADU::PuedeAccion(const std::string& accion) const {
  const entradas::TEntrada* fila = entradas::DeAccion(accion);
  return fila && fila->puede && fila->puede(Sesion_.Usuario, SesionDePaciente());
}

bool TDMVEREDADU::EnvioEmail(const std::string& descripcion) { return portal::EnvioEmail(Ajustes_, descripcion); }

std::string TDMVEREDADU::HazConfirmaDNI(const std::string& dni, const std::string& confirma) {
  return portal::HazConfirmaDNI(Ajustes_, *Nucleus, dni, confirma);
}
