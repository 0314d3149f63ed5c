// Sessions: a name=value file in the sessions folder named by the session id,
// rewritten by every accepted request, bound to the client address that wrote it.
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
#include "web/DMVeredadu.h"
#include "web/SesionPerfil.h"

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
  for (const char* a : {"PETICIONV", "USRLIS", "GRUPOLIS", "BORRABUZON"})
    if (SameText(accion, a)) return true;
  return false;
}

void UsuarioAutomatico(TUSRWEB& u) {
  u.Tipo = 4;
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

bool TDMVEREDADU::CaminoSesion(const std::string& ip, int& estado, std::string& motivo) {
  TStringList datos;
  bool anonimo = false;
  std::string id = Sesion_.Usuario.SesionID;
  const std::string fichero = FicheroSesion(Ajustes_.DirSesiones, id);
  RegLOG().Registra(Ajustes_.DirSesiones + SesionParaLog(id) + ".AUTH");
  bool cargado = !fichero.empty() && Carga(fichero, datos);
  if (cargado) {
    Sesion_.Usuario.Tipo = StrToIntDef(datos.Values("TUSR"), -1);
    RegLOG().Registra("leido " + IntToStr(Sesion_.Usuario.Tipo));
    sesion_perfil::Lee(datos, Sesion_.Usuario,
                       sesion_perfil::kVerInformes | sesion_perfil::kValida | sesion_perfil::kConLogo |
                           sesion_perfil::kDirecto);
  } else if (Carga(Ajustes_.DirSesiones + "ANONIMO.", datos)) {
    anonimo = true;
    Sesion_.Usuario.Tipo = StrToIntDef(datos.Values("TUSR"), -1);
    const TDateTime ahora = Now();
    datos.SetValue("FECHA", IntToStr(InstanteToFecha(ahora)));
    datos.SetValue("HORA", IntToStr(InstanteToHora(ahora)));
    datos.SetValue("IP", ip);
    Sesion_.Usuario.SesionID = id = "XSID";
    cargado = true;
  }
  estado = cargado ? Aceptada : NoRegistrada;
  if (!cargado && Peticion_.Accion.rfind("CATALOGO", 0) == 0 && Ajustes_.CatalogoPublico) {
    estado = Automatico;
    UsuarioAutomatico(Sesion_.Usuario);
  }
  if (estado != Aceptada && Ajustes_.IPsConfianza.IndexOf(ip) >= 0 && UpperCase(Peticion_.Accion) == "INFORME") {
    estado = Automatico;
    UsuarioAutomatico(Sesion_.Usuario);
  }
  if (!cargado) return false;

  if (datos.Values("IP") != ip) {
    estado = OtraIP;
    motivo = Format("IP (%s) no coincide con la esperada (%s)", ip, datos.Values("IP"));
    return false;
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
    if (edad < 0 || edad >= Ajustes_.TiempoSesion * 60000LL) {
      estado = Caducada;
      motivo = Format("Tiempo de conexión excedido (%d min)"_w,
                      static_cast<long long>(std::llround(edad / 60000.0)));
    }
  }
  std::string accionId = Peticion_.Campos.Values("ACCIONID");
  int n;
  if (TryStrToInt(accionId, n) && n < 0) {
    accionId = datos.Values("ACCIONID");
    Peticion_.Campos.SetValue("ACCIONID", accionId);
  }
  Sesion_.Usuario.Repetida = !accionId.empty() && accionId == datos.Values("ACCIONID");
  Sesion_.AccionGrabada = datos.Values("ACCIONID");
  Sesion_.Usuario.AccionID = AccionNueva(Graba(Peticion_.Accion) ? accionId : Sesion_.AccionGrabada);
  if (Peticion_.Campos.Values("INTRANET").empty()) Peticion_.Campos.SetValue("INTRANET", datos.Values("INTRANET"));
  Sesion_.Usuario.Codigo = datos.Values("USR");
  Sesion_.Cita = StrToIntDef(datos.Values("CITA"), 0);
  Sesion_.Usuario.Descripcion = datos.Values("DESCUSR");
  sesion_perfil::Lee(datos, Sesion_.Usuario,
                     sesion_perfil::kImpreso | sesion_perfil::kAcceso | sesion_perfil::kDemos |
                         sesion_perfil::kConLogo);
  if (!fechaOk) {
    estado = FormatoFecha;
    motivo = Format("Formato de fecha u hora incorrecto: %s %s", datos.Values("FECHA"),
                    datos.Values("HORA"));
  }
  return estado == Aceptada;
}

bool TDMVEREDADU::EscribeSesion(const TStringList& claves) {
  const std::string fichero = FicheroSesion(Ajustes_.DirSesiones, Sesion_.Usuario.SesionID);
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
    RegLOG().Registra("No se pudo grabar la sesión "_w + SesionParaLog(Sesion_.Usuario.SesionID) + ": " +
                      e.what());
    return false;
  }
}

// The keys every session file starts with, in their order: who, from where,
// when, what kind of user, and the request's token, intranet mark and appointment.
TStringList TDMVEREDADU::ClavesDeSesion(const std::string& usr, const std::string& desc,
                                        const std::string& ip) const {
  const TDateTime ahora = Now();
  TStringList s;
  s.SetValue("USR", usr);
  s.SetValue("DESCUSR", desc);
  s.SetValue("IP", ip);
  s.SetValue("FECHA", IntToStr(InstanteToFecha(ahora)));
  s.SetValue("HORA", IntToStr(InstanteToHora(ahora)));
  s.SetValue("TUSR", IntToStr(Sesion_.Usuario.Tipo));
  // The action token is a number; anything else is not kept. The file keeps
  // the token of the last save: a request that writes nothing leaves it, also
  // in a session that has saved nothing yet (else the "Otras pruebas" window,
  // which posts the sheet's token, would make the sheet's save a repeat).
  int accion = 0;
  const bool propio = Graba(Peticion_.Accion);
  s.SetValue("ACCIONID", !propio ? Sesion_.AccionGrabada
                                 : TryStrToInt(Peticion_.Campos.Values("ACCIONID"), accion) ? IntToStr(accion) : "");
  s.SetValue("INTRANET", Peticion_.Campos.Values("INTRANET"));
  s.SetValue("CITA", IntToStr(Sesion_.Cita));
  return s;
}

bool TDMVEREDADU::GrabaSesion(const std::string& ip) {
  TStringList s = ClavesDeSesion(Sesion_.Usuario.Codigo, Sesion_.Usuario.Descripcion, ip);
  sesion_perfil::Escribe(Sesion_.Usuario, s);
  return EscribeSesion(s);
}

bool TDMVEREDADU::GrabaUso() {
  Sesion_.Usuario.SesionID = NuevaSesionID(Listado_.ListaPID);
  TStringList s = ClavesDeSesion(Listado_.ListaPID, Listado_.ListaPID, Peticion_.Campos.Values("IP"));
  Sesion_.Usuario.ImprimePDF = true;
  Sesion_.Usuario.Valida = true;
  // The file carries the letterhead mark; this request's user keeps its own.
  TUSRWEB escrito = Sesion_.Usuario;
  escrito.ConLogo = true;
  // The intranet's patient logins keep the profile's access too.
  const unsigned acceso = Peticion_.Campos.Values("INTRANET") == "1" ? sesion_perfil::kAcceso : 0u;
  sesion_perfil::Escribe(escrito, s,
                         sesion_perfil::kImpreso | sesion_perfil::kVerInformes | acceso | sesion_perfil::kValida |
                             sesion_perfil::kConLogo | sesion_perfil::kDirecto);
  return EscribeSesion(s);
}

bool TDMVEREDADU::CompruebaUSR(const std::string& password, const std::string& ip,
                               std::string& motivo) {
  Sesion_.Usuario.Tipo = -1;
  motivo.clear();
  int estado = NoRegistrada;
  const bool login = Peticion_.Accion == "ACCESO" || Sesion_.Usuario.SesionID.empty();
  if (!login) {
    CaminoSesion(ip, estado, motivo);
  } else {
    RegLOG().Registra("comprueba los datos " + Sesion_.Usuario.Codigo);
    estado = Incorrecto;
    const TStringList ajustes = AjustesLogon();
    const std::string& codigo = Sesion_.Usuario.Codigo;
    if (StrToIntDef(Trim(ajustes.Values("ldap")), 0) > 0 && codigo != "ADMIN")
      estado = CheckLDAP(codigo, password, ajustes) == 0 ? Aceptada : Incorrecto;
    if (estado != Aceptada) {
      estado = CheckUSR(codigo, password, ip);
      if (estado != Aceptada) estado = CheckGRP(codigo, password);
    }
    if (estado == Aceptada) {
      CargaUSR();
      LOPD1(ip, 4);
    } else {
      LOPD1(ip, 3);
    }
    Sesion_.Usuario.SesionID = NuevaSesionID(codigo);
  }
  switch (estado) {
    case Aceptada:
      // A login whose session could not be saved opens nothing: its id would
      // be refused by the next request.
      if (!GrabaSesion(ip) && login) {
        Sesion_.Usuario.SesionID.clear();  // never saved: no page may offer it
        throw EMensajeWeb("No se ha podido abrir la sesión"_w);
      }
      break;
    case NoRegistrada: motivo = "Sesión no registrada"_w; break;
    case Incorrecto: motivo = "Usuario y/o contraseña incorrectos"_w; break;
    case Intentos: motivo = "Número máximo de intentos excedido"_w; break;
    case Desactivado: motivo = "Usuario desactivado"; break;
    default: break;
  }
  return estado == Aceptada || estado == Automatico;
}

void TDMVEREDADU::CierraSesion() {
  // The session check has just accepted (and rewritten) the file: it goes,
  // and the page that follows carries no session.
  const std::string id = Sesion_.Usuario.SesionID;
  if (const std::string fichero = FicheroSesion(Ajustes_.DirSesiones, id); !fichero.empty()) {
    if (files::FileExists(fichero) && !files::DeleteFile(fichero)) {
      RegLOG().Registra("No se pudo cerrar la sesión "_w + SesionParaLog(id));
      throw EMensajeWeb("No se ha podido cerrar la sesión"_w);
    }
    RegLOG().Registra("Sesión cerrada "_w + SesionParaLog(id));
  }
  Sesion_.Usuario.SesionID.clear();
  Sesion_.SesionAceptada = false;
  Respuesta_.TextoAviso = "Ha salido: su sesión está cerrada."_w;
}
