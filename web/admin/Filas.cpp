// The action rows of the administration pages: a web user's or group's row
// into the form, and the saves and attempt counts of the forms, each as the
// administration rule grants it.
#include "web/admin/Administracion.h"

#include "foundation/Log.h"
#include "platform/text/Cp1252.h"
#include "platform/base/SysUtils.h"
#include "web/Fila.h"
#include "web/admin/Derechos.h"

namespace administracion {

namespace {

// The stored group of a web user; false when the code has no row.
bool GrupoDe(TNucleus& n, const std::string& codigo, std::string& grupo) {
  TFila fila(n, "SELECT GRUPO FROM WEBUSR WHERE CODIGO=:CODIGO", {Param("CODIGO", codigo)});
  grupo = fila.Texto("GRUPO");
  return fila.Existe();
}

std::string YaEnviado() { return "Este formulario ya se había enviado: no se graba otra vez"_w; }

// Every column but the password of a web user's or group's row.
TColumnas Columnas(TNucleus& n, const std::string& tabla, const std::string& codigo) {
  TColumnas r;
  TFila fila(n, "SELECT * FROM " + tabla + " WHERE CODIGO=:CODIGO", {Param("CODIGO", codigo)});
  if (!fila.Existe()) return r;
  for (std::size_t i = 0; i < fila.Columnas(); ++i) {
    const std::string nombre = fila.NombreColumna(i);
    if (!SameText(nombre, "CLAVE")) r.emplace_back(nombre, fila.Texto(nombre));
  }
  return r;
}

// A form's save: the modes that write (anything else only shows the page).
bool GuardaFormulario(const TStringList& campos) {
  const std::string modo = UpperCase(Trim(campos.Values("MODO")));
  return modo == "CREAR" || modo == "MODIFICAR";
}

}  // namespace

TColumnas FilaUsuario(TNucleus& n, const TUSRWEB& usuario, const std::string& codigo) {
  const std::string quien = usuario.Tipo == TipoUsuario::Administrador || usuario.Tipo == TipoUsuario::Grupo ? codigo : usuario.Codigo;
  std::string grupo;
  const bool existe = GrupoDe(n, quien, grupo);
  if (existe && LeeUsuario(usuario, quien, existe, grupo)) return Columnas(n, "WEBUSR", quien);
  return {};
}

TColumnas FilaGrupo(TNucleus& n, const TUSRWEB& usuario, const std::string& codigo) {
  if (LeeGrupo(usuario, codigo)) return Columnas(n, "WEBGRUPOS", codigo);
  return {};
}

std::optional<int> IntentosPedidos(const TStringList& campos) {
  if (campos.IndexOfName("MODIFICAR.X") >= 0) return std::nullopt;
  if (campos.IndexOfName("ACTIVAR.X") >= 0) return 0;
  if (campos.IndexOfName("DESACTIVAR.X") >= 0) return 1000;
  return -1;
}

TGuardado GuardaFormaUsuario(TNucleus& n, const TUSRWEB& usuario, const TAjustes& ajustes, const TStringList& campos) {
  const std::string codigo = campos.Values("CODIGO");
  TGuardado r;
  const int intentos = IntentosPedidos(campos).value_or(-1);
  if (intentos >= 0) {
    if (!usuario.Repetida) {
      std::string grupo;
      const bool existe = GrupoDe(n, codigo, grupo);
      if (CuentaUsuario(usuario, codigo, existe, grupo))
        n.EjecutaQuery("UPDATE WEBUSR SET INTENTOS=:INTENTOS WHERE CODIGO=:CODIGO", true,
                       {Param("INTENTOS", intentos), Param("CODIGO", codigo)});
      else
        r.error = Rechazo();
    }
    r.pagina = Siguiente::Usuario;
    return r;
  }
  if (usuario.Repetida) {
    r.aviso = YaEnviado();
  } else if (!(r.error = ActualizaUSR(n, usuario, ajustes, campos)).empty()) {
    r.pagina = Siguiente::Usuario;
    return r;
  } else if (GuardaFormulario(campos) && usuario.Tipo != TipoUsuario::Web) {
    r.aviso = "Usuario " + AnsiUpperCase(codigo) + " grabado";
  } else if (GuardaFormulario(campos)) {
    r.aviso = campos.Values("XCLAVE1").empty() ? "Sus datos se han grabado" : "Su contraseña se ha cambiado"_w;
  }
  if (usuario.Tipo == TipoUsuario::Web) r.pagina = Siguiente::Menu;
  return r;
}

TGuardado GuardaFormaGrupo(TNucleus& n, const TUSRWEB& usuario, const TAjustes& ajustes, const TStringList& campos) {
  const std::string codigo = campos.Values("CODIGO");
  TGuardado r;
  if (usuario.Repetida) {
    r.aviso = YaEnviado();
  } else if (!(r.error = ActualizaGRUPO(n, usuario, ajustes, campos)).empty()) {
    r.pagina = Siguiente::Grupo;
  } else if (GuardaFormulario(campos)) {
    r.aviso = "Grupo " + AnsiUpperCase(codigo) + " grabado";
  }
  return r;
}

}  // namespace administracion
