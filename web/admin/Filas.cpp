// The action rows of the administration pages: a web user's or group's row
// into the form, and the saves and attempt counts of the forms, each as the
// administration rule grants it.
#include "foundation/Log.h"
#include "platform/text/Cp1252.h"
#include "platform/base/SysUtils.h"
#include "web/DMVeredadu.h"
#include "web/Fila.h"
#include "web/admin/Derechos.h"

namespace {

// The stored group of a web user; false when the code has no row.
bool GrupoDe(TNucleus& n, const std::string& codigo, std::string& grupo) {
  TFila fila(n, "SELECT GRUPO FROM WEBUSR WHERE CODIGO=:CODIGO", {Param("CODIGO", codigo)});
  grupo = fila.Texto("GRUPO");
  return fila.Existe();
}

std::string YaEnviado() { return "Este formulario ya se había enviado: no se graba otra vez"_w; }

}  // namespace

// Every column but the password of a web user's or group's row, into the fields.
void TDMVEREDADU::FilaACampos(const std::string& tabla, const std::string& codigo) {
  TFila fila(*Nucleus, "SELECT * FROM " + tabla + " WHERE CODIGO=:CODIGO", {Param("CODIGO", codigo)});
  if (!fila.Existe()) return;
  for (std::size_t i = 0; i < fila.Columnas(); ++i) {
    const std::string n = fila.NombreColumna(i);
    if (!SameText(n, "CLAVE")) Peticion_.Campos.SetValue(n, fila.Texto(n));
  }
}

// A form's save: the modes that write (anything else only shows the page).
bool TDMVEREDADU::GuardaFormulario() const {
  const std::string modo = UpperCase(Trim(Peticion_.Campos.Values("MODO")));
  return modo == "CREAR" || modo == "MODIFICAR";
}

// USR: a web user's row into the fields; the administrator and a group name
// the user, any other kind reads its own.
std::string TDMVEREDADU::FilaUsuario(const std::string& plantilla) {
  const std::string codigo = Peticion_.Campos.Values("CODIGO");
  const std::string quien = Sesion_.Usuario.Tipo == 1 || Sesion_.Usuario.Tipo == 2 ? codigo : Sesion_.Usuario.Codigo;
  std::string grupo;
  const bool existe = GrupoDe(*Nucleus, quien, grupo);
  if (existe && administracion::LeeUsuario(Sesion_.Usuario, quien, existe, grupo)) FilaACampos("WEBUSR", quien);
  return plantilla;
}

// GRUPO: a web group's row into the fields.
std::string TDMVEREDADU::FilaGrupo(const std::string& plantilla) {
  const std::string codigo = Peticion_.Campos.Values("CODIGO");
  if (administracion::LeeGrupo(Sesion_.Usuario, codigo)) FilaACampos("WEBGRUPOS", codigo);
  return plantilla;
}

// USRLIS: a web user's save, or his attempts count set to activate or
// deactivate him.
std::string TDMVEREDADU::FilaGuardaUsuario(const std::string& plantilla) {
  const std::string codigo = Peticion_.Campos.Values("CODIGO");
  Respuesta_.TextoError.clear();
  int intentos = -1;
  if (Peticion_.Campos.IndexOfName("MODIFICAR.X") < 0) {
    if (Peticion_.Campos.IndexOfName("ACTIVAR.X") >= 0) intentos = 0;
    else if (Peticion_.Campos.IndexOfName("DESACTIVAR.X") >= 0) intentos = 1000;
    Peticion_.Campos.SetValue("INTENTOS", IntToStr(intentos));
  }
  if (intentos >= 0) {
    if (!Sesion_.Usuario.Repetida) {
      std::string grupo;
      const bool existe = GrupoDe(*Nucleus, codigo, grupo);
      if (administracion::CuentaUsuario(Sesion_.Usuario, codigo, existe, grupo))
        Nucleus->EjecutaQuery("UPDATE WEBUSR SET INTENTOS=:INTENTOS WHERE CODIGO=:CODIGO", true,
                              {Param("INTENTOS", intentos), Param("CODIGO", codigo)});
      else
        Respuesta_.TextoError = administracion::Rechazo();
    }
    return PlantillaDe("USR");
  }
  if (Sesion_.Usuario.Repetida) Respuesta_.TextoAviso = YaEnviado();
  else if (!(Respuesta_.TextoError = ActualizaUSR()).empty()) return PlantillaDe("USR");
  else if (GuardaFormulario() && Sesion_.Usuario.Tipo != 0) Respuesta_.TextoAviso = "Usuario " + AnsiUpperCase(codigo) + " grabado";
  else if (GuardaFormulario()) Respuesta_.TextoAviso = Peticion_.Campos.Values("XCLAVE1").empty() ? "Sus datos se han grabado"
                                                                             : "Su contraseña se ha cambiado"_w;
  return Sesion_.Usuario.Tipo == 0 ? PlantillaDe("MENU") : plantilla;
}

// GRUPOLIS: a web group's save.
std::string TDMVEREDADU::FilaGuardaGrupo(const std::string& plantilla) {
  const std::string codigo = Peticion_.Campos.Values("CODIGO");
  Respuesta_.TextoError.clear();
  if (Sesion_.Usuario.Repetida) Respuesta_.TextoAviso = YaEnviado();
  else if (!(Respuesta_.TextoError = ActualizaGRUPO()).empty()) return PlantillaDe("GRUPO");
  else if (GuardaFormulario()) Respuesta_.TextoAviso = "Grupo " + AnsiUpperCase(codigo) + " grabado";
  return plantilla;
}
