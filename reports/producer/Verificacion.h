// The verification code of a report and the signature of its file; both run
// after the report file is complete.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "reports/producer/DatosInforme.h"

// Adds the verification code, its page stamps and its record when the report
// asks for one (ConCheck). With `d.Acabado`, the stamps are left in
// `d.TextoQR` and `d.Sellos` for the file the report goes into.
void CalculaCheck(DatosInforme& d);
// Signs the report file with the certificate named in the working data, when one is.
void AjustaCertificado(DatosInforme& d);

// Signs `fichero` in place with the certificate (nothing when none is
// named). A failed signature is logged and leaves the file unsigned.
void FirmaFichero(const std::string& fichero, const FirmaInforme& firma);

// One report of a file, as the stamps see it: its QR text (empty: nothing
// is drawn on its pages), where the QR code and the stamps go, and its
// number of pages (0: to the end of the file).
struct ParteSellada {
  std::string TextoQR;
  SellosInforme Sellos;
  int Paginas = 0;
};
// Draws each part's QR code and stamps on its pages of `fichero`, in order
// from the first page; "{p}" and "{t}" count the pages of the whole file.
// The first `propias` pages were written by the report's PDF writer. Answers
// the page count of the file. Failures raise; the file is then left as it was.
int SellaPartes(const std::string& fichero, const std::string& password, int propias,
                const std::vector<ParteSellada>& partes);

// The stamps and the signature of a report file made of several reports
// (the sequences of one analysis, its second language): each report is
// made without them, and they go on the file once it is whole, so that the
// page numbers count its pages and one signature covers all of them.
class AcabadoInforme {
 public:
  // Takes the report just made in `d.FicheroPDF`: its stamps and (from the
  // first report that names a certificate) the signature.
  void Anota(const DatosInforme& d);
  // Counts the pages of the reports taken, from their files: before their
  // files are merged or renamed. The last report needs no count (its pages
  // go to the end of the file).
  void Cuenta();
  std::size_t Partes() const { return partes_.size(); }
  // The file of the last report taken.
  std::string Fichero() const { return ficheros_.empty() ? std::string() : ficheros_.back(); }
  // Forgets the reports from the n-th on (a pass that was not made whole).
  void Olvida(std::size_t n);
  // Stamps each report's pages of `fichero` (the reports merged in the
  // order they were taken) and signs the file with the certificate of the
  // first report that names one; with `firma`, that certificate is handed
  // there unused, for the file that this one goes into.
  void Aplica(const std::string& fichero, const std::string& password, FirmaInforme* firma) const;

 private:
  std::vector<ParteSellada> partes_;
  std::vector<FirmaInforme> firmas_;   // the certificate each report named
  std::vector<std::string> ficheros_;  // the file each report was written to
  std::string password_;
  int propias_ = 0;  // the first report's own pages
};
