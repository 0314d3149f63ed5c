// The rule of stored documents (column DATOS of DOCUMENTOS), shared by the
// report producer, which appends them to reports, and by the web pages that
// serve them: the bytes of a PDF file as they stand, or "B64" followed by the
// file's Base64 text.
#pragma once

#include <string>

// A stored document's bytes: text longer than three characters that begins
// with "B64" (upper case) is logged as "es base64" and decoded from the
// Base64 after it (rebase64c: CR and LF ignored); anything else unchanged.
std::string PasaPDF64(const std::string& datos);
