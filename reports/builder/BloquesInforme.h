// The composite results a report block draws: the antibiogram of a
// microbiology result, a curve, a checklist, and the comment of the germ
// being printed.
#pragma once

#include <string>

#include "labcore/Antibiograma.h"
#include "labcore/Curva.h"
#include "labcore/Planilla.h"

struct BloquesInforme {
  tAntibiograma Antibiograma;
  tCurva Curva;
  tPlanilla Planilla;
  std::string ComentarioGermen;
};
