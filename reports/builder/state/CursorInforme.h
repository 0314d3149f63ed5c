// Where the report's writing stands: the position in the report order, the
// open results table and its column table, the conditional jumps taken and
// the lines written.
#pragma once

#include <string>

#include "platform/text/StringList.h"

struct CursorInforme {
  int AnchoTabla = 0;
  // The current place in the report order (1-based) and its length.
  int Posicion = 0;
  int Total = 0;
  std::string FilaPlantilla;
  // Conditional jumps taken in this document (bounded).
  int Saltos = 0;
  // Report lines and blocks written.
  int Escritos = 0;
  // The default column table of the results table (five column lines);
  // the root section's IMPRESION lines replace it for the builder's life.
  TStringList IMP;
};
