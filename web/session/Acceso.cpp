// The session check or the login of a request, and the reason of a refusal.
#include "web/session/Acceso.h"

#include "foundation/Log.h"
#include "platform/base/SysUtils.h"
#include "platform/text/Cp1252.h"
#include "web/session/SesionId.h"
#include "web/session/Login.h"
#include "web/session/Perfil.h"

namespace sesion {

namespace {

// The check on `sesionWeb`, the session as it goes on; its outcome in `d`.
void Comprueba(TNucleus& n, const TAjustes& ajustes, const TPeticion& peticion, bool login,
               const std::string& password, const std::string& ip, TSesionWeb& sesionWeb, TDecision& d) {
  TUSRWEB& u = sesionWeb.Usuario;
  if (!login) {
    const TAcceso r = CaminoSesion(ajustes, DePeticion(peticion, sesionWeb), sesionWeb, ip);
    d.estado = r.estado;
    d.motivo = r.motivo;
    if (r.accionId) sesionWeb.AccionPedida = *r.accionId;
    if (r.intranet) sesionWeb.Intranet = *r.intranet;
  } else {
    RegLOG().Registra("comprueba los datos " + u.Codigo);
    d.estado = Incorrecto;
    const TStringList logon = AjustesLogon(n);
    const std::string& codigo = u.Codigo;
    if (StrToIntDef(Trim(logon.Values("ldap")), 0) > 0 && codigo != "ADMIN") {
      const bool directorio = CheckLDAP(codigo, password, logon) == 0;
      if (directorio) u.Tipo = TipoUsuario::Directorio;
      d.estado = directorio ? Aceptada : Incorrecto;
    }
    if (d.estado != Aceptada) {
      TCuenta cuenta = CheckUSR(n, ajustes, codigo, password, ip);
      if (cuenta.tipo) u.Tipo = *cuenta.tipo;
      if (cuenta.estado != Aceptada) {
        cuenta = CheckGRP(n, ajustes, codigo, password);
        if (cuenta.tipo) u.Tipo = *cuenta.tipo;
      }
      d.estado = cuenta.estado;
    }
    if (d.estado == Aceptada) {
      if (std::optional<TStringList> parametros = CargaUSR(n, u)) sesionWeb.ListaTrabajo = std::move(*parametros);
      u.IdLOPD = LOPD1(n, u.IdLOPD, ip, 4);
    } else {
      u.IdLOPD = LOPD1(n, u.IdLOPD, ip, 3);
    }
    u.SesionID = NuevaSesionID(codigo);
  }
  switch (d.estado) {
    case Aceptada:
      // A login whose session could not be saved opens nothing: its id would
      // be refused by the next request.
      if (!GrabaSesion(ajustes, sesionWeb, DePeticion(peticion, sesionWeb), ip) && login) {
        u.SesionID.clear();  // never saved: no page may offer it
        d.sinGuardar = true;
      }
      break;
    case NoRegistrada: d.motivo = "Sesión no registrada"_w; break;
    case Incorrecto: d.motivo = "Usuario y/o contraseña incorrectos"_w; break;
    case Intentos: d.motivo = "Número máximo de intentos excedido"_w; break;
    case Desactivado: d.motivo = "Usuario desactivado"; break;
    default: break;
  }
}

}  // namespace

TDecision CompruebaUSR(TNucleus& n, const TAjustes& ajustes, const TPeticion& peticion, TSesionWeb sesionWeb,
                       const std::string& password, const std::string& ip) {
  TDecision d;
  sesionWeb.Usuario.Tipo = TipoUsuario::Ninguno;
  const bool login = peticion.AbreSesion || sesionWeb.Usuario.SesionID.empty();
  try {
    Comprueba(n, ajustes, peticion, login, password, ip, sesionWeb, d);
  } catch (...) {
    d.error = std::current_exception();
  }
  d.sesion = std::move(sesionWeb);
  return d;
}

}  // namespace sesion
