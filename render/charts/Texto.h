// One line of text placed in a box of a chart, left, centred or right-aligned
// from the box's top, and not clipped: axis captions may be wider than the
// space between two grid lines.
#pragma once

#include <string>

#include "platform/draw/Canvas.h"

namespace graficos {

enum class Alineacion { Izquierda, Centro, Derecha };

void TextoEnCaja(TCanvas& c, const TRect& caja, const std::string& texto, Alineacion a);

}  // namespace graficos
