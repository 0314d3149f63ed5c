/*
 * Gives back a stored document's bytes, decoding only marked text; a bare "B64" passes through
 * unchanged.
 */
#include "foundation/DocumentoGuardado.h"

#include <string_view>

#include "foundation/codes/Base64.h"
#include "foundation/Log.h"

std::string PasaPDF64(const std::string& datos) {
  if (datos.size() > 3 && datos.compare(0, 3, "B64") == 0) {
    RegLOG().Registra("es base64");
    return rebase64c(std::string_view(datos).substr(3));
  }
  return datos;
}
