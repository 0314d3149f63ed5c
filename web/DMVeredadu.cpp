/*
 * Joins one request's session, settings, fields and data core to the modules that build its pages.
 * The constructor stores the list builders in Listas as callbacks, which LeeCampo passes on to the
 * field lookup. Inicializa then reads the settings and opens the data core, and methods that
 * dereference Nucleus need it to have succeeded. Page tags are resolved by PageProducerHTMLTag,
 * also for a document embedded through ProduceAnidada.
 */
#include "web/DMVeredadu.h"

#include "foundation/Log.h"
#include "platform/text/Cp1252.h"
#include "platform/crypto/Digest.h"
#include "platform/base/SysUtils.h"
#include "platform/cgi/PageProducer.h"
#include "web/tags/Etiquetas.h"
#include "web/session/Fichero.h"
#include "web/admin/Administracion.h"
#include "web/admin/Derechos.h"
#include "web/batches/Lotes.h"
#include "web/documents/Documentos.h"

// The callbacks capture this, so they are valid only while this object lives at the same address.
// Nothing runs here: Nucleus is still null and is looked up when a callback is called.
TDMVEREDADU::TDMVEREDADU() {
  Listas.HazListado = [this] { return HazListado(); };
  Listas.HazListado2 = [this] { return HazListado2(); };
  Listas.HazMonitor = [this] { return HazMonitor(); };
  Listas.ListaGrupos = [this] { return ListaGrupos(); };
  Listas.ListaUSR = [this] { return ListaUSR(); };
  // Test catalogue and test requests.
  Listas.HazCatalogo = [this](bool publicado) { return HazCatalogo(publicado); };
  Listas.HazCatalogoM = [this] { return HazCatalogoM(); };
  Listas.CamposEspeciales = [this](const std::string& nombre) { return CamposEspeciales(nombre); };
  Listas.PintaHoja = [this](int desplaza) { return PintaHoja(desplaza); };
  Listas.ListaCitas = [this] { return ListaCitas(); };
  Listas.ListaUltimos = [this] { return ListaUltimos(); };
  Listas.ListaPet = [this] { return ListaPet(); };
  Listas.ListaPetLT = [this] { return ListaPetLT(); };
  Listas.HazDirector = [this] { return HazDirector(); };
  Listas.ListaEstado = [this] { return ListaEstado(); };
}

// The body runs before any member or base is destroyed, so the data core goes while the rest of
// the object still exists.
TDMVEREDADU::~TDMVEREDADU() { Nucleus.reset(); }

void TDMVEREDADU::Inicializa(bool cgi) {
  // Replaces the settings as a whole, so a value put in Ajustes_ earlier is lost. The label loop
  // below needs both this result and the open data core.
  Ajustes_ = PreparaAjustes(cgi);
  // The data core opens the database that every query of the request shares;
  // a failed login propagates to the web action.
  Nucleus = std::make_unique<TNucleus>("nucleus.ini");
  // A label from the ini file wins, column by column: with only label 3 set there, the other nine
  // come from the data core.
  for (int i = 0; i < 10; ++i)
    if (Ajustes_.EtiquetasDemos[i].empty()) Ajustes_.EtiquetasDemos[i] = Nucleus->DEMO[i];
}

std::string TDMVEREDADU::cambiaidioma(const std::string& text) const { return CambiaIdioma(Ajustes_, text); }

std::string TDMVEREDADU::LeeCampo(const std::string& campo, const std::string& clave) {
  // The request fields pass through CamposDecididos with the session first, so the lookup works on
  // that result and not on the raw fields.
  return etiquetas::CampoMostrado(sesion::CamposDecididos(Campos(), Sesion_), Listas, campo, clave);
}

std::string TDMVEREDADU::PageProducerHTMLTag(const std::string& tag, const TStringList& params) {
  const std::string t = UpperCase(tag);
  const TPagina pg = Pagina();
  // The first group to return a value ends the search, even when that value is an empty string;
  // only an answer without value moves on to the next group. A tag that no group knows becomes
  // empty text.
  if (auto v = etiquetas::Campos(pg, t, tag, params)) return *v;
  if (auto v = etiquetas::Valores(pg, t, tag, params)) return *v;
  if (auto v = etiquetas::Controles(pg, t, params)) return *v;
  if (auto v = etiquetas::Selects(pg, t, params)) return *v;
  return {};
}

std::string TDMVEREDADU::ProduceAnidada(const std::function<std::string()>& documento) {
  // Stops recursion: a document whose tags, or whose own construction, lead back here gets empty
  // text at the second level.
  if (EnCabeza) return {};
  // Clears the flag on every way out, including the return for an empty document and an exception.
  // Otherwise later calls on this object would keep giving empty text.
  struct Guarda {
    bool& b;
    ~Guarda() { b = false; }
  } guarda{EnCabeza};
  EnCabeza = true;
  const std::string texto = documento();
  if (texto.empty()) return {};
  return ProduceContent(texto, [this](const std::string& tag, const TStringList& params) {
    return PageProducerHTMLTag(tag, params);
  });
}

// Handlers whose parts take only the state they read.
std::string TDMVEREDADU::HazDirector() { return documentos::HazDirector(Sesion_.Usuario.Directo, Ajustes_.DirPrograma); }
std::string TDMVEREDADU::ListaEstado() { return lotes::ListaEstado(*Nucleus, Sesion_.Usuario, Ajustes_); }
// The lists are empty for a session user who administers nothing, before
// the data core is reached: a page of no session (no data core) shows them so.
std::string TDMVEREDADU::ListaGrupos() {
  if (!administracion::GuardaGrupo(Sesion_.Usuario)) return std::string();
  return administracion::ListaGrupos(*Nucleus, Sesion_.Usuario, Ajustes_);
}
std::string TDMVEREDADU::ListaUSR() {
  // Any scope other than Nada reaches the data core, which must be open by then.
  if (administracion::QueAdministra(Sesion_.Usuario) == administracion::Alcance::Nada) return std::string();
  return administracion::ListaUSR(*Nucleus, Sesion_.Usuario, Ajustes_);
}
std::string TDMVEREDADU::ActualizaUSR() {
  return administracion::ActualizaUSR(*Nucleus, Sesion_.Usuario, Ajustes_, Campos());
}
std::string TDMVEREDADU::ActualizaGRUPO() {
  return administracion::ActualizaGRUPO(*Nucleus, Sesion_.Usuario, Ajustes_, Campos());
}
bool TDMVEREDADU::CheckCond(std::string& condicion, std::string& mensaje) {
  return administracion::CheckCond(*Nucleus, condicion, mensaje);
}
std::string TDMVEREDADU::FLAVariable(TFormula&, const std::string& Variable, bool& Existe) {
  return administracion::VariableDeCondicion(Variable, Existe);
}

std::string MD5(const std::string& text) { return MD5Hex(text); }
