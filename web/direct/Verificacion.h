// Requests that carry their own check: the verification code printed on a
// report, and the link to the PDF of a stored test request.
#pragma once

#include <cstdint>
#include <string>

#include "labcore/Nucleus.h"
#include "platform/cgi/PageProducer.h"
#include "platform/text/StringList.h"
#include "web/Ajustes.h"

namespace directas {

// What a verification code (fields K and ID) found: the stored answer of
// CheckInfo, empty when the code is not genuine or not there; when its first
// line is INFORME, the report of (sid, fecha) is the answer.
struct TVerificacion {
  std::string respuesta;
  bool informe = false;
  std::int64_t sid = 0;
  int fecha = 0;
};
TVerificacion CodigoVerificacion(TNucleus& n, const TStringList& campos);

// The date-time of a stored request token: the hexadecimal C1 read as the
// digits DDMMYYYYhhnnss, written "dd/mm/yyyy hh:nn:ss"; "" when not a number.
std::string FechaDeC1(const std::string& c1);

// What the link of a stored request (PETICION, C1, C2, USR) gives: the PDF
// written into the PDF folder (fichero), or, when the link's check fails or
// the request has no PDF, the page PdfNoexiste.html of the program's folder
// with its tags filled by `etiqueta`.
struct TEnvio {
  std::string fichero;
  std::string pagina;
};
TEnvio PeticionGuardada(TNucleus& n, const TAjustes& ajustes, const TStringList& campos,
                        const TTagHandler& etiqueta);

}  // namespace directas
