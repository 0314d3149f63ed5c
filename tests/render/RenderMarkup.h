// Renders a markup document as report production does: laid out at the
// scale 21/8 on A4 pages (2100 x 2970 tenths of a millimetre) and drawn page
// by page onto the PDF canvas, or onto a raster canvas saved as PNG files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/draw/Canvas.h"
#include "platform/draw/PdfBox.h"
#include "render/VelorHTML.h"

namespace harness {

struct TOpciones {
  TRect margenes{150, 100, 1950, 2850};
  std::string dirImagenes;
  int escala = 21, divisor = 8;
};

inline void Configura(TVelorHTML& h, const TOpciones& o, const std::string& doc) {
  h.Margenes = o.margenes;
  h.DirImagenes = o.dirImagenes;
  h.Escala = o.escala;
  h.Divisor = o.divisor;
  h.Documento = doc.c_str();
}

// Writes the PDF file; returns the page count.
inline int RenderizaPdf(const std::string& doc, const std::string& fichero, const TOpciones& o = {}) {
  TPdfBox box;
  box.FileName = fichero;
  TVelorHTML h;
  h.LienzoPDF = &box.Canvas();
  Configura(h, o, doc);
  h.Procesa();
  box.BeginDoc();
  double suma = 0;
  for (int p = 1; p <= h.Paginas; ++p) {
    if (p > 1) box.NewPage();
    suma = h.Visualiza(p, 0);
  }
  (void)suma;
  box.EndDoc();
  return h.Paginas;
}

// Writes one PNG per page, `prefijo` + "-N.png" (96 pixels to the inch);
// returns the file names.
inline std::vector<std::string> RenderizaPng(const std::string& doc, const std::string& prefijo,
                                             const TOpciones& o = {}) {
  TRasterCanvas lienzo(794, 1123, 254);
  TVelorHTML h;
  h.Lienzo = &lienzo;
  Configura(h, o, doc);
  h.Procesa();
  std::vector<std::string> out;
  for (int p = 1; p <= h.Paginas; ++p) {
    lienzo.Brush().Color = clWhite;
    lienzo.Brush().Style = bsSolid;
    lienzo.FillRect({0, 0, 2100, 2970});
    h.Visualiza(p, 0);
    out.push_back(prefijo + "-" + std::to_string(p) + ".png");
    lienzo.SaveToPNG(out.back());
  }
  return out;
}

}  // namespace harness
