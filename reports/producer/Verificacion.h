// The verification code of a report and the signature of its file; both run
// after the report file is complete.
#pragma once

#include "reports/producer/DatosInforme.h"

// Adds the verification code, its page stamps and its record when the report
// asks for one (ConCheck).
void CalculaCheck(DatosInforme& d);
// Signs the report file with the certificate named in the working data, when one is.
void AjustaCertificado(DatosInforme& d);
