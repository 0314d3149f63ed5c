// The report producer: one analysis of the laboratory database into one PDF
// report file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/SysUtils.h"
#include "reports/producer/DatosInforme.h"

class TNucleus;

// A report that cannot be made for a reason its user must know (the
// analysis is not there, a stored document of it is not a readable PDF):
// the message is written for the user.
class EAvisoInforme : public Exception {
 public:
  using Exception::Exception;
};

// The prints of reports that go out together in one file (the day batch):
// their access-log rows and printed marks are written only once that file
// is made, and never when it is not.
class TImpresionesPendientes {
 public:
  // Writes the access-log rows and the printed marks noted through the data
  // core, then forgets them.
  void Registra(TNucleus& nucleo);
  // Takes the prints of one report made for user `usuario`.
  void Anota(const std::string& usuario, std::vector<DatosInforme::Impresion>& impresiones);
  bool Vacio() const { return reportes_.empty(); }

 private:
  struct Reporte {
    std::string usuario;
    std::vector<DatosInforme::Impresion> impresiones;
  };
  std::vector<Reporte> reportes_;
};

// The signature of a file made of several report files (the day batch):
// each report is made whole but unsigned, and the file is signed once it is
// merged, with the certificate of the first report that names one.
class TFirmaPendiente {
 public:
  // Takes the certificate of one report (the first one named is kept).
  void Anota(const FirmaInforme& firma) {
    if (firma_.PFX.empty()) firma_ = firma;
  }
  // Signs `fichero` in place; nothing when no report named a certificate. A
  // failed signature is logged and leaves the file unsigned.
  void Firma(const std::string& fichero) const;

 private:
  FirmaInforme firma_;
};

// Writes the report file of the analysis, loaded into the data core `nucleo`
// (which holds the last analysis reported afterwards): one report per live
// sequence of the analysis (when the data core uses sequences) merged in
// text order, and a second pass in another language when the site's web
// script asks for one. `resultado` gets "*" when the file was written, else the page to
// show instead. Exceptions (an analysis that cannot be loaded, database and
// PDF errors) reach the caller; no partial file is left under the output
// name then. With `pendientes`, the prints are noted there instead of
// being recorded when the file is complete. The verification stamps and
// the signature go on the finished file (its pages numbered over the whole
// file); with `firma`, the file is left unsigned and its certificate is
// noted there.
void PdfInformeGlobal(TNucleus& nucleo, std::int64_t sid, int fecha, char modo, bool conLogo,
                      const std::string& idioma, const std::string& fichero, const std::string& completos,
                      const std::string& usuario, bool imprime, const std::string& hojaFondo,
                      const std::string& password, const std::string& otrasFechas, std::string& resultado,
                      TImpresionesPendientes* pendientes = nullptr, TFirmaPendiente* firma = nullptr);

// One report (sequence 0: the whole analysis) into one file, stamped and
// signed; with `acabado`, the report is one part of a larger file and its
// stamps and signature are noted there instead.
void PdfInforme(TNucleus& nucleo, std::int64_t sid, int fecha, char modo, int secuencia, bool conLogo,
                const std::string& idioma, const std::string& fichero, const std::string& completos,
                const std::string& usuario, bool imprime, const std::string& hojaFondo,
                const std::string& password, const std::string& otrasFechas, std::string& resultado,
                TImpresionesPendientes* pendientes = nullptr, AcabadoInforme* acabado = nullptr);

// Resets the working data for one report.
void IniciaDatos(DatosInforme& d);
