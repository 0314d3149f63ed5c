// The request dispatcher: preparation, the row of the request in the table
// of entries, the housekeeping of generated files, the session check of the
// rows that need it, the row's handler, and the answer built from what the
// handler answered.
#include <type_traits>

#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "platform/cgi/PageProducer.h"
#include "platform/base/SysUtils.h"
#include "web/dispatch/CamposAcciones.h"
#include "web/DMVeredadu.h"
#include "web/dispatch/Contexto.h"
#include "web/dispatch/Entradas.h"
#include "web/tags/Etiquetas.h"
#include "web/Mantenimiento.h"

using entradas::TEntrada;

void TDMVEREDADU::Preparacion(const TEntrada& fila) {
  Respuesta_.Detalle = true;
  Respuesta_.HTMLRespuesta.clear();
  Respuesta_.FicheroEnvio.clear();
  Respuesta_.TextoError.clear();
  Respuesta_.TextoAviso.clear();
  Sesion_.Usuario.Limpia();
  Listado_.ListaRemota = false;
  Sesion_.SesionAceptada = false;
  const TStringList& campos = Peticion_.Campos();
  const std::string accion = campos.Values("ACCION");
  Peticion_.Accion = fila.conduce ? fila.conduce : accion;
  Peticion_.IP = campos.Values("IP");
  // The login row opens a session when its action is written as the row's.
  Peticion_.AbreSesion = fila.abreSesion && accion == fila.nombre;
  Sesion_.AccionPedida = campos.Values("ACCIONID");
  Sesion_.Intranet = campos.Values("INTRANET");
  Sesion_.Usuario.SesionID = campos.Values("SESIONID");
  Peticion_.PID = campos.Values("CENTRO") + campos.Values("PID");
  RegLOG().Registra("Version: " + (Nucleus ? Nucleus->version : std::string()));
  RegLOG().Registra("Procesa Accion: " + accion + "\r\n" + CamposParaLog(Campos()));
  if (Nucleus) PruebaConexion(*Nucleus);
  ConvierteClavesAntiguas();
}

void TDMVEREDADU::Procesa(TStringList campos) {
  Peticion_ = TPeticion(std::move(campos));
  Respuesta_.ValoresPagina = TValoresPagina();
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
  const TEntrada& fila = entradas::Busca(Peticion_.Campos());
  Preparacion(fila);
  if (fila.limpieza == entradas::Limpieza::Antes) Limpieza(Ajustes_);
  // The answers that are data (the verification code, the field lookup, the
  // stored request) leave their errors, database ones too, to the web action.
  if (fila.clase == entradas::Clase::Datos) {
    Contesta(Entra(fila), fila);
    return;
  }
  try {
    Contesta(Entra(fila), fila);
  } catch (const std::exception& e) {
    if (BasePerdida(Nucleus.get(), e)) throw;
    PaginaDeError(e);
  }
}

TContestacion TDMVEREDADU::Entra(const TEntrada& fila) {
  if (fila.reconoce == entradas::Reconoce::Accion || fila.reconoce == entradas::Reconoce::OtraAccion) {
    const TStringList& campos = Peticion_.Campos();
    Sesion_.Usuario.Codigo = UpperCase(campos.Values("USR"));
    Sesion_.Usuario.Clave = campos.Values("PWD");
    if (Sesion_.Usuario.Clave.empty()) Sesion_.Usuario.Clave = campos.Values("PASS");
  }
  if (fila.sesion == entradas::Sesion::SiHayId && Sesion_.Usuario.SesionID.empty())
    return contesta::Plantilla{"index.htm"};
  if (fila.sesion != entradas::Sesion::Propia) {
    std::string motivo;
    if (!CompruebaUSR(Sesion_.Usuario.Clave, Peticion_.IP, motivo)) {
      Respuesta_.TextoError = "Acceso no válido: ("_w + Sesion_.Usuario.Codigo + ")   " + motivo;
      RegLOG().Registra("Procesa Acceso no válido"_w);
      return contesta::Plantilla{"index.htm"};
    }
    Sesion_.SesionAceptada = true;
    std::string& pid = *Peticion_.PID;
    if (!pid.empty()) {
      RegLOG().Registra("Antes: " + pid);
      pid = PIDNormalizado(pid, Sesion_.Usuario.Codigo, UpperCase(Tipos::StringFromFile(files::BesideProgram("sws.ini"))));
      RegLOG().Registra("despues:" + pid);
    }
    RegLOG().Registra("Accion: " + Peticion_.Accion);
    if (fila.perfil == entradas::Perfil::Carga) CargaUSR();
    if (fila.puede && !fila.puede(Sesion_.Usuario, SesionDePaciente())) {
      RegLOG().Registra("Accion no permitida " + Peticion_.Accion + " para " + Sesion_.Usuario.Codigo);
      if (fila.negativa) return contesta::Error{contesta::Detalle::Sin, fila.negativa};
      return contesta::Error{contesta::Detalle::Con, "Acceso no válido: ("_w + Sesion_.Usuario.Codigo + ")   " +
                                                         "Opción no permitida para este usuario"_w};
    }
  }
  if (!fila.maneja) return contesta::Plantilla{fila.plantilla};
  TContexto c{*this, Nucleus.get(), Ajustes_, Peticion_, Sesion_, Respuesta_, Listado_};
  return fila.maneja(c, fila);
}

void TDMVEREDADU::Contesta(const TContestacion& contestacion, const TEntrada& fila) {
  // The log names the page: a template by its name, the handler's own HTML
  // as "-", an answer ready as it stands as "*" (only for a site's pages).
  const bool nombra = fila.clase == entradas::Clase::Pagina;
  std::visit(
      [&](const auto& a) {
        using T = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<T, contesta::Plantilla>) {
          ProducePlantilla(a.nombre);
        } else if constexpr (std::is_same_v<T, contesta::Propia>) {
          Produce("-", [&] { return a.html; });
        } else if constexpr (std::is_same_v<T, contesta::Hecha>) {
          if (nombra) RegLOG().Registra("Plantilla:*");
          Respuesta_.HTMLRespuesta = a.texto;
          Respuesta_.TipoRespuesta = a.tipo;
        } else if constexpr (std::is_same_v<T, contesta::Fichero>) {
          if (nombra) RegLOG().Registra("Plantilla:*");
          Respuesta_.FicheroEnvio = a.ruta;
          Respuesta_.NombreDescarga = a.descarga;
        } else {
          PaginaDeError(EMensajeWeb(a.texto), a.detalle);
        }
      },
      contestacion);
}

void TDMVEREDADU::Produce(const std::string& nombre, const std::function<std::string()>& documento) {
  RegLOG().Registra("Plantilla:" + nombre);
  Respuesta_.HTMLRespuesta = ProduceContent(documento(), [this](const std::string& tag, const TStringList& p) {
    return PageProducerHTMLTag(tag, p);
  });
  Respuesta_.HTMLRespuesta = StringReplace(Respuesta_.HTMLRespuesta, "[ANT]", Respuesta_.EnlaceAnterior, 0);
  Respuesta_.HTMLRespuesta = StringReplace(Respuesta_.HTMLRespuesta, "[SIG]", Respuesta_.EnlaceSiguiente, 0);
  RegLOG().Registra("Plantilla2:" + nombre);
}

void TDMVEREDADU::ProducePlantilla(const std::string& nombre) {
  Produce(nombre, [&] { return Tipos::StringFromFile(files::FindIgnoreCase(Ajustes_.DirPlantillas, nombre)); });
}

void TDMVEREDADU::PaginaDeError(const std::exception& e) {
  PaginaDeError(e, dynamic_cast<const EMensajeSinDetalle*>(&e) ? contesta::Detalle::Sin : contesta::Detalle::Con);
}

void TDMVEREDADU::PaginaDeError(const std::exception& e, contesta::Detalle detalle) {
  RegLOG().Registra(SesionParaLog(Sesion_.Usuario.SesionID, Sesion_.Usuario.Codigo) + " - " + e.what());
  Respuesta_.TextoError = TextoParaPagina(e);
  Respuesta_.FicheroEnvio.clear();
  // The page gives the request's details unless the error is one that must
  // not tell what was asked.
  Respuesta_.Detalle = detalle == contesta::Detalle::Con;
  // The page leads back to the menu only inside an accepted session.
  if (!Sesion_.SesionAceptada) Sesion_.Usuario.SesionID.clear();
  ProducePlantilla(Respuesta_.Detalle ? "error.htm" : "error1.htm");
}
