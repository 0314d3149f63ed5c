// The report document in the making: the template expander that writes it,
// the auxiliary expander of additional texts, the formula of the formula and
// jump tokens, and what the document's head asks of the producer (the
// verification code, the mail address, the files to attach).
#pragma once

#include <string>
#include <vector>

#include "languages/Formula.h"
#include "languages/Parser.h"

struct SalidaInforme {
  TParser PARSER;
  TParser ParserAux;
  TFormula FLA;
  bool ConCheck = false;
  std::string Email, PDFs;
};

namespace salida {

// Writes lines onto the document: the expander's template becomes those
// lines and is expanded, its bracket tokens answered by the builder.
void Expande(SalidaInforme& salida, const std::vector<std::string>& lineas);

}  // namespace salida
