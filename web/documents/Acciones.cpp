// The handlers of the report actions: the report of one analysis, a stored
// document and the evolution page of a patient.
#include "platform/base/SysUtils.h"
#include "web/dispatch/Busquedas.h"
#include "web/dispatch/CamposAcciones.h"
#include "web/dispatch/Contexto.h"
#include "web/dispatch/Manejadores.h"

namespace manejo {

// The report of one analysis, by its SID and date or by its demographic values.
TContestacion Informe(TContexto& c, const TEntrada&) {
  const TStringList campos = c.Campos();
  c.listado.SID = StrToInt64Def(Trim(campos.Values("XSID")), 0);
  c.listado.Fecha = NumeroDeCampo(campos.Values("XFECHA"));
  const std::string tipo = Trim(campos.Values("TIPO"));
  const char modo = tipo.empty() ? ' ' : tipo[0];
  if (c.listado.SID == 0 || c.listado.Fecha == 0)
    if (const auto analisis = AnalisisPorDemograficos(*c.nucleus, campos, c.modulo.CondicionAcceso())) {
      c.listado.SID = analisis->sid;
      c.listado.Fecha = analisis->fecha;
    }
  const TOcupado ocupado(c.modulo);
  return c.modulo.HazInforme(c.listado.SID, c.listado.Fecha, "", modo);
}

// PDF: a stored document of an analysis.
TContestacion Documento(TContexto& c, const TEntrada&) {
  const TStringList campos = c.Campos();
  c.listado.SID = StrToInt64Def(Trim(campos.Values("XSID")), 0);
  c.listado.Fecha = NumeroDeCampo(campos.Values("XFECHA"));
  return c.modulo.HazPDF(c.listado.SID, c.listado.Fecha, campos.Values("PRUEBA"));
}

TContestacion Evolucion(TContexto& c, const TEntrada&) {
  c.listado.ListaPID = Trim(c.peticion.PID.value_or(std::string()));
  c.modulo.CompruebaPaciente(c.listado.ListaPID);
  return contesta::Hecha{c.modulo.Evoluciona(c.listado.ListaPID, NumeroDeCampo(c.Campo("POS"))),
                         std::string()};
}

}  // namespace manejo
