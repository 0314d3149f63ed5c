// The picture files of one report.
#include "reports/builder/state/ImagenesInforme.h"

#include "foundation/Log.h"
#include "labcore/Nucleus.h"
#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"
#include "platform/crypto/Digest.h"
#include "reports/tokens/Textos.h"

std::string ImagenesInforme::Guarda(const std::string& clase, const std::string& nombre, const std::string& extension,
                                   const std::string& bytes) {
  const std::string dir = DirectorioTemporal();
  if (dir.empty()) return "";
  // Drawn at the first picture and then kept, so the same class, name and extension lead to the
  // same path again within one report.
  if (prefijo_.empty()) prefijo_ = RandomHex(8);
  const std::string ruta = dir + clase + prefijo_ + "_" + NombreSeguro(nombre) + extension;
  // A failed write is logged and answered with an empty path, which the caller has to check before
  // using it.
  try {
    files::WriteAtomic(ruta, bytes);
  } catch (const Exception& e) {
    RegLOG().Registra("No se guarda la imagen " + ruta + ": " + e.Message());
    return "";
  }
  return ruta;
}
