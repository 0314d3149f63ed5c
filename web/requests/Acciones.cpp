// The handlers of the request actions: the mailbox filters, the patient
// lookup, a request into its form, the save of the sheet and the removal of
// a mailbox request.
#include "foundation/Fechas.h"
#include "platform/base/SysUtils.h"
#include "web/dispatch/CamposAcciones.h"
#include "web/dispatch/Contexto.h"
#include "web/dispatch/Manejadores.h"
#include "web/requests/Solicitudes.h"

namespace manejo {

namespace {

int FechaDe(const std::string& s) {
  const int n = NumeroDeCampo(s);
  return n != 0 ? n : StrToFecha(Trim(s));
}

// A request into its form: the form is the whole answer.
TContestacion CitaEnFormulario(TContexto& c, int fecha) {
  return contesta::Hecha{c.modulo.CargaCita(c.Campo("XCITA"), fecha), std::string()};
}

}  // namespace

// PETICIONLT: the filters of the request list.
TContestacion FiltrosBuzon(TContexto& c, const TEntrada& fila) {
  const TStringList campos = c.Campos();
  c.listado.ListaPID = Trim(c.peticion.PID.value_or(std::string()));
  c.listado.ListaNombre = Trim(campos.Values("NOMBRE"));
  c.listado.SID = StrToInt64Def(Trim(campos.Values("SID")), 0);
  c.listado.Fecha = NumeroDeCampo(campos.Values("FECHA"));
  c.listado.Hasta = NumeroDeCampo(campos.Values("HASTA"));
  return contesta::Plantilla{fila.plantilla};
}

// HISTORIA: the patient lookup. A patient found keeps the lookup page; none
// found opens the request form (or the request list) with the user's
// demographic defaults.
TContestacion Historia(TContexto& c, const TEntrada& fila) {
  const int fecha = FechaDe(c.Campo("FECHA"));
  bool hay;
  {
    const TOcupado ocupado(c.modulo);
    hay = c.modulo.CargaPaciente(fecha);
  }
  if (hay) return contesta::Plantilla{fila.plantilla};
  c.respuesta.ValoresPagina.Pon(solicitudes::DemosPorDefecto(c.sesion.Usuario, c.Campos()));
  return contesta::Plantilla{
      entradas::PlantillaDe(c.Campos().IndexOfName("BORRAR.X") >= 0 ? "PETICIONL" : "PETICION")};
}

// PETICION takes the request's date from XFCITA, PETICIONN from FECHA.
TContestacion Peticion(TContexto& c, const TEntrada&) {
  return CitaEnFormulario(c, FechaDe(c.Campo("XFCITA")));
}

TContestacion PeticionPorFecha(TContexto& c, const TEntrada&) {
  return CitaEnFormulario(c, FechaDe(c.Campo("FECHA")));
}

// PETICIONV: the request sheet is saved; the page is the request list's.
TContestacion HojaCita(TContexto& c, const TEntrada&) {
  c.modulo.HazHojaCita();
  return contesta::Plantilla{entradas::PlantillaDe("PETICIONL")};
}

// BORRABUZON: a request of the mailbox is removed; the page is the request list's.
TContestacion BorraBuzon(TContexto& c, const TEntrada&) {
  const std::string loc = c.Campo("XCITA");
  if (!loc.empty()) {
    std::string error = solicitudes::BorraSolicitud(*c.nucleus, c.sesion.Usuario, loc);
    if (!error.empty()) c.respuesta.TextoError = std::move(error);
  }
  return contesta::Plantilla{entradas::PlantillaDe("PETICIONL")};
}

}  // namespace manejo
