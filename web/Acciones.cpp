// The ordinary road: session check or login, the patient id normalisation,
// the action table, the profile, the row's handler and its template.
#include <array>
#include <optional>

#include "foundation/Fechas.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"
#include "web/Busquedas.h"
#include "web/CamposAcciones.h"
#include "web/DMVeredadu.h"
#include "web/batches/MarcoEnvios.h"
#include "web/Fila.h"

namespace {

// Who may run a row: the session user's rights, and whether the session is
// a patient's.
using Derecho = bool (*)(const TUSRWEB& u, bool paciente);

bool Todos(const TUSRWEB&, bool) { return true; }
bool Consulta(const TUSRWEB& u, bool paciente) { return u.VerConsulta || paciente; }
bool Informes(const TUSRWEB& u, bool) { return u.VerInformes; }
// The page of the day batches offers their downloads: it needs the report
// right too.
bool Estado(const TUSRWEB& u, bool) { return u.VerEstado && u.VerInformes; }
bool Monitor(const TUSRWEB& u, bool) { return u.VerMonitor; }
bool Peticiones(const TUSRWEB& u, bool paciente) { return u.VerPeticiones && !paciente; }
bool Catalogo(const TUSRWEB& u, bool) { return u.VerCatalogo || u.Tipo == 1 || u.Tipo == 4; }
bool Administracion(const TUSRWEB& u, bool) { return u.Tipo >= 0 && u.Tipo != 4; }
bool Directo(const TUSRWEB& u, bool) { return u.Tipo == 1 || !u.Directo.empty(); }

// The refusal of the report rows: the one the report and the stored
// document give themselves (their error page without details).
constexpr const char* kSinInformes = "Acceso denegado a los informes";

// Whether an action loads the session user's profile before it runs.
enum class Perfil { Carga, NoCarga };

}  // namespace

// One row of the action table: the action's name, its template, who may run
// it, its own refusal (nullptr for the general one), whether it loads the
// profile and its handler (nullptr: the template only). A handler gets the
// row's template and answers the template of the page.
struct TDMVEREDADU::TAccion {
  using Manejador = std::string (TDMVEREDADU::*)(const std::string& plantilla);
  TAccion(const char* a, const char* p, Derecho d, Manejador m = nullptr, const char* n = nullptr,
          Perfil f = Perfil::Carga)
      : accion(a), plantilla(p), puede(d), maneja(m), negativa(n), perfil(f) {}
  const char* accion;
  const char* plantilla;
  Derecho puede;
  Manejador maneja;
  const char* negativa;
  Perfil perfil;

  static const std::array<TAccion, 33> kTabla;
  // The row of an action, looked up ignoring case; nullptr when none.
  static const TAccion* Busca(const std::string& accion) {
    for (const TAccion& a : kTabla)
      if (SameText(accion, a.accion)) return &a;
    return nullptr;
  }
};

// The rows in the order of the table that sites know.
const std::array<TDMVEREDADU::TAccion, 33> TDMVEREDADU::TAccion::kTabla = {{
    {"ACCESO", "MENU.HTM", Todos, nullptr, nullptr, Perfil::NoCarga},
    {"CONSULTA", "CONSULTA.HTM", Consulta},
    {"LISTA", "LISTA.HTM", Consulta, &TDMVEREDADU::FilaLista},
    {"LISTANOMBRE", "LISTA2.HTM", Consulta, &TDMVEREDADU::FilaLista},
    {"INFORME", "*", Informes, &TDMVEREDADU::FilaInforme, kSinInformes, Perfil::NoCarga},
    {"ESTADO", "ESTADO.HTM", Estado},
    // Any session with the report right; the batch takes only what the
    // user's access condition lets him see.
    {"INFORMEC", "*", Informes, &TDMVEREDADU::FilaLote, kSinInformes, Perfil::NoCarga},
    {"PETICIONL", "PETICIONL.HTM", Peticiones},
    {"PETICIONC", "PETICIONC.HTM", Peticiones},
    {"PETICIONLT", "PETICIONLT.HTM", Peticiones, &TDMVEREDADU::FilaFiltrosBuzon},
    {"HISTORIA", "HISTORIA.HTM", Peticiones, &TDMVEREDADU::FilaHistoria},
    {"PETICION", "PETICION.HTM", Peticiones, &TDMVEREDADU::FilaPeticion},
    {"PETICIONV", "HOJACITA.HTM", Peticiones, &TDMVEREDADU::FilaHojaCita},
    {"CATALOGOL", "CATALOGOL.HTM", Catalogo},
    {"CATALOGO", "CATALOGO.HTM", Catalogo, &TDMVEREDADU::FilaCatalogo},
    {"MENU", "MENU.HTM", Todos},
    {"MONITOR", "MONITOR.HTM", Monitor, &TDMVEREDADU::FilaMonitor},
    {"USR", "USR.HTM", Administracion, &TDMVEREDADU::FilaUsuario},
    {"GRUPO", "GRUPO.HTM", Administracion, &TDMVEREDADU::FilaGrupo},
    {"USRLIS", "USRLIS.HTM", Administracion, &TDMVEREDADU::FilaGuardaUsuario},
    {"GRUPOLIS", "GRUPOLIS.HTM", Administracion, &TDMVEREDADU::FilaGuardaGrupo},
    {"MENUESP", "MENU.HTM", Todos},
    {"HOJACITAV", "HOJACITA2.HTM", Peticiones},
    {"GRUPOINI", "*", Administracion, &TDMVEREDADU::FilaEnvios},
    {"MASPRUEBAS", "CATALOGOL2.HTM", Catalogo},
    {"AYUDAPRUEBAS", "CATALOGO2.HTM", Catalogo, &TDMVEREDADU::FilaCatalogo},
    {"MASMICRO", "CATALOGOM.HTM", Catalogo},
    {"DIR", "DIR.HTM", Directo},
    {"PDF", "*", Informes, &TDMVEREDADU::FilaPDF, kSinInformes},
    {"EVOLUCION", "*", Informes, &TDMVEREDADU::FilaEvolucion},
    {"PETICIONN", "PETICION.HTM", Peticiones, &TDMVEREDADU::FilaPeticionPorFecha},
    {"BORRABUZON", "PETICIONL.HTM", Peticiones, &TDMVEREDADU::FilaBorraBuzon},
    // The exit button: the session ends on the server, not only in the page.
    {"SALIR", "index.htm", Todos, &TDMVEREDADU::FilaSalir, nullptr, Perfil::NoCarga},
}};

std::string TDMVEREDADU::PlantillaDe(const std::string& accion) {
  const TAccion* fila = TAccion::Busca(accion);
  if (!fila) throw Exception("Sin fila en la tabla de acciones: " + accion);
  return fila->plantilla;
}

std::string TDMVEREDADU::CaminoOrdinario() {
  // Leaving without a session is no login attempt: the start page.
  if (SameText(Peticion_.Accion, "SALIR") && Sesion_.Usuario.SesionID.empty()) return "index.htm";
  std::string motivo;
  if (!CompruebaUSR(Sesion_.Usuario.Clave, Peticion_.Campos.Values("IP"), motivo)) {
    Respuesta_.TextoError = "Acceso no válido: ("_w + Sesion_.Usuario.Codigo + ")   " + motivo;
    RegLOG().Registra("Procesa Acceso no válido"_w);
    return "index.htm";
  }
  Sesion_.SesionAceptada = true;
  if (!Peticion_.Campos.Values("PID").empty()) {
    const std::string pid = Peticion_.Campos.Values("PID");
    RegLOG().Registra("Antes: " + pid);
    const std::string normalizado =
        PIDNormalizado(pid, Sesion_.Usuario.Codigo, UpperCase(Tipos::StringFromFile(files::BesideProgram("sws.ini"))));
    RegLOG().Registra("despues:" + normalizado);
    Peticion_.Campos.SetValue("PID", normalizado);
  }
  const TAccion* accion = TAccion::Busca(Peticion_.Accion);
  RegLOG().Registra("Accion: " + Peticion_.Accion);
  if (!accion || accion->perfil == Perfil::Carga) CargaUSR();
  if (!accion) return "zenta.htm";
  if (!accion->puede(Sesion_.Usuario, SesionDePaciente())) {
    RegLOG().Registra("Accion no permitida " + Peticion_.Accion + " para " + Sesion_.Usuario.Codigo);
    if (accion->negativa) {
      Respuesta_.Detalle = false;
      throw EMensajeWeb(accion->negativa);
    }
    throw EMensajeWeb("Acceso no válido: ("_w + Sesion_.Usuario.Codigo + ")   " +
                    "Opción no permitida para este usuario"_w);
  }
  return accion->maneja ? (this->*accion->maneja)(accion->plantilla) : accion->plantilla;
}

bool TDMVEREDADU::PuedeAccion(const std::string& accion) const {
  const TAccion* fila = TAccion::Busca(accion);
  return fila && fila->puede(Sesion_.Usuario, SesionDePaciente());
}

void TDMVEREDADU::FiltrosDeLista() {
  const TFiltrosLista f = ::FiltrosDeLista(Peticion_.Campos, Sesion_.Usuario, SesionDePaciente());
  if (f.campoPID) Peticion_.Campos.SetValue("PID", *f.campoPID);
  Listado_.ListaPID = f.pid;
  Listado_.ListaExtra4 = f.extra4;
  Listado_.ListaNombre = f.nombre;
  Listado_.SID = f.sid;
  Listado_.Fecha = f.fecha;
}

// LISTA and LISTANOMBRE: the analysis list, local or from the remote
// report service.
std::string TDMVEREDADU::FilaLista(const std::string& plantillaFila) {
  std::string plantilla = plantillaFila;
  FiltrosDeLista();
  if (Listado_.SID == 0 && (!Listado_.ListaNombre.empty() || !Listado_.ListaExtra4.empty())) plantilla = PlantillaDe("LISTANOMBRE");
  Listado_.Hasta = NumeroDeCampo(Peticion_.Campos.Values("HASTA"));
  if (Listado_.Hasta == 0 && !Peticion_.Campos.Values("FECHA2").empty()) Listado_.Hasta = StrToFecha(Peticion_.Campos.Values("FECHA2"));
  if (Listado_.Fecha == 0 && !Peticion_.Campos.Values("AUXFECHA").empty()) Listado_.Fecha = StrToFecha(Peticion_.Campos.Values("AUXFECHA"));
  // A date that does not read lists nothing and says why, rather than
  // a list of no analyses (or one without that bound).
  for (const char* campo : {"AUXFECHA", "FECHA2"}) {
    if (!FechaIlegible(Peticion_.Campos.Values(campo))) continue;
    Respuesta_.TextoError = AvisoFechaIlegible(Peticion_.Campos.Values(campo));
    return plantilla;
  }
  Listado_.Desde = NumeroDeCampo(Peticion_.Campos.Values("DESDE"));
  Listado_.CondicionDemos = TrataDemos(Peticion_.Campos.Values("DEMOS"));
  Listado_.ListaDemos = Peticion_.Campos.Values("DEMOS");
  const TOcupado ocupado(*this);
  if (Sesion_.Usuario.Condicion.find("='#") == std::string::npos) {
    PreparaListado();
  } else {
    Listado_.ListaRemota = true;
    if (Listado_.Desde == 0) Listado_.Desde = Listado_.Fecha;
    if (Listado_.Hasta == 0) Listado_.Hasta = Listado_.Fecha;
    PreparaListado2();
    plantilla = PlantillaDe("LISTA");
  }
  return plantilla;
}

// INFORME: the report of one analysis, by its SID and date or by its
// demographic values.
std::string TDMVEREDADU::FilaInforme(const std::string& plantilla) {
  Listado_.SID = StrToInt64Def(Trim(Peticion_.Campos.Values("XSID")), 0);
  Listado_.Fecha = NumeroDeCampo(Peticion_.Campos.Values("XFECHA"));
  const std::string tipo = Trim(Peticion_.Campos.Values("TIPO"));
  const char modo = tipo.empty() ? ' ' : tipo[0];
  if (Listado_.SID == 0 || Listado_.Fecha == 0)
    if (const auto analisis = AnalisisPorDemograficos(*Nucleus, Peticion_.Campos, CondicionAcceso())) {
      Listado_.SID = analisis->sid;
      Listado_.Fecha = analisis->fecha;
    }
  {
    const TOcupado ocupado(*this);
    HazInforme(Listado_.SID, Listado_.Fecha, "", modo);
  }
  return Respuesta_.HTMLPropio.empty() ? plantilla : "-";
}

// INFORMEC: the day batch.
std::string TDMVEREDADU::FilaLote(const std::string& plantilla) {
  const std::optional<int> fecha = FechaDeLote(Peticion_.Campos.Values("FECHA"), Peticion_.Campos.Values("AUXFECHA"));
  if (!fecha) {
    RegLOG().Registra("lote: fecha no válida"_w);
    throw EMensajeWeb("La fecha del lote no es válida: escriba el día como dd/mm/aaaa"_w);
  }
  RegLOG().Registra("lote de fecha : " + IntToStr(*fecha));
  const std::string estado = Trim(Peticion_.Campos.Values("ESTADO"));
  {
    const TOcupado ocupado(*this);
    HazLote(*fecha, estado.empty() ? ' ' : estado[0]);
  }
  return plantilla;
}

// PETICIONLT: the filters of the request list.
std::string TDMVEREDADU::FilaFiltrosBuzon(const std::string& plantilla) {
  Listado_.ListaPID = Trim(Peticion_.Campos.Values("PID"));
  Listado_.ListaNombre = Trim(Peticion_.Campos.Values("NOMBRE"));
  Listado_.SID = StrToInt64Def(Trim(Peticion_.Campos.Values("SID")), 0);
  Listado_.Fecha = NumeroDeCampo(Peticion_.Campos.Values("FECHA"));
  Listado_.Hasta = NumeroDeCampo(Peticion_.Campos.Values("HASTA"));
  return plantilla;
}

// CATALOGO and AYUDAPRUEBAS: the catalogue entry into the fields.
std::string TDMVEREDADU::FilaCatalogo(const std::string& plantilla) {
  AplicaCampos(Peticion_.Campos, CamposDeCatalogo(*Nucleus, Peticion_.Campos.Values("CODIGO")));
  return plantilla;
}

// MONITOR: the monitor list, with the user's first list filter when the
// request names none.
std::string TDMVEREDADU::FilaMonitor(const std::string& plantilla) {
  Listado_.ListaPID.clear();
  Listado_.ListaNombre.clear();
  Listado_.SID = 0;
  Listado_.Fecha = 0;
  if (Peticion_.Campos.Values("FILTRO").empty()) {
    const std::string primero = Tipos::ExtraeCampo(Sesion_.Usuario.Filtros, 1, '\\');
    const std::size_t eq = primero.find('=');
    Peticion_.Campos.SetValue("FILTRO", eq == std::string::npos ? std::string() : primero.substr(eq + 1));
  }
  const TOcupado ocupado(*this);
  PreparaListado();
  return plantilla;
}

// GRUPOINI: the dispatch table, for the administrator or a group with its
// own code; others get the empty frame.
std::string TDMVEREDADU::FilaEnvios(const std::string& plantilla) {
  if (Sesion_.Usuario.Tipo == 1 || Sesion_.Usuario.Tipo == 2) IniEnvios();
  else Respuesta_.HTMLRespuesta = std::string(kMarcoEnvios) + "</body></html>";
  return plantilla;
}

// PDF: a stored document of an analysis.
std::string TDMVEREDADU::FilaPDF(const std::string& plantilla) {
  Listado_.SID = StrToInt64Def(Trim(Peticion_.Campos.Values("XSID")), 0);
  Listado_.Fecha = NumeroDeCampo(Peticion_.Campos.Values("XFECHA"));
  HazPDF(Listado_.SID, Listado_.Fecha, Peticion_.Campos.Values("PRUEBA"));
  return plantilla;
}

// EVOLUCION: the evolution page of a patient.
std::string TDMVEREDADU::FilaEvolucion(const std::string& plantilla) {
  Listado_.ListaPID = Trim(Peticion_.Campos.Values("PID"));
  CompruebaPaciente(Listado_.ListaPID);
  Respuesta_.HTMLRespuesta = Evoluciona(Listado_.ListaPID, NumeroDeCampo(Peticion_.Campos.Values("POS")));
  return plantilla;
}

// SALIR: the session ends.
std::string TDMVEREDADU::FilaSalir(const std::string& plantilla) {
  CierraSesion();
  return plantilla;
}
