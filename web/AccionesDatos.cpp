// Row handlers of the request forms and of the administration pages.
#include "foundation/Fechas.h"
#include "foundation/Log.h"
#include "platform/text/Cp1252.h"
#include "platform/base/SysUtils.h"
#include "web/DMVeredadu.h"
#include "web/Fila.h"
#include "web/admin/Administracion.h"

namespace {
int FechaDe(const std::string& s) {
  const int n = StrToIntDef(Trim(s), 0);
  return n != 0 ? n : StrToFecha(Trim(s));
}

// The columns of a web user's or group's row into the request fields.
void ACampos(TStringList& campos, const administracion::TColumnas& columnas) {
  for (const auto& [nombre, valor] : columnas) campos.SetValue(nombre, valor);
}

// A form's save into the answer: its error text and its notice. Returns the
// action whose template follows, nullptr for the row's own.
const char* Anota(TRespuesta& respuesta, const administracion::TGuardado& guardado) {
  respuesta.TextoError = guardado.error;
  if (!guardado.aviso.empty()) respuesta.TextoAviso = guardado.aviso;
  switch (guardado.pagina) {
    case administracion::Siguiente::Usuario: return "USR";
    case administracion::Siguiente::Grupo: return "GRUPO";
    case administracion::Siguiente::Menu: return "MENU";
    case administracion::Siguiente::Fila: break;
  }
  return nullptr;
}
}  // namespace

// PETICIONV: the request sheet is saved; the page is the request list's.
std::string TDMVEREDADU::FilaHojaCita(const std::string&) {
  HazHojaCita();
  return PlantillaDe("PETICIONL");
}

// HISTORIA: the patient lookup. A patient found keeps the lookup page; none
// found opens the request form (or the request list) with the user's
// demographic defaults.
std::string TDMVEREDADU::FilaHistoria(const std::string& plantilla) {
  const int fecha = FechaDe(Peticion_.Campos.Values("FECHA"));
  bool hay;
  {
    const TOcupado ocupado(*this);
    hay = CargaPaciente(fecha);
  }
  if (hay) return plantilla;
  for (int i = 0; i < 10; ++i) {
    const std::string k = "DEMO" + IntToStr(i);
    if (Peticion_.Campos.Values(k).empty()) Peticion_.Campos.SetValue(k, Sesion_.Usuario.Demos[i]);
  }
  return PlantillaDe(Peticion_.Campos.IndexOfName("BORRAR.X") >= 0 ? "PETICIONL" : "PETICION");
}

// PETICION and PETICIONN: a request into its form, the form as the whole
// answer. PETICION takes the request's date from XFCITA, PETICIONN from FECHA.
std::string TDMVEREDADU::CitaEnFormulario(int fecha) {
  CargaCita(Peticion_.Campos.Values("XCITA"), fecha);
  Respuesta_.HTMLRespuesta = Respuesta_.HTMLPropio;
  return "*";
}

std::string TDMVEREDADU::FilaPeticion(const std::string&) {
  return CitaEnFormulario(FechaDe(Peticion_.Campos.Values("XFCITA")));
}

std::string TDMVEREDADU::FilaPeticionPorFecha(const std::string&) {
  return CitaEnFormulario(FechaDe(Peticion_.Campos.Values("FECHA")));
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
    Respuesta_.TextoError = "La solicitud " + loc + " no existe: no se ha borrado";
    return;
  }
  if (Sesion_.Usuario.Tipo != 1 && dueno != Sesion_.Usuario.Grupo) {
    RegLOG().Registra("Solicitud de otro grupo: " + loc);
    Respuesta_.TextoError = "La solicitud " + loc + " no es de su centro: no se ha borrado";
    return;
  }
  const std::string sql = Sesion_.Usuario.Tipo == 1 ? "DELETE FROM BUZON WHERE LOCALIZADOR=:LOC"
                                            : "DELETE FROM BUZON WHERE LOCALIZADOR=:LOC AND QUIEN=:QUIEN";
  Parametros p{Param("LOC", loc)};
  if (Sesion_.Usuario.Tipo != 1) p.push_back(Param("QUIEN", Sesion_.Usuario.Grupo));
  try {
    Nucleus->EjecutaQuery(sql, false, p);
  } catch (const std::exception& e) {
    RegLOG().Registra(std::string("Error al borrar la solicitud: ") + e.what());
    Respuesta_.TextoError = "No se ha podido borrar la solicitud " + loc;
  }
}

// BORRABUZON: a request of the mailbox is removed; the page is the request list's.
std::string TDMVEREDADU::FilaBorraBuzon(const std::string&) {
  const std::string loc = Peticion_.Campos.Values("XCITA");
  if (!loc.empty()) BorraSolicitud(loc);
  return PlantillaDe("PETICIONL");
}

// USR: a web user's row into the fields.
std::string TDMVEREDADU::FilaUsuario(const std::string& plantilla) {
  ACampos(Peticion_.Campos, administracion::FilaUsuario(*Nucleus, Sesion_.Usuario, Peticion_.Campos.Values("CODIGO")));
  return plantilla;
}

// GRUPO: a web group's row into the fields.
std::string TDMVEREDADU::FilaGrupo(const std::string& plantilla) {
  ACampos(Peticion_.Campos, administracion::FilaGrupo(*Nucleus, Sesion_.Usuario, Peticion_.Campos.Values("CODIGO")));
  return plantilla;
}

// USRLIS: a web user's save, or his attempts count set; the form's INTENTOS
// field shows the count asked for.
std::string TDMVEREDADU::FilaGuardaUsuario(const std::string& plantilla) {
  Respuesta_.TextoError.clear();
  if (const auto intentos = administracion::IntentosPedidos(Peticion_.Campos))
    Peticion_.Campos.SetValue("INTENTOS", IntToStr(*intentos));
  const char* siguiente =
      Anota(Respuesta_, administracion::GuardaFormaUsuario(*Nucleus, Sesion_.Usuario, Ajustes_, Peticion_.Campos));
  return siguiente ? PlantillaDe(siguiente) : plantilla;
}

// GRUPOLIS: a web group's save.
std::string TDMVEREDADU::FilaGuardaGrupo(const std::string& plantilla) {
  Respuesta_.TextoError.clear();
  const char* siguiente =
      Anota(Respuesta_, administracion::GuardaFormaGrupo(*Nucleus, Sesion_.Usuario, Ajustes_, Peticion_.Campos));
  return siguiente ? PlantillaDe(siguiente) : plantilla;
}
