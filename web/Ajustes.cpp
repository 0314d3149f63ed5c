// The text replacement of the site's settings.
#include "web/Ajustes.h"

#include "foundation/text/Banderas.h"
#include "foundation/Log.h"
#include "platform/base/Files.h"
#include "platform/base/IniFile.h"
#include "platform/base/SysUtils.h"

std::string CambiaIdioma(const TAjustes& ajustes, const std::string& texto) {
  std::string r = texto;
  // A TAjustes that PreparaAjustes did not fill has no list yet, and its text comes back
  // unchanged.
  if (!ajustes.Reemplazos) return r;
  for (const auto& line : *ajustes.Reemplazos) {
    const std::size_t eq = line.find('=');
    // The pair splits at the first "=", so "a=b=c" turns "a" into "b=c" and "a=" deletes "a". A
    // line without "=" or with nothing before it gives no text to search for.
    if (eq == std::string::npos || eq == 0) continue;
    // Pairs run in file order on the result so far: with "a=b" followed by "b=c", an "a" ends as
    // "c".
    r = StringReplace(r, line.substr(0, eq), line.substr(eq + 1), rfReplaceAll);
  }
  return r;
}

TAjustes PreparaAjustes(bool cgi) {
  TAjustes a;
  a.ModoCGI = cgi;
  a.DirPrograma = files::ProgramFolder();
  // Created before the try, so the list is non-null even when kib.txt cannot be read; it is then
  // empty and both filters stay empty.
  a.Reemplazos = std::make_unique<TStringList>();
  try {
    a.Reemplazos->LoadFromFile(files::BesideProgram("kib.txt"));
    a.FiltroListas = a.Reemplazos->Values("@FILTRO");
    a.FiltroListasB = a.Reemplazos->Values("@FILTROB");
  } catch (const std::exception&) {
    a.Reemplazos->Clear();
  }
  const std::string folder = a.DirPrograma;
  if (files::SetCurrentDir(folder)) RegLOG().Registra("Directorio actual: " + folder);
  a.DirRaiz = folder;
  a.DirTemporal = folder + "tmp/";
  if (!files::DirectoryExists(a.DirTemporal)) files::CreateDir(a.DirTemporal);
  a.DirPDF = folder + "pdf/";
  if (cgi) {
    a.DirPlantillas = folder;
    a.DirSesiones = folder + "sesion/";
    a.URLPDF = "pdf/";
    RegLOG().Registra("es cgi");
  } else {
    a.DirPlantillas = folder + "cgi-bin/";
    a.DirSesiones = folder + "sesion/";
    a.URLPDF = "/pdf/";
  }
  RegLOG().Registra("direxe: " + a.DirPrograma);
  RegLOG().Registra("dirss: " + a.DirSesiones);
  // Without cgi the initial values of TAjustes hold, such as 5 attempts and 20 failures in 30
  // minutes, and the page names stay empty.
  if (cgi) {
    const std::string exe = files::ExtractFileName(files::ProgramPath());
    // The ini file takes the program's own name: a program called x.exe reads x.ini beside it.
    const TIniFile ini(files::BesideProgram(files::ChangeFileExt(exe, ".ini")));
    a.TiempoSesion = ini.ReadInteger("ACCESO", "TIEMPO", 15);
    a.MaxIntentos = ini.ReadInteger("ACCESO", "INTENTOS", 5);
    a.ClaveAntigua = banderas::EsS(UpperCase(Trim(ini.ReadString("ACCESO", "CLAVEANTIGUA", "N"))));
    a.FallosPorDireccion = ini.ReadInteger("ACCESO", "FALLOSIP", 20);
    a.MinutosPorDireccion = ini.ReadInteger("ACCESO", "MINUTOSIP", 30);
    a.PaginaPrincipal = ini.ReadString("ACCESO", "PRINCIPAL", exe);
    a.PaginaMenu = ini.ReadString("ACCESO", "MENU", "");
    a.PaginaSalir = ini.ReadString("ACCESO", "SALIR", "");
    const std::string catalogo = ini.ReadString("ACCESO", "CATALOGO", "S");
    a.CatalogoPublico = banderas::EmpiezaPorS(catalogo);
    for (int i = 0; i < 10; ++i) a.EtiquetasDemos[i] = ini.ReadString("DEMOS", IntToStr(i), "");
  }
  return a;
}
