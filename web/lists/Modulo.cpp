// The module's methods of the analysis lists and of the remote report
// service: each hands the request's state to the part that does the work
// (web/lists, web/remote) and stores what that part returns.
#include "web/DMVeredadu.h"
#include "web/lists/Consulta.h"
#include "web/lists/Estado.h"
#include "web/lists/Listas.h"
#include "web/lists/Pruebas.h"
#include "web/lists/Tablas.h"
#include "web/remote/Remoto.h"

// The name is made on first use and then kept, so that every caller in the request gets the same
// file. It derives from the session id, which must be set before the first call.
const std::string& TDMVEREDADU::FicheroCSV() {
  if (CSVNombre_.empty()) CSVNombre_ = listas::NuevoFicheroCSV(Sesion_.Usuario.SesionID);
  return CSVNombre_;
}

std::string TDMVEREDADU::MarcaDeSesion(const std::string& sesion) { return listas::MarcaDeSesion(sesion); }

// Judged against the current session's id, so the session must be loaded first.
bool TDMVEREDADU::EsFicheroDeLaSesion(const std::string& nombre) const {
  return listas::EsFicheroDeLaSesion(nombre, Sesion_.Usuario.SesionID);
}

// Has to run before HazListado. The filter it returns is kept because HazListado puts it into the
// paging links, so that the next page is asked for with the same filter.
void TDMVEREDADU::PreparaListado() {
  FiltroAplicado_ =
      listas::PreparaListado(*Nucleus, Ajustes_, Sesion_.Usuario, Campos(), CondicionAcceso(), Listado_);
}

// The remote counterpart of PreparaListado. TextoError is replaced only on failure, so an earlier
// error text survives a successful call.
void TDMVEREDADU::PreparaListado2() {
  const std::string error = remoto::PreparaListado2(Ajustes_, Sesion_.Usuario, Listado_);
  if (!error.empty()) Respuesta_.TextoError = error;
}

// The tables read the session user's listing demographics, which DEMOSL.txt
// beside the program replaces for the rest of the request.
std::string TDMVEREDADU::HazListado() {
  // Cleared before the early return, so that a request without a prepared list does not keep the
  // links of an earlier table.
  Respuesta_.EnlaceAnterior.clear();
  Respuesta_.EnlaceSiguiente.clear();
  if (!Listado_.ListaPreparada) return {};
  listas::LeeDemosL(Sesion_.Usuario);
  listas::TablaListado t = listas::HazListado(Pagina(), Listado_, CondicionAcceso(), FiltroAplicado_, FicheroCSV());
  Respuesta_.EnlaceAnterior = std::move(t.anterior);
  Respuesta_.EnlaceSiguiente = std::move(t.siguiente);
  return std::move(t.html);
}

// Unlike HazListado, it sets no paging links and writes no CSV file.
std::string TDMVEREDADU::HazMonitor() {
  if (!Listado_.ListaPreparada) return {};
  listas::LeeDemosL(Sesion_.Usuario);
  return listas::HazMonitor(Pagina(), Listado_);
}

// This table has no demographic columns, so DEMOSL.txt need not be read first.
std::string TDMVEREDADU::HazListado2() { return listas::HazListado2(Pagina()); }

// Splits the result for the callers: the letter is returned and the icon replaces whatever
// `imagen` held.
char TDMVEREDADU::CalculaEstado(std::int64_t sid, int fecha, const std::string& remoto, std::string& imagen) {
  listas::EstadoDeAnalisis e = listas::CalculaEstado(*Nucleus, Listado_, sid, fecha, remoto);
  imagen = std::move(e.imagen);
  return e.letra;
}

bool TDMVEREDADU::EsPendiente(std::int64_t sid, int fecha) { return listas::EsPendiente(*Nucleus, sid, fecha); }

void TDMVEREDADU::CalculaIncidencia(std::int64_t sid, int fecha, std::string& imagen) {
  imagen = listas::CalculaIncidencia(*Nucleus, Ajustes_, Listado_, sid, fecha);
}

void TDMVEREDADU::CalculaWeb(const std::string& valor, std::string& imagen) const {
  imagen = listas::CalculaWeb(*Nucleus, valor);
}

void TDMVEREDADU::CalculaBloqueo(const std::string& valor, std::string& imagen) const {
  imagen = listas::CalculaBloqueo(*Nucleus, valor);
}

// The tags of the notice are filled by the module's own PageProducerHTMLTag, so they can show the
// state of this request.
std::string TDMVEREDADU::EnviaAviso() {
  return listas::Aviso([this](const std::string& tag, const TStringList& p) { return PageProducerHTMLTag(tag, p); });
}

// DescPRU_ is handed over here and in LeeDescPRU, so both work on the same descriptions; the
// user's AYUDAPRUEBAS permission is looked up here and passed on as a flag.
std::string TDMVEREDADU::HazPruebas(const std::string& pruebas) {
  return listas::HazPruebas(*Nucleus, DescPRU_, PuedeAccion("AYUDAPRUEBAS"), pruebas);
}

std::string TDMVEREDADU::LeeDescPRU(const std::string& clave) { return listas::LeeDescPRU(*Nucleus, DescPRU_, clave); }

