// The session check or the login of a request, and the reason of a refusal.
#include "web/session/Acceso.h"

#include "foundation/Log.h"
#include "platform/base/SysUtils.h"
#include "platform/text/Cp1252.h"
#include "web/ErroresWeb.h"
#include "web/session/EstadoAcceso.h"
#include "web/session/SesionId.h"
#include "web/session/Login.h"
#include "web/session/Perfil.h"

namespace sesion {

TAcceso CompruebaUSR(TNucleus& n, const TAjustes& ajustes, const TPeticion& peticion, TSesionWeb& sesionWeb,
                     const std::string& password, const std::string& ip) {
  TUSRWEB& u = sesionWeb.Usuario;
  u.Tipo = -1;
  TAcceso r{NoRegistrada, std::string(), std::nullopt, std::nullopt};
  TPeticionSesion campos = DePeticion(peticion);
  const bool login = peticion.Accion == "ACCESO" || u.SesionID.empty();
  if (!login) {
    r = CaminoSesion(ajustes, campos, sesionWeb, ip);
    if (r.accionId) campos.accionId = *r.accionId;
    if (r.intranet) campos.intranet = *r.intranet;
  } else {
    RegLOG().Registra("comprueba los datos " + u.Codigo);
    r.estado = Incorrecto;
    const TStringList logon = AjustesLogon(n);
    const std::string& codigo = u.Codigo;
    if (StrToIntDef(Trim(logon.Values("ldap")), 0) > 0 && codigo != "ADMIN") {
      const bool directorio = CheckLDAP(codigo, password, logon) == 0;
      if (directorio) u.Tipo = 3;
      r.estado = directorio ? Aceptada : Incorrecto;
    }
    if (r.estado != Aceptada) {
      TCuenta cuenta = CheckUSR(n, ajustes, codigo, password, ip);
      if (cuenta.tipo) u.Tipo = *cuenta.tipo;
      if (cuenta.estado != Aceptada) {
        cuenta = CheckGRP(n, ajustes, codigo, password);
        if (cuenta.tipo) u.Tipo = *cuenta.tipo;
      }
      r.estado = cuenta.estado;
    }
    if (r.estado == Aceptada) {
      if (std::optional<TStringList> parametros = CargaUSR(n, u)) sesionWeb.ListaTrabajo = std::move(*parametros);
      u.IdLOPD = LOPD1(n, u.IdLOPD, ip, 4);
    } else {
      u.IdLOPD = LOPD1(n, u.IdLOPD, ip, 3);
    }
    u.SesionID = NuevaSesionID(codigo);
  }
  switch (r.estado) {
    case Aceptada:
      // A login whose session could not be saved opens nothing: its id would
      // be refused by the next request.
      if (!GrabaSesion(ajustes, sesionWeb, campos, ip) && login) {
        u.SesionID.clear();  // never saved: no page may offer it
        throw EMensajeWeb("No se ha podido abrir la sesión"_w);
      }
      break;
    case NoRegistrada: r.motivo = "Sesión no registrada"_w; break;
    case Incorrecto: r.motivo = "Usuario y/o contraseña incorrectos"_w; break;
    case Intentos: r.motivo = "Número máximo de intentos excedido"_w; break;
    case Desactivado: r.motivo = "Usuario desactivado"; break;
    default: break;
  }
  return r;
}

}  // namespace sesion
