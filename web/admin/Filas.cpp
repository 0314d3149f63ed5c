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
    if (!SameText(n, "CLAVE")) Campos.SetValue(n, fila.Texto(n));
  }
}

// A form's save: the modes that write (anything else only shows the page).
bool TDMVEREDADU::GuardaFormulario() const {
  const std::string modo = UpperCase(Trim(Campos.Values("MODO")));
  return modo == "CREAR" || modo == "MODIFICAR";
}

// USR: a web user's row into the fields; the administrator and a group name
// the user, any other kind reads its own.
std::string TDMVEREDADU::FilaUsuario(const std::string& plantilla) {
  const std::string codigo = Campos.Values("CODIGO");
  const std::string quien = Usuario.Tipo == 1 || Usuario.Tipo == 2 ? codigo : Usuario.Codigo;
  std::string grupo;
  const bool existe = GrupoDe(*Nucleus, quien, grupo);
  if (existe && administracion::LeeUsuario(Usuario, quien, existe, grupo)) FilaACampos("WEBUSR", quien);
  return plantilla;
}

// GRUPO: a web group's row into the fields.
std::string TDMVEREDADU::FilaGrupo(const std::string& plantilla) {
  const std::string codigo = Campos.Values("CODIGO");
  if (administracion::LeeGrupo(Usuario, codigo)) FilaACampos("WEBGRUPOS", codigo);
  return plantilla;
}

// USRLIS: a web user's save, or his attempts count set to activate or
// deactivate him.
std::string TDMVEREDADU::FilaGuardaUsuario(const std::string& plantilla) {
  const std::string codigo = Campos.Values("CODIGO");
  TextoError.clear();
  int intentos = -1;
  if (Campos.IndexOfName("MODIFICAR.X") < 0) {
    if (Campos.IndexOfName("ACTIVAR.X") >= 0) intentos = 0;
    else if (Campos.IndexOfName("DESACTIVAR.X") >= 0) intentos = 1000;
    Campos.SetValue("INTENTOS", IntToStr(intentos));
  }
  if (intentos >= 0) {
    if (!Usuario.Repetida) {
      std::string grupo;
      const bool existe = GrupoDe(*Nucleus, codigo, grupo);
      if (administracion::CuentaUsuario(Usuario, codigo, existe, grupo))
        Nucleus->EjecutaQuery("UPDATE WEBUSR SET INTENTOS=:INTENTOS WHERE CODIGO=:CODIGO", true,
                              {Param("INTENTOS", intentos), Param("CODIGO", codigo)});
      else
        TextoError = administracion::Rechazo();
    }
    return PlantillaDe("USR");
  }
  if (Usuario.Repetida) TextoAviso = YaEnviado();
  else if (!(TextoError = ActualizaUSR()).empty()) return PlantillaDe("USR");
  else if (GuardaFormulario() && Usuario.Tipo != 0) TextoAviso = "Usuario " + AnsiUpperCase(codigo) + " grabado";
  else if (GuardaFormulario()) TextoAviso = Campos.Values("XCLAVE1").empty() ? "Sus datos se han grabado"
                                                                             : "Su contraseña se ha cambiado"_w;
  return Usuario.Tipo == 0 ? PlantillaDe("MENU") : plantilla;
}

// GRUPOLIS: a web group's save.
std::string TDMVEREDADU::FilaGuardaGrupo(const std::string& plantilla) {
  const std::string codigo = Campos.Values("CODIGO");
  TextoError.clear();
  if (Usuario.Repetida) TextoAviso = YaEnviado();
  else if (!(TextoError = ActualizaGRUPO()).empty()) return PlantillaDe("GRUPO");
  else if (GuardaFormulario()) TextoAviso = "Grupo " + AnsiUpperCase(codigo) + " grabado";
  return plantilla;
}
