#include "web/portal/Registro.h"

#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"
#include "web/Fila.h"
#include "web/portal/Correo.h"
#include "web/portal/Paginas.h"
#include "web/portal/Portal.h"

namespace portal {
namespace {

// Failed access codes at registration, by DNI, before registration is refused.
const char kFallosRegistro[] = "REGISTROWEB:";
// Requests for a new password whose e-mail is not the account's, by DNI.
const char kFallosNuevaClave[] = "WEBNUEVACLAVE:";

}  // namespace

std::string HazRegistro(TNucleus& n, const TAjustes& ajustes, TIntentosPaciente& intentos, const std::string& dni,
                        const std::string& clave, const std::string& email, const std::string& code,
                        const std::string& publi) {
  // The form again keeps what was typed, except the password and the access
  // code, which a page never shows.
  auto error = [&](const std::string& texto) {
    return PaginaPortal(ajustes, "NoERROR.htm", {{"[ERROR]", texto}, {"[DNI]", dni}, {"[EMAIL]", email}},
                        publi == "X");
  };
  if (!EmailAceptable(email)) return error("Email \"" + email + "\" erróneo"_w);
  // Counted before the code is compared; locked, or not recorded, the
  // answer is that of a wrong code.
  if (intentos.Cuenta(kFallosRegistro + dni) != TIntentosPaciente::Intento::Contado)
    return PaginaPortal(ajustes, "NoCodigoAcceso.htm", {{"[DNI]", dni}});
  bool remoto = false;
  std::string guardado;
  bool existe = false;
  {
    TFila f(n, "SELECT pwd FROM PACIENTE WHERE pid=:PID AND BAJA=" + n.T3000, {Param("PID", dni)});
    if (f.Existe()) {
      existe = true;
      guardado = f.Texto("pwd");
    }
  }
  if (!existe) {
    TFila f(n, "SELECT numero FROM WEBDniAccesoB WHERE dni=:DNI", {Param("DNI", dni)});
    if (f.Existe()) {
      existe = remoto = true;
      guardado = f.Texto("numero");
    }
  }
  if (!existe) return PaginaPortal(ajustes, "NoDNI.htm", {{"[DNI]", dni}});
  RegLOG().Registra("K1: ");
  if (guardado.empty() || guardado != code)
    return PaginaPortal(ajustes, "NoCodigoAcceso.htm", {{"[DNI]", dni}});
  intentos.Acierto(kFallosRegistro + dni);
  const std::string confirma = NuevaConfirmacion(dni);
  // The confirmation text reaches the mail only: shown on the page, it
  // would confirm the account without the mail.
  const std::string pagina =
      PaginaPortal(ajustes, "EnvioDNI.htm", {{"[DNI]", dni}, {"[EMAIL]", email}, {"[CONFIRMA]", ""}});
  const bool publicidad = publi == "X";
  n.EjecutaQuery("DELETE FROM WEBDniAcceso WHERE dni=:DNI", true, {Param("DNI", dni)});
  const std::string pwd = GuardaClave(clave);
  if (!remoto) {
    try {
      n.EjecutaQuery(
          "INSERT INTO WEBDniAcceso (dni, alta, pwd, email, confirmante) VALUES (:DNI, :ALTA, :PWD, :EMAIL, :CONF)",
          false,
          {Param("DNI", dni), ParamFecha("ALTA", Now()), Param("PWD", pwd), Param("EMAIL", email),
           Param("CONF", confirma)});
    } catch (const std::exception& e) {
      RegLOG().Registra(std::string("Error: ") + e.what());
      return error("Error interno al intentar registrarse");
    }
  } else {
    n.EjecutaQuery(std::string("UPDATE WEBDniAccesoB SET pwd=:PWD, email=:EMAIL, intentos=NULL, "
                               "confirmante=:CONF, ") +
                       (publicidad ? "publicidad='X', " : "") + "alta=:ALTA WHERE dni=:DNI",
                   true,
                   {Param("PWD", pwd), Param("EMAIL", email), Param("CONF", confirma), ParamFecha("ALTA", Now()),
                    Param("DNI", dni)});
  }
  // The page says that a mail went only when the server took it.
  if (!CorreoPortal(ajustes, n, dni, email, confirma))
    return error("No se ha podido enviar el correo de confirmación a "_w + email +
                 ": vuelva a registrarse más tarde"_w);
  return pagina;
}

TNuevaClave HazNuevaClave(TNucleus& n, const TAjustes& ajustes, TIntentosPaciente& intentos, const std::string& dni,
                          const std::string& clave, const std::string& email) {
  // Every request gets the same page after the same work, whether the DNI
  // has an account and whether the e-mail is the account's: both tables are
  // read, the confirmation text made and the password derived each time.
  // Only a right request leaves its new password waiting and sends its
  // mail, after the answer, so that neither shows in the answer's time.
  // Every request counts on the DNI and on the address, a right one too, so
  // that the limits tell nothing either.
  auto pagina = [&] {
    return PaginaPortalO(ajustes, "NuevaClaveEnviada.htm", "EnvioDNI.htm",
                         {{"[DNI]", dni}, {"[EMAIL]", email}, {"[CONFIRMA]", ""}});
  };
  switch (intentos.Cuenta(kFallosNuevaClave + dni)) {
    case TIntentosPaciente::Intento::Bloqueado:
      return {Tipos::StringFromFile(files::FindIgnoreCase(ajustes.DirPlantillas, "error15.htm")), {}};
    case TIntentosPaciente::Intento::SinContar: return {pagina(), {}};
    case TIntentosPaciente::Intento::Contado: break;
  }
  bool local = false, remota = false;
  std::string emailLocal, emailRemoto;
  {
    TFila f(n, "SELECT email FROM WEBDniAcceso WHERE dni=:DNI", {Param("DNI", dni)});
    if (f.Existe()) {
      local = true;
      emailLocal = f.Texto("email");
    }
  }
  {
    TFila f(n, "SELECT email FROM WEBDniAccesoB WHERE dni=:DNI", {Param("DNI", dni)});
    if (f.Existe()) {
      remota = true;
      emailRemoto = f.Texto("email");
    }
  }
  // A local account wins over a remote one of the same DNI.
  const bool existe = local || remota, remoto = !local && remota;
  const std::string guardado = local ? emailLocal : emailRemoto;
  const std::string confirma = NuevaConfirmacion(dni);
  const std::string derivada = GuardaClave(clave);
  const bool correcto = existe && !guardado.empty() && SameText(Trim(guardado), Trim(email)) &&
                        EmailAceptable(Trim(email));
  RegLOG().Registra("Nueva clave pedida");
  TNuevaClave r{pagina(), {}};
  if (correcto) r.pendiente = TClavePendiente{dni, email, confirma, derivada, remoto};
  return r;
}

std::string GuardaNuevaClave(TNucleus& n, const TAjustes& ajustes, const TClavePendiente& pendiente) {
  TStringList contenido;
  contenido.SetValue("CONFIRMA", pendiente.confirma);
  contenido.SetValue("PWD", pendiente.derivada);
  try {
    files::WriteAtomic(FicheroNuevaClave(ajustes, pendiente.dni), contenido.Text(), files::kPrivado);
  } catch (const std::exception& e) {
    RegLOG().Registra(std::string("Nueva clave sin guardar, sin correo: ") + e.what());
    return {};
  }
  n.EjecutaQuery(std::string("UPDATE ") + (pendiente.remoto ? "WEBDniAccesoB" : "WEBDniAcceso") +
                     " SET confirmante=:CONF WHERE dni=:DNI",
                 true, {Param("CONF", pendiente.confirma), Param("DNI", pendiente.dni)});
  return CorreoDelPortal(ajustes, n, pendiente.dni, Trim(pendiente.email), pendiente.confirma, true);
}

}  // namespace portal
