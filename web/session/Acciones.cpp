// The handler of SALIR: the session just checked ends on the server.
#include "web/dispatch/Contexto.h"
#include "web/dispatch/Manejadores.h"
#include "web/session/Fichero.h"

namespace manejo {

TContestacion Salir(TContexto& c, const TEntrada& fila) {
  c.respuesta.TextoAviso = sesion::CierraSesion(c.ajustes, c.sesion);
  return contesta::Plantilla{fila.plantilla};
}

}  // namespace manejo
