// The module's request pages (web/requests/Solicitudes.h) and field lookup
// (web/fields/RTabla.h) with this request's state.
#include "platform/cgi/PageProducer.h"
#include "platform/text/Cp1252.h"
#include "platform/base/SysUtils.h"
#include "web/DMVeredadu.h"
#include "web/fields/RTabla.h"
#include "web/requests/Solicitudes.h"
#include "web/session/Fichero.h"

namespace {
// The requested tests of an analysis as the module shows them.
solicitudes::TTexto PruebasDe(TModuloPagina& dm) {
  return [&dm](const std::string& pruebas) { return dm.HazPruebas(pruebas); };
}

// A result's error text or notice into the answer; an empty one leaves it.
void AnotaTexto(std::string& texto, std::string valor) {
  if (!valor.empty()) texto = std::move(valor);
}
}  // namespace

std::string TDMVEREDADU::ListaCitas() {
  return solicitudes::ListaCitas(*Nucleus, Sesion_.Usuario, Ajustes_, Campos(), CondicionAcceso(),
                                 PruebasDe(*this));
}

std::string TDMVEREDADU::ListaUltimos() {
  return solicitudes::ListaUltimos(*Nucleus, Sesion_.Usuario, Ajustes_, Campos(), CondicionAcceso(),
                                   PruebasDe(*this), [this](std::int64_t sid, int fecha) {
                                     std::string imagen;
                                     CalculaEstado(sid, fecha, "", imagen);
                                     return imagen;
                                   });
}

std::string TDMVEREDADU::ListaPet() { return solicitudes::ListaPet(*Nucleus, Sesion_.Usuario, Ajustes_); }

std::string TDMVEREDADU::ListaPetLT() { return solicitudes::ListaPetLT(*Nucleus, Sesion_.Usuario, Ajustes_, Listado_); }

std::string TDMVEREDADU::CamposEspeciales(const std::string& nombre) {
  return solicitudes::CamposEspeciales(Nucleus.get(), Campos(), nombre);
}

std::string TDMVEREDADU::TipoCampo(const std::string& campo, const std::string& valor, const std::string& codigos,
                                   int ancho) {
  return solicitudes::TipoCampo(Nucleus.get(), Ajustes_, campo, valor, codigos, ancho);
}

std::string TDMVEREDADU::PintaHoja(int desplaza) {
  return solicitudes::PintaHoja(
      *Nucleus, Ajustes_, Sesion_.Usuario, Campos(),
      [this](const std::string& campo) { return LeeCampo(campo, ""); },
      [this](const std::string& clave) { return LeeDescPRU(clave); }, desplaza);
}

// The patient's fields into the values the page reads over the request's.
bool TDMVEREDADU::CargaPaciente(int) {
  const solicitudes::TPaciente paciente = solicitudes::BuscaPaciente(*Nucleus, Campos());
  Respuesta_.ValoresPagina.Pon(paciente.campos);
  return paciente.hay;
}

// The request form, its tags filled: they see the patient's fields and the
// notice of a request not found.
std::string TDMVEREDADU::CargaCita(const std::string& id, int fecha) {
  solicitudes::TCita cita;
  {
    const TOcupado ocupado(*this);
    cita = solicitudes::LeeCita(*Nucleus, Sesion_.Usuario, Campos(), id, fecha);
  }
  Respuesta_.ValoresPagina.Pon(cita.paciente);
  AnotaTexto(Respuesta_.TextoAviso, cita.aviso);
  return solicitudes::FormularioCita(*Nucleus, Ajustes_, cita, [this](const std::string& plantilla) {
    return ProduceContent(plantilla, [this](const std::string& tag, const TStringList& params) {
      return PageProducerHTMLTag(tag, params);
    });
  });
}

// The save of the sheet. A sheet refused for what it lacks keeps its page's
// token unused, so that the same page made whole is saved, not taken for a repeat.
void TDMVEREDADU::HazHojaCita() {
  solicitudes::TGrabacion grabacion =
      solicitudes::GrabaHoja(*Nucleus, Sesion_.Usuario, sesion::CamposDecididos(Campos(), Sesion_));
  AnotaTexto(Respuesta_.TextoError, std::move(grabacion.error));
  AnotaTexto(Respuesta_.TextoAviso, std::move(grabacion.aviso));
  if (grabacion.incompleta) {
    Sesion_.AccionPedida = Sesion_.AccionGrabada;
    GrabaSesion(Peticion_.IP);
  }
}

// RTABLA: the field lookup's answer for the session user as the database
// holds him now.
std::string TDMVEREDADU::TrataRTabla() {
  CargaUSR();
  return rtabla::Responde(*Nucleus, Sesion_.Usuario, SesionDePaciente(), Campos());
}
