// The handlers of the batch actions: the day batch and the dispatch table.
#include <optional>

#include "foundation/Log.h"
#include "platform/base/SysUtils.h"
#include "platform/text/Cp1252.h"
#include "web/dispatch/CamposAcciones.h"
#include "web/ErroresWeb.h"
#include "web/batches/MarcoEnvios.h"
#include "web/dispatch/Contexto.h"
#include "web/dispatch/Manejadores.h"

namespace manejo {

// INFORMEC: the day batch.
TContestacion Lote(TContexto& c, const TEntrada&) {
  const TStringList campos = c.Campos();
  const std::optional<int> fecha = FechaDeLote(campos.Values("FECHA"), campos.Values("AUXFECHA"));
  if (!fecha) {
    RegLOG().Registra("lote: fecha no válida"_w);
    throw EMensajeWeb("La fecha del lote no es válida: escriba el día como dd/mm/aaaa"_w);
  }
  RegLOG().Registra("lote de fecha : " + IntToStr(*fecha));
  const std::string estado = Trim(campos.Values("ESTADO"));
  const TOcupado ocupado(c.modulo);
  return c.modulo.HazLote(*fecha, estado.empty() ? ' ' : estado[0]);
}

// GRUPOINI: the dispatch table, for the administrator or a group with its
// own code; others get the empty frame.
TContestacion Envios(TContexto& c, const TEntrada&) {
  const TipoUsuario tipo = c.sesion.Usuario.Tipo;
  if (tipo == TipoUsuario::Administrador || tipo == TipoUsuario::Grupo) return contesta::Hecha{c.modulo.IniEnvios(), std::string()};
  return contesta::Hecha{std::string(kMarcoEnvios) + "</body></html>", std::string()};
}

}  // namespace manejo
