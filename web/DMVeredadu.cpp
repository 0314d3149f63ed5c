#include "web/DMVeredadu.h"

#include <algorithm>

#include "foundation/Banderas.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/crypto/Digest.h"
#include "platform/base/Files.h"
#include "platform/base/IniFile.h"
#include "platform/base/SysUtils.h"
#include "platform/cgi/PageProducer.h"
#include "web/Etiquetas.h"
#include "web/admin/Administracion.h"
#include "web/admin/Derechos.h"
#include "web/batches/Lotes.h"
#include "web/documents/Documentos.h"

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

TDMVEREDADU::~TDMVEREDADU() { Nucleus.reset(); }

void TDMVEREDADU::Inicializa(bool cgi) {
  Ajustes_.ModoCGI = cgi;
  Ajustes_.DirPrograma = files::ProgramFolder();
  if (!Ajustes_.Reemplazos) {
    Ajustes_.FiltroListas.clear();
    Ajustes_.FiltroListasB.clear();
    Ajustes_.Reemplazos = std::make_unique<TStringList>();
    try {
      Ajustes_.Reemplazos->LoadFromFile(files::BesideProgram("kib.txt"));
      Ajustes_.FiltroListas = Ajustes_.Reemplazos->Values("@FILTRO");
      Ajustes_.FiltroListasB = Ajustes_.Reemplazos->Values("@FILTROB");
    } catch (const std::exception&) {
      Ajustes_.Reemplazos->Clear();
    }
  }
  const std::string folder = Ajustes_.DirPrograma;
  if (files::SetCurrentDir(folder)) RegLOG().Registra("Directorio actual: " + folder);
  Ajustes_.DirRaiz = folder;
  Ajustes_.DirTemporal = folder + "tmp/";
  if (!files::DirectoryExists(Ajustes_.DirTemporal)) files::CreateDir(Ajustes_.DirTemporal);
  Ajustes_.DirPDF = folder + "pdf/";
  if (cgi) {
    Ajustes_.DirPlantillas = folder;
    Ajustes_.DirSesiones = folder + "sesion/";
    Ajustes_.URLPDF = "pdf/";
    RegLOG().Registra("es cgi");
  } else {
    Ajustes_.DirPlantillas = folder + "cgi-bin/";
    Ajustes_.DirSesiones = folder + "sesion/";
    Ajustes_.URLPDF = "/pdf/";
  }
  RegLOG().Registra("direxe: " + Ajustes_.DirPrograma);
  RegLOG().Registra("dirss: " + Ajustes_.DirSesiones);
  if (cgi) {
    const std::string exe = files::ExtractFileName(files::ProgramPath());
    const TIniFile ini(files::BesideProgram(files::ChangeFileExt(exe, ".ini")));
    Ajustes_.TiempoSesion = ini.ReadInteger("ACCESO", "TIEMPO", 15);
    Ajustes_.MaxIntentos = ini.ReadInteger("ACCESO", "INTENTOS", 5);
    Ajustes_.ClaveAntigua = banderas::EsS(UpperCase(Trim(ini.ReadString("ACCESO", "CLAVEANTIGUA", "N"))));
    Ajustes_.FallosPorDireccion = ini.ReadInteger("ACCESO", "FALLOSIP", 20);
    Ajustes_.MinutosPorDireccion = ini.ReadInteger("ACCESO", "MINUTOSIP", 30);
    Ajustes_.PaginaPrincipal = ini.ReadString("ACCESO", "PRINCIPAL", exe);
    Ajustes_.PaginaMenu = ini.ReadString("ACCESO", "MENU", "");
    Ajustes_.PaginaSalir = ini.ReadString("ACCESO", "SALIR", "");
    const std::string catalogo = ini.ReadString("ACCESO", "CATALOGO", "S");
    Ajustes_.CatalogoPublico = banderas::EmpiezaPorS(catalogo);
    for (int i = 0; i < 10; ++i) Ajustes_.EtiquetasDemos[i] = ini.ReadString("DEMOS", IntToStr(i), "");
  }
  // The data core opens the database that every query of the request shares;
  // a failed login propagates to the web action.
  Nucleus = std::make_unique<TNucleus>("nucleus.ini");
  for (int i = 0; i < 10; ++i)
    if (Ajustes_.EtiquetasDemos[i].empty()) Ajustes_.EtiquetasDemos[i] = Nucleus->DEMO[i];
}

std::string TDMVEREDADU::cambiaidioma(const std::string& text) const { return CambiaIdioma(Ajustes_, text); }

std::string TDMVEREDADU::LeeCampo(const std::string& campo, const std::string& clave) {
  return etiquetas::CampoMostrado(Peticion_, Listas, campo, clave);
}

std::string TDMVEREDADU::PageProducerHTMLTag(const std::string& tag, const TStringList& params) {
  const std::string t = UpperCase(tag);
  const TPagina pg = Pagina();
  if (auto v = etiquetas::Campos(pg, t, tag, params)) return *v;
  if (auto v = etiquetas::Valores(pg, t, tag, params)) return *v;
  if (auto v = etiquetas::Controles(pg, t, params)) return *v;
  if (auto v = etiquetas::Selects(pg, t, params)) return *v;
  return {};
}

std::string TDMVEREDADU::ProduceAnidada(const std::function<std::string()>& documento) {
  if (EnCabeza) return {};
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
  if (administracion::QueAdministra(Sesion_.Usuario) == administracion::Alcance::Nada) return std::string();
  return administracion::ListaUSR(*Nucleus, Sesion_.Usuario, Ajustes_);
}
std::string TDMVEREDADU::ActualizaUSR() {
  return administracion::ActualizaUSR(*Nucleus, Sesion_.Usuario, Ajustes_, Peticion_.Campos);
}
std::string TDMVEREDADU::ActualizaGRUPO() {
  return administracion::ActualizaGRUPO(*Nucleus, Sesion_.Usuario, Ajustes_, Peticion_.Campos);
}
bool TDMVEREDADU::CheckCond(std::string& condicion, std::string& mensaje) {
  return administracion::CheckCond(*Nucleus, condicion, mensaje);
}
std::string TDMVEREDADU::FLAVariable(TFormula&, const std::string& Variable, bool& Existe) {
  return administracion::VariableDeCondicion(Variable, Existe);
}

namespace {

// Length of the random part that ends every session id: "." and 32 digits.
constexpr std::size_t kAzar = 33;

bool EsHexMinuscula(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::string NuevaSesionID(const std::string& codigo) {
  return FormatDateTime("yyyymmddhhnnss", Now()) + "_" + codigo + "." + RandomHex(16);
}

std::string SesionParaLog(const std::string& id) {
  if (!EsSesionValida(id) || SameText(id, "XSID")) return "(sesión)"_w;
  return "(sesión)_"_w + id.substr(15, id.size() - 15 - kAzar);
}

namespace {
// A control byte of Windows-1252: below the space, and DEL.
bool EsControl(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F;
}
}  // namespace

std::string UnaLinea(const std::string& valor) {
  std::string r;
  r.reserve(valor.size());
  for (char c : valor)
    if (!EsControl(c)) r += c;
  return r;
}

bool TieneControl(const std::string& valor) { return std::any_of(valor.begin(), valor.end(), EsControl); }

bool EsSesionValida(const std::string& id) {
  if (SameText(id, "XSID")) return true;
  if (id.size() < 15 + 1 + kAzar || id[14] != '_') return false;
  for (std::size_t i = 0; i < 14; ++i)
    if (id[i] < '0' || id[i] > '9') return false;
  const std::size_t azar = id.size() - kAzar;
  if (id[azar] != '.') return false;
  for (std::size_t i = azar + 1; i < id.size(); ++i)
    if (!EsHexMinuscula(id[i])) return false;
  // Between them a user code, a patient id or an identity number: a plain name.
  for (std::size_t i = 15; i < azar; ++i) {
    const unsigned char c = static_cast<unsigned char>(id[i]);
    if (c < 32 || c == '/' || c == '\\' || c == 127) return false;
  }
  return true;
}

std::string MD5(const std::string& text) { return MD5Hex(text); }
