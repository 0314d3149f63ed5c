// Row handlers of the request forms and of the administration pages.
#include "foundation/Fechas.h"
#include "foundation/Log.h"
#include "platform/Cp1252.h"
#include "platform/SysUtils.h"
#include "web/DMVeredadu.h"
#include "web/Fila.h"

namespace {
int FechaDe(const std::string& s) {
  const int n = StrToIntDef(Trim(s), 0);
  return n != 0 ? n : StrToFecha(Trim(s));
}
}  // namespace

std::string TDMVEREDADU::FilaPeticion(int fila, std::string plantilla) {
  if (fila == 12) {
    HazHojaCita();
    return "PETICIONL.HTM";
  }
  const int fecha = FechaDe(Campos.Values("FECHA"));
  if (fila == 10) {
    bool hay;
    {
      const TOcupado ocupado(*this);
      hay = CargaPaciente(fecha);
    }
    // A patient found keeps the lookup page; none found opens the request
    // form (or the request list) with the user's demographic defaults.
    if (hay) return plantilla;
    for (int i = 0; i < 10; ++i) {
      const std::string k = "DEMO" + IntToStr(i);
      if (Campos.Values(k).empty()) Campos.SetValue(k, Usuario.Demos[i]);
    }
    return Campos.IndexOfName("BORRAR.X") >= 0 ? std::string("PETICIONL.HTM") : "PETICION.HTM";
  }
  const std::string id = Campos.Values("XCITA");
  CargaCita(id, fila == 11 ? FechaDe(Campos.Values("XFCITA")) : fecha);
  HTMLRespuesta = HTMLPropio;
  (void)plantilla;
  return "*";
}

// Every column but the password of a web user's or group's row, into the fields.
void TDMVEREDADU::FilaACampos(const std::string& tabla, const std::string& codigo) {
  TFila fila(*Nucleus, "SELECT * FROM " + tabla + " WHERE CODIGO=:CODIGO", {Param("CODIGO", codigo)});
  if (!fila.Existe()) return;
  for (std::size_t i = 0; i < fila.Columnas(); ++i) {
    const std::string n = fila.NombreColumna(i);
    if (!SameText(n, "CLAVE")) Campos.SetValue(n, fila.Texto(n));
  }
}

// The administrator administers every user, a group the users of its own
// group, a web user only his own record.
bool TDMVEREDADU::PuedeAdministrar(const std::string& codigo) {
  if (Usuario.Tipo == 1) return true;
  if (Usuario.Tipo == 2) {
    TFila fila(*Nucleus, "SELECT GRUPO FROM WEBUSR WHERE CODIGO=:CODIGO", {Param("CODIGO", codigo)});
    return fila.Existe() && fila.Texto("GRUPO") == Usuario.Codigo;
  }
  return false;
}

std::string TDMVEREDADU::FilaAdministracion(int fila, std::string plantilla) {
  const std::string codigo = Campos.Values("CODIGO");
  switch (fila) {
    case 17: {
      const std::string quien = Usuario.Tipo == 1 || Usuario.Tipo == 2 ? codigo : Usuario.Codigo;
      if (Usuario.Tipo != 2 || quien == Usuario.Codigo || PuedeAdministrar(quien))
        FilaACampos("WEBUSR", quien);
      return plantilla;
    }
    case 18:
      if (Usuario.Tipo == 1 || (Usuario.Tipo == 2 && codigo == Usuario.Codigo))
        FilaACampos("WEBGRUPOS", codigo);
      return plantilla;
    case 19: {
      TextoError.clear();
      int intentos = -1;
      if (Campos.IndexOfName("MODIFICAR.X") < 0) {
        if (Campos.IndexOfName("ACTIVAR.X") >= 0) intentos = 0;
        else if (Campos.IndexOfName("DESACTIVAR.X") >= 0) intentos = 1000;
      }
      if (Campos.IndexOfName("MODIFICAR.X") < 0) Campos.SetValue("INTENTOS", IntToStr(intentos));
      const bool puede = intentos < 0 ? (PuedeAdministrar(codigo) || codigo == Usuario.Codigo)
                                      : PuedeAdministrar(codigo);
      if (intentos >= 0) {
        if (!Usuario.Repetida && puede)
          Nucleus->EjecutaQuery("UPDATE WEBUSR SET INTENTOS=:INTENTOS WHERE CODIGO=:CODIGO", true,
                                {Param("INTENTOS", intentos), Param("CODIGO", codigo)});
        return "USR.HTM";
      }
      if (!Usuario.Repetida && puede) {
        try {
          TextoError = ActualizaUSR();
        } catch (const ENoDisponible& e) {
          TextoError = e.what();
        }
      }
      if (!TextoError.empty()) return "USR.HTM";
      return Usuario.Tipo == 0 ? std::string("MENU.HTM") : plantilla;
    }
    case 20:
      if (Usuario.Repetida || Usuario.Tipo != 1) {
        TextoError.clear();
      } else {
        try {
          TextoError = ActualizaGRUPO();
        } catch (const ENoDisponible& e) {
          TextoError = e.what();
        }
      }
      return TextoError.empty() ? plantilla : "GRUPO.HTM";
    case 31: {
      const std::string loc = Campos.Values("XCITA");
      if (!loc.empty()) {
        // Only the administrator or whoever placed the request removes it.
        const std::string sql = Usuario.Tipo == 1
                                    ? "DELETE FROM BUZON WHERE LOCALIZADOR=:LOC"
                                    : "DELETE FROM BUZON WHERE LOCALIZADOR=:LOC AND QUIEN=:QUIEN";
        Parametros p{Param("LOC", loc)};
        if (Usuario.Tipo != 1) p.push_back(Param("QUIEN", Usuario.Codigo));
        Nucleus->EjecutaQuery(sql, true, p);
      }
      return "PETICIONL.HTM";
    }
    default:
      return plantilla;
  }
}
