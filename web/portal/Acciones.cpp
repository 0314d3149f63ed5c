// The handlers of the patient portal's entries: the registration, the new
// password, the login and the confirmation of the identity number.
#include "web/dispatch/Contexto.h"
#include "web/dispatch/Manejadores.h"

namespace manejo {

TContestacion RegistroWeb(TContexto& c, const TEntrada&) {
  const TUSRWEB& u = c.sesion.Usuario;
  const TStringList campos = c.Campos();
  return contesta::Hecha{
      c.modulo.HazRegistro(u.Codigo, u.Clave, campos.Values("EMAIL"), campos.Values("CODE"), campos.Values("PUBLI")),
      std::string()};
}

TContestacion NuevaClaveWeb(TContexto& c, const TEntrada&) {
  const TUSRWEB& u = c.sesion.Usuario;
  return contesta::Hecha{c.modulo.HazNuevaClave(u.Codigo, u.Clave, c.Campo("EMAIL")), std::string()};
}

TContestacion EntradaWeb(TContexto& c, const TEntrada&) {
  const TUSRWEB& u = c.sesion.Usuario;
  return contesta::Hecha{c.modulo.HazEntradaWEB(u.Codigo, u.Clave), std::string()};
}

TContestacion ConfirmaDNI(TContexto& c, const TEntrada&) {
  const TStringList campos = c.Campos();
  return contesta::Hecha{c.modulo.HazConfirmaDNI(campos.Values("DNI"), campos.Values("CONFIRMA")), std::string()};
}

}  // namespace manejo
