// The steps of one report, in the order the producer runs them: set-up
// (may the analysis be reported, the site's web script, destination model,
// stored documents, PDF box and layout, language and background), page
// writing, stored documents, access log and printed marks. Every step works
// on the report's working data, which carries the data core.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "labcore/Nucleus.h"
#include "reports/producer/DatosInforme.h"

struct EncargoInforme;

namespace producer {

// ---- small routines
// A layout component whose pictures by query are read by the data core.
std::unique_ptr<TVelorHTML> NuevoHtml(TNucleus& n);
// A name holding a folder separator as it stands, else beside the program.
std::string PoneNombreFichero(const std::string& nombre);
// The HTML of a sheet of LOCAL (HOJAS, then the report language), with the
// built-in incomplete-analysis page as default.
std::string QueLeeHoja(TNucleus& n, const std::string& hoja);
// The sample code, or the data core's NULL literal for none.
std::string EsMuestra(const TNucleus& n, const std::string& muestra);
// A row's name=value text with the certificate password left out, for the log.
std::string SinClaves(const std::string& parametros);

// ---- set-up
void MiraAcreditante(DatosInforme& d);
std::string MiraCompleto(DatosInforme& d);
void MiraFondo(DatosInforme& d);
void MiraPFX(DatosInforme& d);
// The header, footer and parameters of the report's destination, into encargo.
void MiraDestinos(DatosInforme& d, EncargoInforme& encargo);
void MiraListado(DatosInforme& d);
void MiraHayInforme(DatosInforme& d);
void IniPDF(DatosInforme& d, const std::string& fichero);
void AjustaIdioma(DatosInforme& d);
void AjustaLogo(DatosInforme& d);

// ---- pages, stored documents, access log and printed marks
void CreaPDF(DatosInforme& d);
// Mode 'G': the history graph pages in place of the report's own pages.
void GeneraGrafico(DatosInforme& d);
void CargaListado(DatosInforme& d);
void LOPD2(TNucleus& n, const std::string& usuario, std::int64_t sid, int fecha);
// The printed marks of the analysis just drawn, in memory; their statements
// wait in the last of d.Impresiones.
void ActualizaImpreso(DatosInforme& d);
// Notes the print of the analysis just drawn (access log and printed marks).
void AnotaImpresion(DatosInforme& d);
// Writes what AnotaImpresion noted: the access-log rows and the marks.
void RegistraImpresiones(DatosInforme& d);

// ---- merging
// A document to merge: a file opened with its password, or bytes in memory.
struct PiezaPDF {
  std::string fichero;
  std::string password;
  const std::string* bytes = nullptr;
};
// One document made of the pages of each source in order, compressed,
// encrypted with the user password when one is given, saved as `salida`
// (which may be the first source).
void UnePDF(const std::vector<PiezaPDF>& fuentes, const std::string& salida, const std::string& password);

// The NOIMPRIMIR list of the system settings (one test code a line).
std::string NoImprimir(TNucleus& n);

}  // namespace producer
