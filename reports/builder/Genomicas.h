// The molecular results of the analysis as XML page blocks of the report.
#pragma once

#include <string>

class TNucleus;
struct CursorInforme;
struct EncargoInforme;

namespace genomicas {

// The page blocks of the analysis's molecular results stored in GENVALOR
// (English models for the request's English variant); empty when the
// process does not print them or there are none. Results registered within
// the data core's delay are held back and leave GenReciente set; a block
// written counts in cursor.Escritos.
std::string HazGenomicas(TNucleus& nucleo, const EncargoInforme& encargo, CursorInforme& cursor);

}  // namespace genomicas
