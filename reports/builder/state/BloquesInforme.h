// The composite results a report block draws: the antibiogram of a
// microbiology result, a curve, a checklist, and the comment of the germ
// being printed.
#pragma once

#include <string>

#include "labcore/results/Antibiograma.h"
#include "labcore/results/Curva.h"
#include "labcore/results/Planilla.h"

struct BloquesInforme {
  tAntibiograma Antibiograma;
  tCurva Curva;
  tPlanilla Planilla;
  std::string ComentarioGermen;
};
