// The pie chart of the report pictures: named slices whose values add up,
// drawn as a pie (or a ring) with a legend of colour squares, values and
// percentages, a "Resto" slice for everything after the tenth and a total.
#pragma once

#include <string>
#include <vector>

#include "platform/draw/Canvas.h"

namespace graficos {

struct tContador {
  std::string Etiqueta;
  double Total = 0;
  std::string Color;  // hexadecimal digits in blue-green-red order, or empty
};

class TTarta {
 public:
  std::string Title;
  // Number pattern of the legend values ("####.0").
  std::string Formato;
  bool Totalizar = true;
  // Radius of the white centre disc (0 = a full pie).
  int Radio = 0;
  // Short legend lines without values, white background, rows 30 units apart.
  bool Simple = false;
  // Keeps the slices in the order they were added (no sort by value).
  bool SinOrdenar = false;

  void Clear();
  void BeginUpdate() {}
  void EndUpdate() {}
  // Adds the value to the slice of that label (compared ignoring case), made
  // at the end when new, and gives it the colour text; answers its 1-based
  // position.
  int AddData(const std::string& etiqueta, const std::string& color, double valor);
  void Draw(TCanvas& canvas, TRect r, TColor fondo);

  // The slices in drawing order.
  const std::vector<tContador>& Porciones() const { return porciones_; }
  // Centre and radius of the pie of the last draw (radius 0: none drawn).
  TPoint Centro() const { return centro_; }
  int RadioPie() const { return radio_; }

 private:
  void Ordena();
  std::vector<tContador> porciones_;
  bool ordenada_ = true;
  TPoint centro_;
  int radio_ = 0;
};

// The eleven slice colours; the eleventh is the "Resto" slice's.
extern const TColor kColoresTarta[11];

}  // namespace graficos
