// The site's settings: the folders, the program's ini file and the kib.txt
// replacements, read once at set-up; a request only reads them.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/text/StringList.h"

struct TAjustes {
  // The labels of the demographic columns DEMO0..DEMO9 ([DEMOS] of the ini
  // file, else the data core's).
  std::array<std::string, 10> EtiquetasDemos;
  // Client addresses whose INFORME requests need no session.
  TStringList IPsConfianza;
  // [ACCESO] of the ini file.
  int MaxIntentos = 5;
  // CLAVEANTIGUA=S: web user and group passwords are stored in the old
  // eight-character hash that other programs of the site may read.
  bool ClaveAntigua = false;
  // Failed patient-facing logins from one client address within a window of
  // minutes, after which that address is refused (0: no limit).
  int FallosPorDireccion = 20;
  int MinutosPorDireccion = 30;
  int TiempoSesion = 15;
  bool CatalogoPublico = true;
  std::string PaginaSalir, PaginaMenu, PaginaPrincipal;
  bool ModoCGI = true;
  // The folders (each ends with "/") and the address of pdf/ in pages.
  std::string DirRaiz, DirTemporal, DirPrograma, DirPlantillas, DirSesiones, DirPDF;
  std::string URLPDF;
  // The list filters of kib.txt (@FILTRO, @FILTROB).
  std::string FiltroListas, FiltroListasB;
  // The kib.txt replacement pairs; null until set-up read them.
  std::unique_ptr<TStringList> Reemplazos;
};

// The text with every kib.txt replacement pair of the settings applied.
std::string CambiaIdioma(const TAjustes& ajustes, const std::string& texto);

// The settings of the program in its folder, read at set-up: the folders
// (the working folder becomes the program's, and tmp/ is made when missing),
// the kib.txt replacements and, for the CGI program, its ini file. The
// demographic labels that the ini file leaves empty are the data core's, for
// the caller to fill.
TAjustes PreparaAjustes(bool cgi);
