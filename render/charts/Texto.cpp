/*
 * Measures the text with the canvas's current font and writes it from the left edge that the
 * chosen alignment gives.
 */
#include "render/charts/Texto.h"

namespace graficos {

void TextoEnCaja(TCanvas& c, const TRect& caja, const std::string& texto, Alineacion a) {
  if (texto.empty()) return;
  const int w = c.TextWidth(texto);
  int x = caja.Left;
  if (a == Alineacion::Centro) x = caja.Left + (caja.Right - caja.Left - w) / 2;
  if (a == Alineacion::Derecha) x = caja.Right - w;
  c.TextOut(x, caja.Top, texto);
}

}  // namespace graficos
