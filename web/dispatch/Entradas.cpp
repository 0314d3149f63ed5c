// The table of a request's entries and its lookups.
#include "web/dispatch/Entradas.h"

#include <array>

#include "platform/base/SysUtils.h"
#include "web/dispatch/Manejadores.h"

namespace entradas {

namespace {

bool Todos(const TUSRWEB&, bool) { return true; }
bool Consulta(const TUSRWEB& u, bool paciente) { return u.VerConsulta || paciente; }
bool Informes(const TUSRWEB& u, bool) { return u.VerInformes; }
// The page of the day batches offers their downloads: it needs the report
// right too.
bool Estado(const TUSRWEB& u, bool) { return u.VerEstado && u.VerInformes; }
bool Monitor(const TUSRWEB& u, bool) { return u.VerMonitor; }
bool Peticiones(const TUSRWEB& u, bool paciente) { return u.VerPeticiones && !paciente; }
bool Catalogo(const TUSRWEB& u, bool) {
  return u.VerCatalogo || u.Tipo == TipoUsuario::Administrador || u.Tipo == TipoUsuario::Automatico;
}
// Any user of a kind above none but the automatic one.
bool Administracion(const TUSRWEB& u, bool) {
  return u.Tipo >= TipoUsuario::Web && u.Tipo != TipoUsuario::Automatico;
}
bool Directo(const TUSRWEB& u, bool) { return u.Tipo == TipoUsuario::Administrador || !u.Directo.empty(); }

// The refusal of the report rows: the one the report and the stored
// document give themselves (their error page without details).
constexpr const char* kSinInformes = "Acceso denegado a los informes";

// The kinds of rows.
// An entry answered before the housekeeping, checking its own session.
constexpr TEntrada Previa(const char* nombre, Reconoce r, Manejador m) {
  return {nombre, r, Sesion::Propia, Limpieza::No, Perfil::NoCarga, Clase::Datos, nullptr, nullptr, m,
          nullptr, nullptr, false, false};
}
// An entry with checks of its own (the portal, the report links, the patient logins).
constexpr TEntrada Directa(const char* nombre, Manejador m, const char* conduce = nullptr) {
  return {nombre, Reconoce::Accion, Sesion::Propia, Limpieza::Antes, Perfil::NoCarga, Clase::Pagina, nullptr,
          nullptr, m, nullptr, conduce, false, false};
}
// An action of a session: its template, its rights and its handler.
struct Fila {
  const char* nombre;
  const char* plantilla;
  Derecho puede;
  Manejador maneja = nullptr;
  const char* negativa = nullptr;
  Perfil perfil = Perfil::Carga;
  Sesion sesion = Sesion::Exigida;
  bool abreSesion = false;
  bool graba = false;
  constexpr operator TEntrada() const {
    return {nombre, Reconoce::Accion, sesion, Limpieza::Antes, perfil, Clase::Pagina, puede, plantilla, maneja,
            negativa, nullptr, abreSesion, graba};
  }
};

constexpr TEntrada kEntradas[] = {
    Previa("K", Reconoce::CampoK, manejo::CodigoVerificacion),
    Previa("RTABLA", Reconoce::AccionExacta, manejo::BusquedaCampos),
    // The link of a stored request: no action, the field PETICION.
    {"PETICION", Reconoce::SinAccion, Sesion::Propia, Limpieza::Antes, Perfil::NoCarga, Clase::Datos, nullptr,
     nullptr, manejo::PeticionGuardada, nullptr, nullptr, false, false},
    {"", Reconoce::Inicio, Sesion::Propia, Limpieza::Antes, Perfil::NoCarga, Clase::Pagina, nullptr, "index.htm",
     nullptr, nullptr, nullptr, false, false},
    Directa("REGISTROWEB", manejo::RegistroWeb),
    Directa("WEBNUEVACLAVE", manejo::NuevaClaveWeb),
    Directa("INFORMEKEPLA", manejo::InformeKepla),
    Directa("INFORMEWEB1", manejo::InformeWeb1),
    Directa("INFORMEWEB", manejo::InformeWeb),
    Directa("ACCESOWEB", manejo::EntradaWeb),
    Directa("CONFIRMADNI", manejo::ConfirmaDNI),
    // The login answers with the patient's analysis list.
    Directa("PACIENTE", manejo::LoginPaciente, "LISTA"),
    Directa("UNO", manejo::InformeUno),
    Directa("INGLES", manejo::InformeIngles),
    // The actions of a session, in the order of the table that sites know.
    Fila{"ACCESO", "MENU.HTM", Todos, nullptr, nullptr, Perfil::NoCarga, Sesion::Exigida, true},
    Fila{"CONSULTA", "CONSULTA.HTM", Consulta},
    Fila{"LISTA", "LISTA.HTM", Consulta, manejo::Lista},
    Fila{"LISTANOMBRE", "LISTA2.HTM", Consulta, manejo::Lista},
    Fila{"INFORME", nullptr, Informes, manejo::Informe, kSinInformes, Perfil::NoCarga},
    Fila{"ESTADO", "ESTADO.HTM", Estado},
    // Any session with the report right; the batch takes only what the
    // user's access condition lets him see.
    Fila{"INFORMEC", nullptr, Informes, manejo::Lote, kSinInformes, Perfil::NoCarga},
    Fila{"PETICIONL", "PETICIONL.HTM", Peticiones},
    Fila{"PETICIONC", "PETICIONC.HTM", Peticiones},
    Fila{"PETICIONLT", "PETICIONLT.HTM", Peticiones, manejo::FiltrosBuzon},
    Fila{"HISTORIA", "HISTORIA.HTM", Peticiones, manejo::Historia},
    Fila{"PETICION", "PETICION.HTM", Peticiones, manejo::Peticion},
    Fila{"PETICIONV", "HOJACITA.HTM", Peticiones, manejo::HojaCita, nullptr, Perfil::Carga, Sesion::Exigida, false,
         true},
    Fila{"CATALOGOL", "CATALOGOL.HTM", Catalogo},
    Fila{"CATALOGO", "CATALOGO.HTM", Catalogo, manejo::Catalogo},
    Fila{"MENU", "MENU.HTM", Todos},
    Fila{"MONITOR", "MONITOR.HTM", Monitor, manejo::Monitor},
    Fila{"USR", "USR.HTM", Administracion, manejo::Usuario},
    Fila{"GRUPO", "GRUPO.HTM", Administracion, manejo::Grupo},
    Fila{"USRLIS", "USRLIS.HTM", Administracion, manejo::GuardaUsuario, nullptr, Perfil::Carga, Sesion::Exigida,
         false, true},
    Fila{"GRUPOLIS", "GRUPOLIS.HTM", Administracion, manejo::GuardaGrupo, nullptr, Perfil::Carga, Sesion::Exigida,
         false, true},
    Fila{"MENUESP", "MENU.HTM", Todos},
    Fila{"HOJACITAV", "HOJACITA2.HTM", Peticiones},
    Fila{"GRUPOINI", nullptr, Administracion, manejo::Envios},
    Fila{"MASPRUEBAS", "CATALOGOL2.HTM", Catalogo},
    Fila{"AYUDAPRUEBAS", "CATALOGO2.HTM", Catalogo, manejo::Catalogo},
    Fila{"MASMICRO", "CATALOGOM.HTM", Catalogo},
    Fila{"DIR", "DIR.HTM", Directo},
    Fila{"PDF", nullptr, Informes, manejo::Documento, kSinInformes},
    Fila{"EVOLUCION", nullptr, Informes, manejo::Evolucion},
    Fila{"PETICIONN", "PETICION.HTM", Peticiones, manejo::PeticionPorFecha},
    Fila{"BORRABUZON", "PETICIONL.HTM", Peticiones, manejo::BorraBuzon, nullptr, Perfil::Carga, Sesion::Exigida,
         false, true},
    // The exit button: the session ends on the server, not only in the page;
    // leaving without a session is no login attempt.
    Fila{"SALIR", "index.htm", Todos, manejo::Salir, nullptr, Perfil::NoCarga, Sesion::SiHayId},
    // Any other action: a page of the site's own, for any session.
    {"", Reconoce::OtraAccion, Sesion::Exigida, Limpieza::Antes, Perfil::Carga, Clase::Pagina, nullptr,
     "zenta.htm", nullptr, nullptr, nullptr, false, false},
};

bool Es(const TEntrada& e, const TStringList& campos, const std::string& accion) {
  switch (e.reconoce) {
    case Reconoce::CampoK: return !campos.Values(e.nombre).empty();
    case Reconoce::AccionExacta: return accion == e.nombre;
    case Reconoce::SinAccion: return accion.empty() && !campos.Values(e.nombre).empty();
    case Reconoce::Inicio: return accion.empty();
    case Reconoce::Accion: return !accion.empty() && SameText(accion, e.nombre);
    case Reconoce::OtraAccion: return true;
  }
  return false;
}

}  // namespace

const TEntrada& Busca(const TStringList& campos) {
  const std::string accion = campos.Values("ACCION");
  for (const TEntrada& e : kEntradas)
    if (Es(e, campos, accion)) return e;
  return kEntradas[std::size(kEntradas) - 1];
}

const TEntrada* DeAccion(const std::string& accion) {
  for (const TEntrada& e : kEntradas)
    if (e.reconoce == Reconoce::Accion && e.sesion != Sesion::Propia && SameText(accion, e.nombre)) return &e;
  return nullptr;
}

const char* PlantillaDe(const std::string& accion) {
  const TEntrada* e = DeAccion(accion);
  if (!e || !e->plantilla) throw Exception("Sin fila en la tabla de acciones: " + accion);
  return e->plantilla;
}

}  // namespace entradas
