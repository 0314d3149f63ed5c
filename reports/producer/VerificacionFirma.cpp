// The signature of the finished report file with the certificate that the
// report's section, the web script or the destination named.
#include <cstdlib>

#include "foundation/Log.h"
#include "platform/base/Files.h"
#include "platform/pdf/PdfFirma.h"
#include "platform/base/SysUtils.h"
#include "reports/producer/Verificacion.h"

namespace {

// The open password of the intermediate copy that is signed: an installation
// setting (normally set through Env.txt), empty by default; never logged.
std::string ClaveIntermedia() {
  const char* v = std::getenv("YRWEB_CLAVE_INTERMEDIA");
  return v ? std::string(v) : std::string();
}

}  // namespace

void FirmaFichero(const std::string& fichero, const FirmaInforme& firma) {
  if (firma.PFX.empty()) return;
  const std::string bak = fichero + ".bak";
  if (files::FileExists(bak)) files::DeleteFile(bak);
  if (!files::RenameFile(fichero, bak)) {
    RegLOG().Registra("Error 0 en fichero " + fichero + "! (" + firma.PFX + ")");
    return;
  }
  try {
    FirmaPdf(bak, ClaveIntermedia(), fichero, firma.PFX, firma.PFXPassword,
             {"First Name", firma.Razon, firma.Sitio, firma.Contacto});
  } catch (const std::exception& e) {
    const EPdfFirma* f = dynamic_cast<const EPdfFirma*>(&e);
    RegLOG().Registra("Error " + IntToStr(f ? f->Codigo : 0) + " en fichero " + fichero + "! (" + firma.PFX + ")");
    RegLOG().Registra(e.what());
    // The report goes out unsigned rather than not at all.
    if (!files::FileExists(fichero)) files::RenameFile(bak, fichero);
  }
  files::DeleteFile(bak);
}

void AjustaCertificado(DatosInforme& d) {
  if (d.PFX.empty()) return;
  FirmaFichero(d.FicheroPDF.empty() ? d.Fichero : d.FicheroPDF, {d.PFX, d.PFXPassword, d.Razon, d.Sitio, d.Contacto});
}
