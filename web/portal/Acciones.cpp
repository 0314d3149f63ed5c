// The handlers of the patient portal's entries: the registration, the new
// password, the login and the confirmation of the identity number.
#include "web/DMVeredadu.h"
#include "web/dispatch/Contexto.h"
#include "web/dispatch/Manejadores.h"

namespace manejo {

TContestacion RegistroWeb(TContexto& c, const TEntrada&) {
  const TUSRWEB& u = c.sesion.Usuario;
  const TStringList& campos = c.peticion.Campos;
  return contesta::Hecha{
      c.dm.HazRegistro(u.Codigo, u.Clave, campos.Values("EMAIL"), campos.Values("CODE"), campos.Values("PUBLI")),
      std::string()};
}

TContestacion NuevaClaveWeb(TContexto& c, const TEntrada&) {
  const TUSRWEB& u = c.sesion.Usuario;
  return contesta::Hecha{c.dm.HazNuevaClave(u.Codigo, u.Clave, c.peticion.Campos.Values("EMAIL")), std::string()};
}

TContestacion EntradaWeb(TContexto& c, const TEntrada&) {
  const TUSRWEB& u = c.sesion.Usuario;
  return contesta::Hecha{c.dm.HazEntradaWEB(u.Codigo, u.Clave), std::string()};
}

TContestacion ConfirmaDNI(TContexto& c, const TEntrada&) {
  const TStringList& campos = c.peticion.Campos;
  return contesta::Hecha{c.dm.HazConfirmaDNI(campos.Values("DNI"), campos.Values("CONFIRMA")), std::string()};
}

}  // namespace manejo
