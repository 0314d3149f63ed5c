// The range bar of a result: a small picture of 302 x 42 pixels that places
// the value (and the patient's previous value) against the normal range of
// the test, on a scale of percentages of the middle of that range.
#pragma once

#include <string>
#include <string_view>

class TCanvas;

namespace graficosol {

constexpr int kAncho = 302, kAlto = 42;

// Platform colours (red in the lowest byte).
constexpr int kNegro = 0x000000, kBanda = 0xDDDDDD, kBandaInterior = 0xAAAAAA, kRejilla = 0x999999,
              kVerde = 0x008000, kAmarillo = 0x00FFFF, kRojo = 0x0000FF, kAzul = 0xFF0000;

// What the picture shows: the limits and the values as percentages of the
// middle of the range, the bar colour and the horizontal spans of the two
// bars (x1 where the bar starts at the middle, x2 where it ends).
struct Barra {
  long long pBajo = 0, pAlto = 0, pValor = 0, pAnterior = 0;
  bool conAnterior = false;
  int color = kVerde;
  long long x1 = 0, x2 = 0, ax1 = 0, ax2 = 0;
};

// Reads the printed reference text of the patient ("(10 - 30)", "(Inf. 5)",
// with or without what follows the ")") and the two value texts. False when
// no picture is made: no range, a limit or the value that is not a number,
// a range without a lower limit ("Sup. 40", a negative lower limit), equal
// limits or a middle of 0. A previous value that is not a number leaves the
// previous bar out.
bool Calcula(std::string_view referencia, std::string valor, std::string anterior, Barra& out);

// Draws the picture on a canvas of kAncho x kAlto pixels.
void Dibuja(TCanvas& canvas, const Barra& b);

}  // namespace graficosol
