// The working data of one report: the arguments of the report call, the
// objects that make the report (builder, layout, PDF box) and the values
// that the set-up, page writing, verification and signing steps pass on to
// one another. One record per report; every object it holds lives only for
// that report.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/StringList.h"

class TNucleus;
class TDMImprime;
class TVelorHTML;
class TPdfBox;
class AcabadoInforme;

// The certificate that signs a report file (its file and password) and the
// signer's reason, location and contact. The password is a secret: never logged.
struct FirmaInforme {
  std::string PFX, PFXPassword, Razon, Sitio, Contacto;
};

// Where the verification step draws on the pages of a report: the QR code's
// top left corner and size (points, for a page 841 points high) and four
// page stamps ("x|y|text|font|size", "{p}" and "{t}" become the page number
// and the page count).
struct SellosInforme {
  int Izquierda = 0, Arriba = 0, Lado = 0;
  std::string Textos[4];
};

struct DatosInforme {
  explicit DatosInforme(TNucleus& nucleo);
  ~DatosInforme();
  DatosInforme(const DatosInforme&) = delete;
  DatosInforme& operator=(const DatosInforme&) = delete;

  // ---- the arguments of the report call
  // The data core the analysis is loaded into; the report never owns it.
  TNucleus& Nucleo;
  std::int64_t SID = 0;
  // The analysis date (yyyymmdd); advanced to each further date reported in
  // the same file.
  int Fecha = 0;
  // 'E' evolution, 'G' history graph pages, 'x' letterhead forced, other: ordinary.
  char Modo = ' ';
  // 0: the whole analysis; n > 0: sequence n of the analysis.
  int Secuencia = 0;
  bool ConLogo = false;
  std::string Idioma;
  // The output file as the caller gave it (see PoneNombreFichero).
  std::string Fichero;
  // "S" only complete analyses, "P" partial report, other: incomplete ones too.
  std::string Completos;
  // The reporting user (access log and printed marks).
  std::string Usuario;
  bool ImprimePDF = false;
  std::string HojaFondo;
  // The PDF password: the user password of every file written; empty: none.
  std::string Password;
  // Further dates of the same SID, each followed by ",".
  std::string OtrasFechas;
  // "*" when the file was written, else the page to show instead.
  std::string Resultado = "*";

  // ---- the report's objects (made by the producer, freed at its end)
  std::unique_ptr<TDMImprime> Imprime;
  std::unique_ptr<TVelorHTML> Html;
  std::unique_ptr<TPdfBox> Pdf;
  // The page background: its builder and its layout.
  std::unique_ptr<TDMImprime> ImprimeFondo;
  std::unique_ptr<TVelorHTML> HtmlFondo;

  // ---- values of the steps
  // Laid-out pages, then the page count of the finished file.
  int Paginas = 0;
  // The leading pages of the file that the PDF writer wrote (stored
  // documents merged in come after them, or replace them).
  int PaginasPropias = 0;
  // The dates of the stored-document queries: OtrasFechas and the analysis date.
  std::string ListaFechas;
  std::string FondoPDF;
  std::string MarkupFondo;
  // Signing values: certificate file and password, reason, location, contact.
  // The password is a secret: never logged.
  std::string PFX, PFXPassword, Razon, Sitio, Contacto;
  // The SQL literal of the root section's key.
  std::string ClaveRaiz = "''";
  std::string BloqueoDocumento, BloqueoSeccion;
  // The stored documents to append ("PRUEBA|FECHA|SID|" rows).
  std::unique_ptr<TStringList> Listado;
  bool NadaQueInformar = false;
  bool InformeVacio = false;
  // The report asks for a verification code (copied from the builder).
  bool ConCheck = false;
  // The text of the verification QR code.
  std::string TextoQR;
  // Where the QR code and the page stamps go.
  SellosInforme Sellos;
  // When the report is one part of a larger file (a sequence of the
  // analysis, its second language): its stamps and signature wait there
  // until that file is whole.
  AcabadoInforme* Acabado = nullptr;
  bool HayPatologicos = false;
  std::string ClavesImpresas;
  // The report markup and the background markup the layouts read.
  std::string Documento, DocumentoFondo;
  // The analysis last drawn has its access-log row and printed marks.
  bool Registrado = false;
  // The prints of this report, recorded (access log, printed marks) only
  // once its file is complete: each analysis drawn with the new status
  // letters of its printed results (test, sample, letter).
  struct Marca {
    std::string prueba, muestra;
    char status = ' ';
  };
  struct Impresion {
    std::int64_t sid = 0;
    int fecha = 0;
    std::vector<Marca> marcas;
  };
  std::vector<Impresion> Impresiones;
  // The output file made absolute, with the pathological mark applied.
  std::string FicheroPDF;
};
