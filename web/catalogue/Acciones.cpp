// The handler of the catalogue entry actions (CATALOGO, AYUDAPRUEBAS): the
// test's catalogue entry into the fields its page shows.
#include "web/dispatch/Busquedas.h"
#include "web/dispatch/Contexto.h"
#include "web/dispatch/Manejadores.h"

namespace manejo {

TContestacion Catalogo(TContexto& c, const TEntrada& fila) {
  c.respuesta.ValoresPagina.Pon(CamposDeCatalogo(*c.nucleus, c.Campo("CODIGO")));
  return contesta::Plantilla{fila.plantilla};
}

}  // namespace manejo
