// The rule of stored documents (column DATOS of DOCUMENTOS), shared by the
// report producer, which appends them to reports, and by the web pages that
// serve them: the bytes of a PDF file as they stand, or "B64" followed by the
// file's Base64 text.
#pragma once

#include <string>

namespace producer {

// A stored document's bytes: "B64" and Base64 text decoded, else unchanged.
std::string PasaPDF64(const std::string& datos);

}  // namespace producer
