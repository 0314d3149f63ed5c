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
  ModoCGI = cgi;
  DirPrograma = files::ProgramFolder();
  if (!Reemplazos) {
    FiltroListas.clear();
    FiltroListasB.clear();
    Reemplazos = std::make_unique<TStringList>();
    try {
      Reemplazos->LoadFromFile(files::BesideProgram("kib.txt"));
      FiltroListas = Reemplazos->Values("@FILTRO");
      FiltroListasB = Reemplazos->Values("@FILTROB");
    } catch (const std::exception&) {
      Reemplazos->Clear();
    }
  }
  const std::string folder = DirPrograma;
  if (files::SetCurrentDir(folder)) RegLOG().Registra("Directorio actual: " + folder);
  DirRaiz = folder;
  DirTemporal = folder + "tmp/";
  if (!files::DirectoryExists(DirTemporal)) files::CreateDir(DirTemporal);
  DirPDF = folder + "pdf/";
  if (cgi) {
    DirPlantillas = folder;
    DirSesiones = folder + "sesion/";
    URLPDF = "pdf/";
    RegLOG().Registra("es cgi");
  } else {
    DirPlantillas = folder + "cgi-bin/";
    DirSesiones = folder + "sesion/";
    URLPDF = "/pdf/";
  }
  RegLOG().Registra("direxe: " + DirPrograma);
  RegLOG().Registra("dirss: " + DirSesiones);
  if (cgi) {
    const std::string exe = files::ExtractFileName(files::ProgramPath());
    const TIniFile ini(files::BesideProgram(files::ChangeFileExt(exe, ".ini")));
    TiempoSesion = ini.ReadInteger("ACCESO", "TIEMPO", 15);
    MaxIntentos = ini.ReadInteger("ACCESO", "INTENTOS", 5);
    ClaveAntigua = banderas::EsS(UpperCase(Trim(ini.ReadString("ACCESO", "CLAVEANTIGUA", "N"))));
    FallosPorDireccion = ini.ReadInteger("ACCESO", "FALLOSIP", 20);
    MinutosPorDireccion = ini.ReadInteger("ACCESO", "MINUTOSIP", 30);
    PaginaPrincipal = ini.ReadString("ACCESO", "PRINCIPAL", exe);
    PaginaMenu = ini.ReadString("ACCESO", "MENU", "");
    PaginaSalir = ini.ReadString("ACCESO", "SALIR", "");
    const std::string catalogo = ini.ReadString("ACCESO", "CATALOGO", "S");
    CatalogoPublico = banderas::EmpiezaPorS(catalogo);
    for (int i = 0; i < 10; ++i) EtiquetasDemos[i] = ini.ReadString("DEMOS", IntToStr(i), "");
  }
  // The data core opens the database that every query of the request shares;
  // a failed login propagates to the web action.
  Nucleus = std::make_unique<TNucleus>("nucleus.ini");
  for (int i = 0; i < 10; ++i)
    if (EtiquetasDemos[i].empty()) EtiquetasDemos[i] = Nucleus->DEMO[i];
}

std::string TDMVEREDADU::cambiaidioma(const std::string& text) const {
  std::string r = text;
  if (!Reemplazos) return r;
  for (const auto& line : *Reemplazos) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    r = StringReplace(r, line.substr(0, eq), line.substr(eq + 1), rfReplaceAll);
  }
  return r;
}

bool EsCodigoLargo(const std::string& text) {
  if (text.empty() || text.size() > 25) return false;
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    const bool ok = c == '#' || c == '%' || c == '+' || c == '-' || c == '.' || c == '_' ||
                    (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == 0xC7 || c == 0xD1;
    if (!ok) return false;
  }
  return true;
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
