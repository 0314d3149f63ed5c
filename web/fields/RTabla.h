// The field lookup of the request forms (ACCION RTABLA): a patient's record by
// patient id, a test's description by its code or optional code, or the
// description of a demographic code. The answer is name=value items, each
// followed by "|": test and demographic answers in UTF-8, the patient's in
// the program's 8-bit character set.
#pragma once

#include <string>

#include "platform/text/StringList.h"
#include "web/session/UsrWeb.h"

class TNucleus;

namespace rtabla {

// The answer to the request fields PID, PRUEBA or DEMO0..DEMO19 (the first
// given of them), for the session user; `sesionDePaciente` when the session
// was opened for a patient, which reads no patient's record.
std::string Responde(TNucleus& n, const TUSRWEB& usuario, bool sesionDePaciente, const TStringList& campos);

}  // namespace rtabla
