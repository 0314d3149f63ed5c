// The patient portal's registration, confirmation and new password, and its
// event log: accounts of the laboratory's patients (WEBDniAcceso) and of
// patients known to the remote report service (WEBDniAccesoB).
#include <cmath>

#include "foundation/Escapado.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/crypto/Digest.h"
#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"
#include "web/DMVeredadu.h"
#include "web/Fila.h"
#include "web/portal/Portal.h"

namespace {

// Failed access codes at registration, by DNI, before registration is refused.
const char kFallosRegistro[] = "REGISTROWEB:";
// Requests for a new password whose e-mail is not the account's, by DNI.
const char kFallosNuevaClave[] = "WEBNUEVACLAVE:";

int Numero(const std::string& s, std::size_t desde, std::size_t n) {
  if (s.size() < desde + n) return 0;
  int v = 0;
  return TryStrToInt(s.substr(desde, n), v) ? v : 0;
}

}  // namespace

std::string TDMVEREDADU::PaginaPortal(const std::string& fichero,
                                      const std::vector<std::pair<std::string, std::string>>& valores,
                                      bool publicidad) const {
  std::string pagina = Tipos::StringFromFile(files::FindIgnoreCase(Ajustes_.DirPrograma, fichero));
  // The registration form's choice of the laboratory's mail, kept as it was.
  pagina = StringReplace(pagina, "[PUBLI]",
                         std::string("<input type=\"checkbox\" name=\"PUBLI\" value=\"X\"") +
                             (publicidad ? " checked" : "") + ">",
                         rfReplaceAll);
  for (const auto& [marca, valor] : valores) {
    const std::string v = marca == "[LISTA]" ? valor : escapa::HTML(valor);
    std::size_t p = 0;
    while ((p = pagina.find(marca, p)) != std::string::npos) {
      pagina.replace(p, marca.size(), v);
      p += v.size();
    }
  }
  return pagina;
}

std::string TDMVEREDADU::PaginaPortalO(const std::string& fichero, const std::string& antigua,
                                       const std::vector<std::pair<std::string, std::string>>& valores) const {
  const bool propia = files::FileExists(files::FindIgnoreCase(Ajustes_.DirPrograma, fichero));
  return PaginaPortal(propia ? fichero : antigua, valores);
}

std::string TDMVEREDADU::HazRegistro(const std::string& dni, const std::string& clave, const std::string& email,
                                     const std::string& code, const std::string& publi) {
  // The form again keeps what was typed, except the password and the access
  // code, which a page never shows.
  auto error = [&](const std::string& texto) {
    return PaginaPortal("NoERROR.htm", {{"[ERROR]", texto}, {"[DNI]", dni}, {"[EMAIL]", email}}, publi == "X");
  };
  if (!portal::EmailAceptable(email)) return error("Email \"" + email + "\" erróneo"_w);
  // Counted before the code is compared; locked, or not recorded, the
  // answer is that of a wrong code.
  if (CuentaIntentoPaciente(kFallosRegistro + dni) != Intento::Contado)
    return PaginaPortal("NoCodigoAcceso.htm", {{"[DNI]", dni}});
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
  if (!existe) return PaginaPortal("NoDNI.htm", {{"[DNI]", dni}});
  RegLOG().Registra("K1: ");
  if (guardado.empty() || guardado != code) return PaginaPortal("NoCodigoAcceso.htm", {{"[DNI]", dni}});
  AciertoPaciente(kFallosRegistro + dni);
  const std::string confirma = portal::NuevaConfirmacion(dni);
  // The confirmation text reaches the mail only: shown on the page, it
  // would confirm the account without the mail.
  const std::string pagina =
      PaginaPortal("EnvioDNI.htm", {{"[DNI]", dni}, {"[EMAIL]", email}, {"[CONFIRMA]", ""}});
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
  if (!CorreoPortal(dni, email, confirma))
    return error("No se ha podido enviar el correo de confirmación a "_w + email +
                 ": vuelva a registrarse más tarde"_w);
  return pagina;
}

std::string TDMVEREDADU::HazConfirmaDNI(const std::string& dni, const std::string& confirma) {
  bool remoto = false;
  std::string guardado = Nucleus->LeeDato("SELECT confirmante FROM WEBDniAcceso WHERE dni=:DNI", {Param("DNI", dni)});
  if (guardado.empty()) {
    guardado = Nucleus->LeeDato("SELECT confirmante FROM WEBDniAccesoB WHERE dni=:DNI", {Param("DNI", dni)});
    remoto = true;
  }
  // No stored text matches nothing, an empty one included.
  if (guardado.empty() || guardado != confirma) return PaginaPortal("NoCoincideDNI.htm", {{"[DNI]", dni}});
  TDateTime dia = 0, hora = 0;
  bool tarde = !TryEncodeDate(Numero(confirma, 0, 4), Numero(confirma, 4, 2), Numero(confirma, 6, 2), dia) ||
               !TryEncodeTime(Numero(confirma, 8, 2), Numero(confirma, 10, 2), Numero(confirma, 12, 2), 0, hora);
  if (!tarde) {
    const long long segundos = std::llround((Now() - (dia + hora)) * 86400.0);
    // A time after now cannot come from this server's clock: not accepted.
    if (segundos < 0 || segundos >= 86400) {
      tarde = true;
    } else {
      const long long hhnnss = (segundos / 3600) * 10000 + (segundos / 60 % 60) * 100 + segundos % 60;
      std::string texto = IntToStr(hhnnss);
      texto.insert(0, 6 - texto.size(), '0');
      RegLOG().Registra("tiempo " + texto);
      tarde = hhnnss > 60000;
    }
  }
  if (tarde) return PaginaPortal("Mas30DNI.htm", {{"[DNI]", dni}});
  // A new password asked for with this text takes effect now.
  const std::string fichero = FicheroNuevaClave(dni);
  std::string nueva;
  if (files::FileExists(fichero)) {
    try {
      const TStringList pendiente(files::ReadWhole(fichero));
      if (pendiente.Values("CONFIRMA") == confirma) nueva = pendiente.Values("PWD");
    } catch (const std::exception& e) {
      RegLOG().Registra(e.what());
    }
  }
  // The link is used once: the text is cleared with the activation, and
  // only the request that clears it activates.
  const std::string tabla = remoto ? "WEBDniAccesoB" : "WEBDniAcceso";
  Parametros p{Param("DNI", dni), Param("CONF", confirma)};
  if (!nueva.empty()) p.push_back(Param("PWD", nueva));
  bool activada = false;
  try {
    TFila f(*Nucleus,
            "WITH X AS (SELECT 1) UPDATE " + tabla + " SET intentos=0, confirmante=NULL" +
                (nueva.empty() ? "" : ", pwd=:PWD") + " WHERE dni=:DNI AND confirmante=:CONF RETURNING dni",
            p);
    activada = f.Existe();
  } catch (const std::exception& e) {
    RegLOG().Registra(std::string("Error en: ") + e.what());
  }
  if (!activada) return PaginaPortal("NoCoincideDNI.htm", {{"[DNI]", dni}});
  files::DeleteFile(fichero);
  if (!nueva.empty()) return PaginaPortalO("NuevaClaveActivada.htm", "ActivadoDNI.htm", {{"[DNI]", dni}});
  return PaginaPortal("ActivadoDNI.htm", {{"[DNI]", dni}});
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
    return PaginaPortalO("NuevaClaveEnviada.htm", "EnvioDNI.htm", {{"[DNI]", dni}, {"[EMAIL]", email}, {"[CONFIRMA]", ""}});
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
      files::WriteAtomic(FicheroNuevaClave(dni), pendiente.Text(), files::kPrivado);
    } catch (const std::exception& e) {
      RegLOG().Registra(std::string("Nueva clave sin guardar, sin correo: ") + e.what());
      return;
    }
    Nucleus->EjecutaQuery(std::string("UPDATE ") + (remoto ? "WEBDniAccesoB" : "WEBDniAcceso") +
                              " SET confirmante=:CONF WHERE dni=:DNI",
                          true, {Param("CONF", confirma), Param("DNI", dni)});
    CorreoPortal(dni, Trim(email), confirma, true);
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

std::string TDMVEREDADU::FicheroNuevaClave(const std::string& dni) const {
  return Ajustes_.DirSesiones + "NUEVACLAVE_" + MD5Hex(dni) + ".AUTH";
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
