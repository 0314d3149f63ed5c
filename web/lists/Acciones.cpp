// The handlers of the list actions: the analysis list, local or from the
// remote report service (LISTA, LISTANOMBRE), and the monitor.
#include "foundation/Fechas.h"
#include "foundation/Tipos.h"
#include "platform/base/SysUtils.h"
#include "web/dispatch/CamposAcciones.h"
#include "web/ErroresWeb.h"
#include "web/dispatch/Contexto.h"
#include "web/dispatch/Manejadores.h"

namespace manejo {

TContestacion Lista(TContexto& c, const TEntrada& fila) {
  const TStringList campos = c.Campos();
  TListado& l = c.listado;
  std::string plantilla = fila.plantilla;
  const TFiltrosLista f = FiltrosDeLista(campos, c.sesion.Usuario, c.modulo.SesionDePaciente());
  if (f.campoPID) c.respuesta.ValoresPagina.Pon("PID", *f.campoPID);
  l.ListaPID = f.pid;
  l.ListaExtra4 = f.extra4;
  l.ListaNombre = f.nombre;
  l.SID = f.sid;
  l.Fecha = f.fecha;
  if (l.SID == 0 && (!l.ListaNombre.empty() || !l.ListaExtra4.empty())) plantilla = entradas::PlantillaDe("LISTANOMBRE");
  l.Hasta = NumeroDeCampo(campos.Values("HASTA"));
  if (l.Hasta == 0 && !campos.Values("FECHA2").empty()) l.Hasta = StrToFecha(campos.Values("FECHA2"));
  if (l.Fecha == 0 && !campos.Values("AUXFECHA").empty()) l.Fecha = StrToFecha(campos.Values("AUXFECHA"));
  // A date that does not read lists nothing and says why, rather than
  // a list of no analyses (or one without that bound).
  for (const char* campo : {"AUXFECHA", "FECHA2"}) {
    if (!FechaIlegible(campos.Values(campo))) continue;
    c.respuesta.TextoError = AvisoFechaIlegible(campos.Values(campo));
    return contesta::Plantilla{plantilla};
  }
  l.Desde = NumeroDeCampo(campos.Values("DESDE"));
  l.CondicionDemos = TrataDemos(campos.Values("DEMOS"));
  l.ListaDemos = campos.Values("DEMOS");
  const TOcupado ocupado(c.modulo);
  if (c.sesion.Usuario.Condicion.find("='#") == std::string::npos) {
    c.modulo.PreparaListado();
  } else {
    l.ListaRemota = true;
    if (l.Desde == 0) l.Desde = l.Fecha;
    if (l.Hasta == 0) l.Hasta = l.Fecha;
    c.modulo.PreparaListado2();
    plantilla = entradas::PlantillaDe("LISTA");
  }
  return contesta::Plantilla{plantilla};
}

// The monitor list, with the user's first list filter when the request
// names none.
TContestacion Monitor(TContexto& c, const TEntrada& fila) {
  c.listado.ListaPID.clear();
  c.listado.ListaNombre.clear();
  c.listado.SID = 0;
  c.listado.Fecha = 0;
  if (c.Campo("FILTRO").empty()) {
    const std::string primero = Tipos::ExtraeCampo(c.sesion.Usuario.Filtros, 1, '\\');
    const std::size_t eq = primero.find('=');
    c.respuesta.ValoresPagina.Pon("FILTRO", eq == std::string::npos ? std::string() : primero.substr(eq + 1));
  }
  const TOcupado ocupado(c.modulo);
  c.modulo.PreparaListado();
  return contesta::Plantilla{fila.plantilla};
}

}  // namespace manejo
