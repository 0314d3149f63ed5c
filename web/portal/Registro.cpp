// The patient portal's registration and new password, and its event log:
// accounts of the laboratory's patients (WEBDniAcceso) and of patients known
// to the remote report service (WEBDniAccesoB).
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"
#include "web/DMVeredadu.h"
#include "web/Fila.h"
#include "web/portal/Correo.h"
#include "web/portal/Paginas.h"
#include "web/portal/Portal.h"

namespace {

// Failed access codes at registration, by DNI, before registration is refused.
const char kFallosRegistro[] = "REGISTROWEB:";
// Requests for a new password whose e-mail is not the account's, by DNI.
const char kFallosNuevaClave[] = "WEBNUEVACLAVE:";

}  // namespace

std::string TDMVEREDADU::HazRegistro(const std::string& dni, const std::string& clave, const std::string& email,
                                     const std::string& code, const std::string& publi) {
  // The form again keeps what was typed, except the password and the access
  // code, which a page never shows.
  auto error = [&](const std::string& texto) {
    return portal::PaginaPortal(Ajustes_, "NoERROR.htm", {{"[ERROR]", texto}, {"[DNI]", dni}, {"[EMAIL]", email}},
                                publi == "X");
  };
  if (!portal::EmailAceptable(email)) return error("Email \"" + email + "\" erróneo"_w);
  // Counted before the code is compared; locked, or not recorded, the
  // answer is that of a wrong code.
  if (CuentaIntentoPaciente(kFallosRegistro + dni) != Intento::Contado)
    return portal::PaginaPortal(Ajustes_, "NoCodigoAcceso.htm", {{"[DNI]", dni}});
  bool remoto = false;
  std::string guardado;
  bool existe = false;
  {
    TFila f(*Nucleus, "SELECT pwd FROM PACIENTE WHERE pid=:PID AND BAJA=" + Nucleus->T3000, {Param("PID", dni)});
    if (f.Existe()) {
      existe = true;
      guardado = f.Texto("pwd");
    }
  }
  if (!existe) {
    TFila f(*Nucleus, "SELECT numero FROM WEBDniAccesoB WHERE dni=:DNI", {Param("DNI", dni)});
    if (f.Existe()) {
      existe = remoto = true;
      guardado = f.Texto("numero");
    }
  }
  if (!existe) return portal::PaginaPortal(Ajustes_, "NoDNI.htm", {{"[DNI]", dni}});
  RegLOG().Registra("K1: ");
  if (guardado.empty() || guardado != code)
    return portal::PaginaPortal(Ajustes_, "NoCodigoAcceso.htm", {{"[DNI]", dni}});
  AciertoPaciente(kFallosRegistro + dni);
  const std::string confirma = portal::NuevaConfirmacion(dni);
  // The confirmation text reaches the mail only: shown on the page, it
  // would confirm the account without the mail.
  const std::string pagina =
      portal::PaginaPortal(Ajustes_, "EnvioDNI.htm", {{"[DNI]", dni}, {"[EMAIL]", email}, {"[CONFIRMA]", ""}});
  const bool publicidad = publi == "X";
  Nucleus->EjecutaQuery("DELETE FROM WEBDniAcceso WHERE dni=:DNI", true, {Param("DNI", dni)});
  const std::string pwd = portal::GuardaClave(clave);
  if (!remoto) {
    try {
      Nucleus->EjecutaQuery(
          "INSERT INTO WEBDniAcceso (dni, alta, pwd, email, confirmante) VALUES (:DNI, :ALTA, :PWD, :EMAIL, :CONF)",
          false,
          {Param("DNI", dni), ParamFecha("ALTA", Now()), Param("PWD", pwd), Param("EMAIL", email),
           Param("CONF", confirma)});
    } catch (const std::exception& e) {
      RegLOG().Registra(std::string("Error: ") + e.what());
      return error("Error interno al intentar registrarse");
    }
  } else {
    Nucleus->EjecutaQuery(std::string("UPDATE WEBDniAccesoB SET pwd=:PWD, email=:EMAIL, intentos=NULL, "
                                      "confirmante=:CONF, ") +
                              (publicidad ? "publicidad='X', " : "") + "alta=:ALTA WHERE dni=:DNI",
                          true,
                          {Param("PWD", pwd), Param("EMAIL", email), Param("CONF", confirma),
                           ParamFecha("ALTA", Now()), Param("DNI", dni)});
  }
  // The page says that a mail went only when the server took it.
  if (!portal::CorreoPortal(Ajustes_, *Nucleus, dni, email, confirma))
    return error("No se ha podido enviar el correo de confirmación a "_w + email +
                 ": vuelva a registrarse más tarde"_w);
  return pagina;
}

std::string TDMVEREDADU::HazNuevaClave(const std::string& dni, const std::string& clave, const std::string& email) {
  // Every request gets the same page after the same work, whether the DNI
  // has an account and whether the e-mail is the account's: both tables are
  // read, the confirmation text made and the password derived each time.
  // Only a right request leaves its new password waiting and sends its
  // mail, after the answer, so that neither shows in the answer's time.
  // Every request counts on the DNI and on the address, a right one too, so
  // that the limits tell nothing either.
  auto pagina = [&] {
    return portal::PaginaPortalO(Ajustes_, "NuevaClaveEnviada.htm", "EnvioDNI.htm",
                                 {{"[DNI]", dni}, {"[EMAIL]", email}, {"[CONFIRMA]", ""}});
  };
  switch (CuentaIntentoPaciente(kFallosNuevaClave + dni)) {
    case Intento::Bloqueado: return Tipos::StringFromFile(files::FindIgnoreCase(Ajustes_.DirPlantillas, "error15.htm"));
    case Intento::SinContar: return pagina();
    case Intento::Contado: break;
  }
  bool local = false, remota = false;
  std::string emailLocal, emailRemoto;
  {
    TFila f(*Nucleus, "SELECT email FROM WEBDniAcceso WHERE dni=:DNI", {Param("DNI", dni)});
    if (f.Existe()) {
      local = true;
      emailLocal = f.Texto("email");
    }
  }
  {
    TFila f(*Nucleus, "SELECT email FROM WEBDniAccesoB WHERE dni=:DNI", {Param("DNI", dni)});
    if (f.Existe()) {
      remota = true;
      emailRemoto = f.Texto("email");
    }
  }
  // A local account wins over a remote one of the same DNI.
  const bool existe = local || remota, remoto = !local && remota;
  const std::string guardado = local ? emailLocal : emailRemoto;
  const std::string confirma = portal::NuevaConfirmacion(dni);
  const std::string derivada = portal::GuardaClave(clave);
  const bool correcto = existe && !guardado.empty() && SameText(Trim(guardado), Trim(email)) &&
                        portal::EmailAceptable(Trim(email));
  RegLOG().Registra("Nueva clave pedida");
  const std::string respuesta = pagina();
  if (!correcto) return respuesta;
  // The old password stays in force: the new one waits beside the mailed
  // confirmation text and replaces it only when the link comes back.
  Respuesta_.TrasLaRespuesta.push_back([this, dni, email, confirma, derivada, remoto] {
    TStringList pendiente;
    pendiente.SetValue("CONFIRMA", confirma);
    pendiente.SetValue("PWD", derivada);
    try {
      files::WriteAtomic(portal::FicheroNuevaClave(Ajustes_, dni), pendiente.Text(), files::kPrivado);
    } catch (const std::exception& e) {
      RegLOG().Registra(std::string("Nueva clave sin guardar, sin correo: ") + e.what());
      return;
    }
    Nucleus->EjecutaQuery(std::string("UPDATE ") + (remoto ? "WEBDniAccesoB" : "WEBDniAcceso") +
                              " SET confirmante=:CONF WHERE dni=:DNI",
                          true, {Param("CONF", confirma), Param("DNI", dni)});
    portal::CorreoPortal(Ajustes_, *Nucleus, dni, Trim(email), confirma, true);
  });
  return respuesta;
}

void TDMVEREDADU::EjecutaTrasLaRespuesta() {
  std::vector<std::function<void()>> tareas;
  tareas.swap(Respuesta_.TrasLaRespuesta);
  for (const auto& t : tareas) {
    try {
      t();
    } catch (const std::exception& e) {
      RegLOG().Registra(std::string("Error tras la respuesta: ") + e.what());
    }
  }
}

void TDMVEREDADU::registraintentoerrorneo(const std::string& dni, const std::string& evento) {
  const std::string sql = "INSERT INTO WEBDNILOG (dni, alta, tipo) VALUES (:DNI, :ALTA, :TIPO)";
  RegLOG().Registra(sql);
  Nucleus->EjecutaQuery(sql, true, {Param("DNI", dni), ParamFecha("ALTA", Now()), Param("TIPO", evento)});
  std::string cuenta;
  bool existe = false;
  try {
    {
      TFila f(*Nucleus, "SELECT intentos FROM WEBDniAcceso WHERE dni=:DNI", {Param("DNI", dni)});
      if (f.Existe()) {
        existe = true;
        cuenta = f.Texto("intentos");
      }
    }
    if (!existe) cuenta = Nucleus->LeeDato("SELECT intentos FROM WEBDniAccesoB WHERE dni=:DNI", {Param("DNI", dni)});
  } catch (const std::exception& e) {
    RegLOG().Registra(e.what());
    return;
  }
  if (Trim(cuenta).empty()) return;  // not confirmed: nothing is counted
  const std::int64_t nueva = evento == "Entrada" ? 0 : StrToInt64Def(Trim(cuenta), 0) + 1;
  for (const char* tabla : {"WEBDniAcceso", "WEBDniAccesoB"})
    Nucleus->EjecutaQuery(std::string("UPDATE ") + tabla + " SET intentos=:N WHERE dni=:DNI", true,
                          {Param("N", nueva), Param("DNI", dni)});
}

void TDMVEREDADU::registraintento(const std::string& dni, const std::string& evento, const std::string& sid,
                                  const std::string& fecha) {
  std::int64_t s = 0, f = 0;
  const bool conAnalisis = TryStrToInt64(Trim(sid), s) && TryStrToInt64(Trim(fecha), f);
  const std::string sql = conAnalisis
                              ? "INSERT INTO WEBDNILOG (dni, alta, tipo, sid, fecha) VALUES (:DNI, :ALTA, :TIPO, :SID, :FECHA)"
                              : "INSERT INTO WEBDNILOG (dni, alta, tipo) VALUES (:DNI, :ALTA, :TIPO)";
  RegLOG().Registra(sql);
  Parametros p{Param("DNI", dni), ParamFecha("ALTA", Now()), Param("TIPO", evento)};
  if (conAnalisis) {
    p.push_back(Param("SID", s));
    p.push_back(Param("FECHA", f));
  }
  Nucleus->EjecutaQuery(sql, true, p);
}
