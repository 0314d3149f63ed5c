// Row handlers of the request forms and of the administration pages.
#include "foundation/Fechas.h"
#include "foundation/Log.h"
#include "platform/text/Cp1252.h"
#include "platform/base/SysUtils.h"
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

// A request of the mailbox is removed by the administrator or by its own
// centre: the group the request sheet wrote as QUIEN. A request that is not
// removed says so on the page.
void TDMVEREDADU::BorraSolicitud(const std::string& loc) {
  bool existe = false;
  std::string dueno;
  {
    TFila f(*Nucleus, "SELECT QUIEN FROM BUZON WHERE LOCALIZADOR=:LOC", {Param("LOC", loc)});
    existe = f.Existe();
    dueno = f.Texto("QUIEN");
  }
  if (!existe) {
    TextoError = "La solicitud " + loc + " no existe: no se ha borrado";
    return;
  }
  if (Usuario.Tipo != 1 && dueno != Usuario.Grupo) {
    RegLOG().Registra("Solicitud de otro grupo: " + loc);
    TextoError = "La solicitud " + loc + " no es de su centro: no se ha borrado";
    return;
  }
  const std::string sql = Usuario.Tipo == 1 ? "DELETE FROM BUZON WHERE LOCALIZADOR=:LOC"
                                            : "DELETE FROM BUZON WHERE LOCALIZADOR=:LOC AND QUIEN=:QUIEN";
  Parametros p{Param("LOC", loc)};
  if (Usuario.Tipo != 1) p.push_back(Param("QUIEN", Usuario.Grupo));
  try {
    Nucleus->EjecutaQuery(sql, false, p);
  } catch (const std::exception& e) {
    RegLOG().Registra(std::string("Error al borrar la solicitud: ") + e.what());
    TextoError = "No se ha podido borrar la solicitud " + loc;
  }
}

std::string TDMVEREDADU::FilaAdministracion(int fila, std::string plantilla) {
  switch (fila) {
    case 17: case 18: case 19: case 20:
      return FilaUsuarios(fila, plantilla);
    case 31: {
      const std::string loc = Campos.Values("XCITA");
      if (!loc.empty()) BorraSolicitud(loc);
      return "PETICIONL.HTM";
    }
    default:
      return plantilla;
  }
}
