// Sessions: a name=value file in the sessions folder named by the session id,
// rewritten by every accepted request, bound to the client address that wrote it.
#include "web/session/Fichero.h"

#include <cmath>
#include <random>

#include "foundation/Fechas.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/base/Files.h"
#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"
#include "web/ErroresWeb.h"
#include "web/dispatch/Entradas.h"
#include "web/session/EstadoAcceso.h"
#include "web/session/SesionId.h"
#include "web/session/SesionPerfil.h"

namespace {

// The token of the next page: never the one a save has already used, or the
// page's own save would be taken for a repeat.
std::string AccionNueva(const std::string& usada) {
  std::random_device rd;
  std::string r;
  do r = IntToStr(std::uniform_int_distribution<int>(0, 999)(rd));
  while (r == usada);
  return r;
}

// The actions that write: their token is the one a repeat is checked against.
// Other requests (a catalogue window opened from a sheet, a list) carry the
// same page's token without using it up.
bool Graba(const std::string& accion) {
  const entradas::TEntrada* fila = entradas::DeAccion(accion);
  return fila && fila->graba;
}

void UsuarioAutomatico(TUSRWEB& u) {
  u.Tipo = TipoUsuario::Automatico;
  u.Codigo = "AUTO";
  u.Condicion = "PID<>\"\"";
  u.Completos.clear();
}

bool Carga(const std::string& path, TStringList& datos) {
  try {
    datos.LoadFromFile(path);
    Tipos::TrimStrings(datos);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The file of a session: only a session id of the expected form names one
// ("XSID" stands for no session); empty otherwise.
std::string FicheroSesion(const std::string& dir, const std::string& id) {
  return EsSesionValida(id) && !SameText(id, "XSID") ? dir + id + ".AUTH" : std::string();
}

}  // namespace

namespace sesion {

TPeticionSesion DePeticion(const TPeticion& peticion, const TSesionWeb& sesionWeb) {
  return {peticion.Accion, sesionWeb.AccionPedida, sesionWeb.Intranet};
}

TStringList CamposDecididos(const TStringList& campos, const TSesionWeb& sesionWeb) {
  TStringList r = campos;
  if (r.Values("ACCIONID") != sesionWeb.AccionPedida) r.SetValue("ACCIONID", sesionWeb.AccionPedida);
  if (r.Values("INTRANET") != sesionWeb.Intranet) r.SetValue("INTRANET", sesionWeb.Intranet);
  return r;
}

TAcceso CaminoSesion(const TAjustes& ajustes, const TPeticionSesion& peticion, TSesionWeb& sesionWeb,
                     const std::string& ip) {
  TAcceso r{NoRegistrada, std::string(), std::nullopt, std::nullopt};
  TUSRWEB& u = sesionWeb.Usuario;
  TStringList datos;
  bool anonimo = false;
  std::string id = u.SesionID;
  const std::string fichero = FicheroSesion(ajustes.DirSesiones, id);
  bool cargado = !fichero.empty() && Carga(fichero, datos);
  RegLOG().Registra(ajustes.DirSesiones + SesionParaLog(id, datos.Values("USR")) + ".AUTH");
  if (cargado) {
    u.Tipo = TipoDeNumero(StrToIntDef(datos.Values("TUSR"), -1));
    RegLOG().Registra("leido " + IntToStr(NumeroDeTipo(u.Tipo)));
    sesion_perfil::Lee(datos, u,
                       sesion_perfil::kVerInformes | sesion_perfil::kValida | sesion_perfil::kConLogo |
                           sesion_perfil::kDirecto);
  } else if (Carga(ajustes.DirSesiones + "ANONIMO.", datos)) {
    anonimo = true;
    u.Tipo = TipoDeNumero(StrToIntDef(datos.Values("TUSR"), -1));
    const TDateTime ahora = Now();
    datos.SetValue("FECHA", IntToStr(InstanteToFecha(ahora)));
    datos.SetValue("HORA", IntToStr(InstanteToHora(ahora)));
    datos.SetValue("IP", ip);
    u.SesionID = id = "XSID";
    cargado = true;
  }
  r.estado = cargado ? Aceptada : NoRegistrada;
  if (!cargado && peticion.accion.rfind("CATALOGO", 0) == 0 && ajustes.CatalogoPublico) {
    r.estado = Automatico;
    UsuarioAutomatico(u);
  }
  if (r.estado != Aceptada && ajustes.IPsConfianza.IndexOf(ip) >= 0 && UpperCase(peticion.accion) == "INFORME") {
    r.estado = Automatico;
    UsuarioAutomatico(u);
  }
  if (!cargado) return r;

  if (datos.Values("IP") != ip) {
    r.estado = OtraIP;
    r.motivo = Format("IP (%s) no coincide con la esperada (%s)", ip, datos.Values("IP"));
    return r;
  }
  int fecha = 0, hora = 0;
  const bool fechaOk = TryStrToInt(datos.Values("FECHA"), fecha) && TryStrToInt(datos.Values("HORA"), hora);
  // The anonymous profile is stamped with the current time just above.
  if (fechaOk && !anonimo) {
    // In whole milliseconds, so that exactly TIEMPO minutes counts as expired.
    // The file holds whole seconds: a request in the second the file was
    // written has an age of 0 and is still accepted; only a time after now
    // is refused.
    const long long edad =
        std::llround((Now() - (FechaToInstante(fecha) + HoraToInstante(hora))) * 86400000.0);
    if (edad < 0 || edad >= ajustes.TiempoSesion * 60000LL) {
      r.estado = Caducada;
      r.motivo = Format("Tiempo de conexión excedido (%d min)"_w,
                        static_cast<long long>(std::llround(edad / 60000.0)));
    }
  }
  std::string accionId = peticion.accionId;
  int n;
  if (TryStrToInt(accionId, n) && n < 0) {
    accionId = datos.Values("ACCIONID");
    r.accionId = accionId;
  }
  u.Repetida = !accionId.empty() && accionId == datos.Values("ACCIONID");
  sesionWeb.AccionGrabada = datos.Values("ACCIONID");
  u.AccionID = AccionNueva(Graba(peticion.accion) ? accionId : sesionWeb.AccionGrabada);
  if (peticion.intranet.empty()) r.intranet = datos.Values("INTRANET");
  u.Codigo = datos.Values("USR");
  sesionWeb.Cita = StrToIntDef(datos.Values("CITA"), 0);
  u.Descripcion = datos.Values("DESCUSR");
  sesion_perfil::Lee(datos, u,
                     sesion_perfil::kImpreso | sesion_perfil::kAcceso | sesion_perfil::kDemos |
                         sesion_perfil::kConLogo);
  if (!fechaOk) {
    r.estado = FormatoFecha;
    r.motivo = Format("Formato de fecha u hora incorrecto: %s %s", datos.Values("FECHA"), datos.Values("HORA"));
  }
  return r;
}

bool EscribeSesion(const TAjustes& ajustes, const std::string& sesionId, const TStringList& claves) {
  const std::string fichero = FicheroSesion(ajustes.DirSesiones, sesionId);
  if (fichero.empty()) return true;
  // One line per key whatever the values hold: the reader splits lines at CR
  // or LF and the first line of a name wins, so a line break inside a value
  // would add keys of its own.
  std::string texto;
  for (std::size_t i = 0; i < claves.Count(); ++i) {
    const std::string nombre = claves.Names(i);
    texto += UnaLinea(nombre) + "=" + UnaLinea(claves.Values(nombre)) + "\r\n";
  }
  try {
    files::WriteAtomic(fichero, texto, files::kPrivado);
    return true;
  } catch (const std::exception& e) {
    // The routine's message names the file, and so the id: the reason alone.
    const auto* es = dynamic_cast<const EInOutError*>(&e);
    const std::string motivo = es && !es->Motivo().empty() ? es->Motivo() : std::string("error de escritura");
    RegLOG().Registra("No se pudo grabar la sesión "_w + SesionParaLog(sesionId, claves.Values("USR")) + ": " + motivo);
    return false;
  }
}

TStringList ClavesDeSesion(const TSesionWeb& sesionWeb, const TPeticionSesion& peticion, const std::string& usr,
                           const std::string& desc, const std::string& ip) {
  const TDateTime ahora = Now();
  TStringList s;
  s.SetValue("USR", usr);
  s.SetValue("DESCUSR", desc);
  s.SetValue("IP", ip);
  s.SetValue("FECHA", IntToStr(InstanteToFecha(ahora)));
  s.SetValue("HORA", IntToStr(InstanteToHora(ahora)));
  s.SetValue("TUSR", IntToStr(NumeroDeTipo(sesionWeb.Usuario.Tipo)));
  // The action token is a number; anything else is not kept. The file keeps
  // the token of the last save: a request that writes nothing leaves it, also
  // in a session that has saved nothing yet (else the "Otras pruebas" window,
  // which posts the sheet's token, would make the sheet's save a repeat).
  int accion = 0;
  const bool propio = Graba(peticion.accion);
  s.SetValue("ACCIONID", !propio ? sesionWeb.AccionGrabada
                                 : TryStrToInt(peticion.accionId, accion) ? IntToStr(accion) : "");
  s.SetValue("INTRANET", peticion.intranet);
  s.SetValue("CITA", IntToStr(sesionWeb.Cita));
  return s;
}

bool GrabaSesion(const TAjustes& ajustes, const TSesionWeb& sesionWeb, const TPeticionSesion& peticion,
                 const std::string& ip) {
  TStringList s = ClavesDeSesion(sesionWeb, peticion, sesionWeb.Usuario.Codigo, sesionWeb.Usuario.Descripcion, ip);
  sesion_perfil::Escribe(sesionWeb.Usuario, s);
  return EscribeSesion(ajustes, sesionWeb.Usuario.SesionID, s);
}

bool GrabaUso(const TAjustes& ajustes, const TPeticion& peticion, TSesionWeb& sesionWeb, const std::string& pid) {
  TUSRWEB& u = sesionWeb.Usuario;
  u.SesionID = NuevaSesionID(pid);
  TStringList s = ClavesDeSesion(sesionWeb, DePeticion(peticion, sesionWeb), pid, pid, peticion.IP);
  u.ImprimePDF = true;
  u.Valida = true;
  // The file carries the letterhead mark; this request's user keeps its own.
  TUSRWEB escrito = u;
  escrito.ConLogo = true;
  // The intranet's patient logins keep the profile's access too.
  const unsigned acceso = sesionWeb.Intranet == "1" ? sesion_perfil::kAcceso : 0u;
  sesion_perfil::Escribe(escrito, s,
                         sesion_perfil::kImpreso | sesion_perfil::kVerInformes | acceso | sesion_perfil::kValida |
                             sesion_perfil::kConLogo | sesion_perfil::kDirecto);
  return EscribeSesion(ajustes, u.SesionID, s);
}

bool AbrePortal(const TAjustes& ajustes, const TPeticion& peticion, TSesionWeb& sesionWeb, const std::string& dni,
                const std::string& nombre) {
  TUSRWEB& u = sesionWeb.Usuario;
  u.Tipo = TipoUsuario::Ninguno;  // a patient's session
  u.Codigo = dni;
  u.SesionID = NuevaSesionID(dni);
  TStringList s = ClavesDeSesion(sesionWeb, DePeticion(peticion, sesionWeb), dni, nombre, peticion.IP);
  TUSRWEB paciente;
  paciente.ImprimePDF = paciente.VerInformes = paciente.Valida = paciente.ConLogo = true;
  sesion_perfil::Escribe(paciente, s,
                         sesion_perfil::kImpreso | sesion_perfil::kVerInformes | sesion_perfil::kValida |
                             sesion_perfil::kConLogo);
  if (FicheroSesion(ajustes.DirSesiones, u.SesionID).empty() || !EscribeSesion(ajustes, u.SesionID, s)) {
    u.SesionID.clear();  // never saved: no page may offer it
    RegLOG().Registra("No se ha podido abrir la sesión"_w);
    return false;
  }
  sesionWeb.SesionAceptada = true;
  return true;
}

std::string CierraSesion(const TAjustes& ajustes, TSesionWeb& sesionWeb) {
  // The session check has just accepted (and rewritten) the file: it goes,
  // and the page that follows carries no session.
  const std::string id = sesionWeb.Usuario.SesionID;
  if (const std::string fichero = FicheroSesion(ajustes.DirSesiones, id); !fichero.empty()) {
    if (files::FileExists(fichero) && !files::DeleteFile(fichero)) {
      RegLOG().Registra("No se pudo cerrar la sesión "_w + SesionParaLog(id, sesionWeb.Usuario.Codigo));
      throw EMensajeWeb("No se ha podido cerrar la sesión"_w);
    }
    RegLOG().Registra("Sesión cerrada "_w + SesionParaLog(id, sesionWeb.Usuario.Codigo));
  }
  sesionWeb.Usuario.SesionID.clear();
  sesionWeb.SesionAceptada = false;
  return "Ha salido: su sesión está cerrada."_w;
}

}  // namespace sesion

