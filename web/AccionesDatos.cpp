// Row handlers of the request forms and of the administration pages, and the
// module's request pages (web/requests/Solicitudes.h) and field lookup
// (web/fields/RTabla.h) with this request's state.
#include "foundation/Fechas.h"
#include "platform/cgi/PageProducer.h"
#include "platform/text/Cp1252.h"
#include "platform/base/SysUtils.h"
#include "web/CamposAcciones.h"
#include "web/DMVeredadu.h"
#include "web/admin/Administracion.h"
#include "web/fields/RTabla.h"
#include "web/requests/Solicitudes.h"

namespace {
int FechaDe(const std::string& s) {
  const int n = NumeroDeCampo(s);
  return n != 0 ? n : StrToFecha(Trim(s));
}

// A form's save into the answer: its error text and its notice. Returns the
// action whose template follows, nullptr for the row's own.
const char* Anota(TRespuesta& respuesta, const administracion::TGuardado& guardado) {
  respuesta.TextoError = guardado.error;
  if (!guardado.aviso.empty()) respuesta.TextoAviso = guardado.aviso;
  switch (guardado.pagina) {
    case administracion::Siguiente::Usuario: return "USR";
    case administracion::Siguiente::Grupo: return "GRUPO";
    case administracion::Siguiente::Menu: return "MENU";
    case administracion::Siguiente::Fila: break;
  }
  return nullptr;
}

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
  return solicitudes::ListaCitas(*Nucleus, Sesion_.Usuario, Ajustes_, Peticion_.Campos, CondicionAcceso(),
                                 PruebasDe(*this));
}

std::string TDMVEREDADU::ListaUltimos() {
  return solicitudes::ListaUltimos(*Nucleus, Sesion_.Usuario, Ajustes_, Peticion_.Campos, CondicionAcceso(),
                                   PruebasDe(*this), [this](std::int64_t sid, int fecha) {
                                     std::string imagen;
                                     CalculaEstado(sid, fecha, "", imagen);
                                     return imagen;
                                   });
}

std::string TDMVEREDADU::ListaPet() { return solicitudes::ListaPet(*Nucleus, Sesion_.Usuario, Ajustes_); }

std::string TDMVEREDADU::ListaPetLT() { return solicitudes::ListaPetLT(*Nucleus, Sesion_.Usuario, Ajustes_, Listado_); }

std::string TDMVEREDADU::CamposEspeciales(const std::string& nombre) {
  return solicitudes::CamposEspeciales(Nucleus.get(), Peticion_.Campos, nombre);
}

std::string TDMVEREDADU::TipoCampo(const std::string& campo, const std::string& valor, const std::string& codigos,
                                   int ancho) {
  return solicitudes::TipoCampo(Nucleus.get(), Ajustes_, campo, valor, codigos, ancho);
}

std::string TDMVEREDADU::PintaHoja(int desplaza) {
  return solicitudes::PintaHoja(
      *Nucleus, Ajustes_, Sesion_.Usuario, Peticion_.Campos,
      [this](const std::string& campo) { return LeeCampo(campo, ""); },
      [this](const std::string& clave) { return LeeDescPRU(clave); }, desplaza);
}

// The patient's fields into the request fields.
bool TDMVEREDADU::CargaPaciente(int) {
  const solicitudes::TPaciente paciente = solicitudes::BuscaPaciente(*Nucleus, Peticion_.Campos);
  AplicaCampos(Peticion_.Campos, paciente.campos);
  return paciente.hay;
}

// The request form into HTMLPropio: the page's tags see the patient's fields
// and the notice of a request not found.
void TDMVEREDADU::CargaCita(const std::string& id, int fecha) {
  solicitudes::TCita cita;
  {
    const TOcupado ocupado(*this);
    cita = solicitudes::LeeCita(*Nucleus, Sesion_.Usuario, Peticion_.Campos, id, fecha);
  }
  AplicaCampos(Peticion_.Campos, cita.paciente);
  AnotaTexto(Respuesta_.TextoAviso, cita.aviso);
  Respuesta_.HTMLPropio = solicitudes::FormularioCita(*Nucleus, Ajustes_, cita, [this](const std::string& plantilla) {
    return ProduceContent(plantilla, [this](const std::string& tag, const TStringList& params) {
      return PageProducerHTMLTag(tag, params);
    });
  });
}

std::string TDMVEREDADU::HojaIncorrecta(const std::vector<std::string>& pruebas) {
  return solicitudes::HojaIncorrecta(*Nucleus, Peticion_.Campos, pruebas);
}

// The save of the sheet. A sheet refused for what it lacks keeps its page's
// token unused, so that the same page made whole is saved, not taken for a repeat.
void TDMVEREDADU::HazHojaCita() {
  solicitudes::TGrabacion grabacion = solicitudes::GrabaHoja(*Nucleus, Sesion_.Usuario, Peticion_.Campos);
  AnotaTexto(Respuesta_.TextoError, std::move(grabacion.error));
  AnotaTexto(Respuesta_.TextoAviso, std::move(grabacion.aviso));
  if (grabacion.incompleta) {
    Peticion_.Campos.SetValue("ACCIONID", Sesion_.AccionGrabada);
    GrabaSesion(Peticion_.Campos.Values("IP"));
  }
}

// RTABLA: the answer is data, never a page of its own.
std::string TDMVEREDADU::TrataRTabla() {
  Respuesta_.TipoRespuesta = "text/plain";
  CargaUSR();
  return rtabla::Responde(*Nucleus, Sesion_.Usuario, SesionDePaciente(), Peticion_.Campos);
}

// PETICIONV: the request sheet is saved; the page is the request list's.
std::string TDMVEREDADU::FilaHojaCita(const std::string&) {
  HazHojaCita();
  return PlantillaDe("PETICIONL");
}

// HISTORIA: the patient lookup. A patient found keeps the lookup page; none
// found opens the request form (or the request list) with the user's
// demographic defaults.
std::string TDMVEREDADU::FilaHistoria(const std::string& plantilla) {
  const int fecha = FechaDe(Peticion_.Campos.Values("FECHA"));
  bool hay;
  {
    const TOcupado ocupado(*this);
    hay = CargaPaciente(fecha);
  }
  if (hay) return plantilla;
  AplicaCampos(Peticion_.Campos, solicitudes::DemosPorDefecto(Sesion_.Usuario, Peticion_.Campos));
  return PlantillaDe(Peticion_.Campos.IndexOfName("BORRAR.X") >= 0 ? "PETICIONL" : "PETICION");
}

// PETICION and PETICIONN: a request into its form, the form as the whole
// answer. PETICION takes the request's date from XFCITA, PETICIONN from FECHA.
std::string TDMVEREDADU::CitaEnFormulario(int fecha) {
  CargaCita(Peticion_.Campos.Values("XCITA"), fecha);
  Respuesta_.HTMLRespuesta = Respuesta_.HTMLPropio;
  return "*";
}

std::string TDMVEREDADU::FilaPeticion(const std::string&) {
  return CitaEnFormulario(FechaDe(Peticion_.Campos.Values("XFCITA")));
}

std::string TDMVEREDADU::FilaPeticionPorFecha(const std::string&) {
  return CitaEnFormulario(FechaDe(Peticion_.Campos.Values("FECHA")));
}

// BORRABUZON: a request of the mailbox is removed; the page is the request list's.
std::string TDMVEREDADU::FilaBorraBuzon(const std::string&) {
  const std::string loc = Peticion_.Campos.Values("XCITA");
  if (!loc.empty()) AnotaTexto(Respuesta_.TextoError, solicitudes::BorraSolicitud(*Nucleus, Sesion_.Usuario, loc));
  return PlantillaDe("PETICIONL");
}

// USR: a web user's row into the fields.
std::string TDMVEREDADU::FilaUsuario(const std::string& plantilla) {
  AplicaCampos(Peticion_.Campos, administracion::FilaUsuario(*Nucleus, Sesion_.Usuario, Peticion_.Campos.Values("CODIGO")));
  return plantilla;
}

// GRUPO: a web group's row into the fields.
std::string TDMVEREDADU::FilaGrupo(const std::string& plantilla) {
  AplicaCampos(Peticion_.Campos, administracion::FilaGrupo(*Nucleus, Sesion_.Usuario, Peticion_.Campos.Values("CODIGO")));
  return plantilla;
}

// USRLIS: a web user's save, or his attempts count set; the form's INTENTOS
// field shows the count asked for.
std::string TDMVEREDADU::FilaGuardaUsuario(const std::string& plantilla) {
  Respuesta_.TextoError.clear();
  if (const auto intentos = administracion::IntentosPedidos(Peticion_.Campos))
    Peticion_.Campos.SetValue("INTENTOS", IntToStr(*intentos));
  const char* siguiente =
      Anota(Respuesta_, administracion::GuardaFormaUsuario(*Nucleus, Sesion_.Usuario, Ajustes_, Peticion_.Campos));
  return siguiente ? PlantillaDe(siguiente) : plantilla;
}

// GRUPOLIS: a web group's save.
std::string TDMVEREDADU::FilaGuardaGrupo(const std::string& plantilla) {
  Respuesta_.TextoError.clear();
  const char* siguiente =
      Anota(Respuesta_, administracion::GuardaFormaGrupo(*Nucleus, Sesion_.Usuario, Ajustes_, Peticion_.Campos));
  return siguiente ? PlantillaDe(siguiente) : plantilla;
}
