// The picture of one test's history in the history graph pages: 640 x 480
// pixels, the test's values over the analysis dates as a blue line, the
// reference range shaded grey between red dotted limits, the points' dates
// under the time axis.
#pragma once

#include <string>
#include <vector>

#include "platform/draw/Canvas.h"
#include "platform/base/DateTime.h"

namespace graficos {

// The value axis of a history picture: min and max are multiples of the
// step, with `divisiones` steps between them; `digitos` is the least number
// of exponent digits of a label written in scientific notation.
struct EscalaHistorial {
  double min = 0, max = 0, paso = 1;
  int divisiones = 2;
  int digitos = 0;
};

// The axis of the value range min..max (tidy steps of 1, 2, 5 or 10 times a
// power of ten, about nine of them). A range of zero width is widened around
// its value first.
EscalaHistorial CalculaEscala(double min, double max);

// A grid label: general format of at most 10 significant digits.
std::string EtiquetaHistorial(double v, int digitos);

// The low and high limit of a printed reference text "(low - high)"; false
// when it holds no such range (single limits included).
bool LimitesReferencia(const std::string& referencia, double& bajo, double& alto);

struct PuntoHistorial {
  TDateTime fecha = 0;
  double valor = 0;
};

constexpr int kAnchoHistorial = 640, kAltoHistorial = 480;

// Draws the picture on a canvas of kAnchoHistorial x kAltoHistorial pixels;
// the points in date order.
void DibujaHistorial(TCanvas& c, const std::string& titulo, const std::string& unidades,
                     const std::string& referencia, const std::vector<PuntoHistorial>& puntos);

}  // namespace graficos
