/*
 * Adds values up by label and draws them as a pie with a legend. AddData only marks the list as
 * unsorted; the next Draw sorts it once, so positions returned earlier may no longer hold
 * afterwards. Draw then sums the positive slices, lays out the legend and gives the pie the width
 * that is left. Colours go by list position, which ties each legend line to its wedge.
 */
#include "render/charts/Tarta.h"

#include <algorithm>
#include <cmath>

#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"
#include "render/charts/Grafico.h"

namespace graficos {

const TColor kColoresTarta[11] = {0x0000FF, 0x00FF00, 0xFF0000, 0x800000, 0x00FFFF, 0x808000,
                                  0xFFFF00, 0xFF00FF, 0x800080, 0x008000, 0x008080};

namespace {

constexpr TColor kAmarilloClaro = 0xCCFFFF;
constexpr double kPi = 3.14159265358979323846;

std::string Valor(const std::string& formato, double v) { return FormatFloat(formato, v); }

}  // namespace

void TTarta::Clear() {
  porciones_.clear();
  ordenada_ = true;
}

int TTarta::AddData(const std::string& etiqueta, const std::string& color, double valor) {
  auto it = std::find_if(porciones_.begin(), porciones_.end(),
                         [&](const tContador& p) { return AnsiSameText(p.Etiqueta, etiqueta); });
  if (it == porciones_.end()) {
    porciones_.push_back({etiqueta, 0, ""});
    // The iterator is taken again because push_back may move the whole vector.
    it = porciones_.end() - 1;
  }
  it->Total += valor;
  // The last colour given wins, even when it is empty; Draw then uses the palette.
  it->Color = color;
  ordenada_ = false;
  return static_cast<int>(it - porciones_.begin()) + 1;
}

// Reorders the stored list itself, so Porciones shows the new order too. With SinOrdenar it only
// clears the pending mark.
void TTarta::Ordena() {
  // Equal totals keep the order in which their slices were first added.
  if (!SinOrdenar)
    std::stable_sort(porciones_.begin(), porciones_.end(),
                     [](const tContador& a, const tContador& b) { return a.Total > b.Total; });
  ordenada_ = true;
}

void TTarta::Draw(TCanvas& c, TRect r, TColor fondo) {
  // A local copy, so that the slices' own colours do not change the shared palette.
  TColor colores[11];
  std::copy(std::begin(kColoresTarta), std::end(kColoresTarta), colores);
  c.Brush().Style = bsSolid;
  c.Brush().Color = fondo;
  c.FillRect(r);
  c.Font().Style = 0;
  const int u = std::min(r.Bottom - r.Top, r.Right - r.Left) / 1000 + 1;
  c.Pen().Width = u;
  c.Pen().Color = clBlack;
  c.Pen().Style = psSolid;
  // Stays 0 when no slice is positive or no room is left for the pie, and RadioPie reports that.
  radio_ = 0;

  int bandaTitulo = Title.empty() ? 0 : c.TextHeight(Title);
  if (bandaTitulo > 0) {
    bandaTitulo += 4 * u;
    c.Brush().Style = bsClear;
    c.TextRect({r.Left, r.Top, r.Right, r.Top + bandaTitulo}, Title, tfCenter | tfVerticalCenter | tfEndEllipsis);
    c.Brush().Style = bsSolid;
  }
  if (!ordenada_) Ordena();

  int positivas = 0, restantes = 0;
  double suma = 0, resto = 0;
  for (std::size_t k = 1; k <= porciones_.size(); ++k) {
    const tContador& p = porciones_[k - 1];
    // Zero, negative and NaN totals are left out of the sum, the legend and the pie, but still use
    // up a position in the list.
    if (!(p.Total > 0)) continue;
    ++positivas;
    suma += p.Total;
    if (k < 11) {
      // A non-blank colour text replaces the palette entry; text that is not hexadecimal gives
      // white.
      if (Trim(p.Color) > " ") colores[k - 1] = ColorHex(p.Color, clWhite);
    } else {
      resto += p.Total;
      ++restantes;
    }
  }

  // Everything after the tenth position shares one line: 14 positive slices in sorted order leave
  // 4 over, which makes 11 lines, or 12 rows with the total.
  const int lineas = restantes == 0 ? positivas : positivas - restantes + 1;
  const int filas = lineas + (Totalizar ? 1 : 0);
  // With no slice to list and no total there is no legend to lay out.
  const int altoFila = filas > 0 ? (r.Bottom - r.Top - bandaTitulo - 4 * u) / filas : 0;
  c.Font().Name = "Courier";
  c.Font().Size = std::min(c.Font().Size, 8);
  int lh = c.TextHeight("jl");
  // When the rows are lower than the text, the font shrinks to the row height and is measured
  // again, because lh is also the side of the colour squares.
  if (altoFila > 0 && altoFila < lh) {
    c.Font().Height = altoFila;
    lh = c.TextHeight("jl");
  }

  struct Linea {
    std::string texto;
    TColor color;
  };
  std::vector<Linea> leyenda;
  const double divisor = TrataCero(suma);
  for (std::size_t k = 1; k <= porciones_.size() && k <= 10; ++k) {
    const tContador& p = porciones_[k - 1];
    if (!(p.Total > 0)) continue;
    const double pc = p.Total * 100 / divisor;
    leyenda.push_back({Simple ? Format(" %.1f%% %s", pc, p.Etiqueta)
                              : Valor(Formato, p.Total) + Format(" (%.1f%%) %s", pc, p.Etiqueta),
                       colores[k - 1]});
  }
  if (restantes > 0)
    leyenda.push_back({Valor(Formato, resto) + Format(" (%.1f%%) %s", resto * 100 / divisor, "Resto"), colores[10]});
  int d = 0;
  // The widest line sets the width of the legend and, further down, what remains for the pie.
  for (const Linea& l : leyenda) d = std::max(d, c.TextWidth(l.texto));

  if (altoFila > 0 && lh > 0) {
    // The 15 units are three gaps of 5: before the square, between square and text, and after the
    // text. The pie's width below takes off 20, which leaves one more gap beside the legend.
    const int x0 = r.Right - d - lh - 15 * u;
    if (!Simple) {
      c.Brush().Color = kAmarilloClaro;
      c.FillRect({x0, r.Top + bandaTitulo, r.Right, r.Bottom});
    }
    const int paso = Simple ? 30 : altoFila;
    int y = r.Top + bandaTitulo + 2 * u + (paso - lh) / 2;
    const int xc = x0 + 5 * u, xt = xc + lh + 5 * u;
    for (const Linea& l : leyenda) {
      c.Brush().Color = l.color;
      c.Rectangle(xc, y, xc + lh, y + lh);
      // The brush goes back to the legend's background before the text, so that the text does not
      // take the slice's colour behind it.
      c.Brush().Color = Simple ? clWhite : kAmarilloClaro;
      c.TextOut(xt, y, l.texto);
      y += paso;
    }
    if (Totalizar) {
      // In the full legend the total sits in the bottom row of the area; in the short one it
      // follows the last line.
      if (!Simple) y = r.Bottom - 2 * u - lh - (paso - lh) / 2;
      c.Font().Style = fsBold;
      c.Brush().Color = Simple ? clWhite : kAmarilloClaro;
      c.TextOut(xt, y, "Total: " + Valor(Formato, suma));
      c.Font().Style = 0;
    }
  }

  if (positivas > 0) {
    const int a = (r.Right - d - lh - 20 * u - r.Left) / 2;
    const int e = (r.Bottom - r.Top - bandaTitulo) / 2;
    const int radio = std::min(a, e);
    if (radio <= 0) return;
    const int cx = r.Left + a, cy = r.Top + bandaTitulo + e;
    centro_ = {cx, cy};
    radio_ = radio;
    const TRect caja{cx - radio, cy - radio, cx + radio + 1, cy + radio + 1};
    // A single slice is drawn as a whole ellipse, because its end point would equal its start and
    // cuna would draw nothing.
    c.Brush().Color = positivas == 1 ? colores[0] : clBlack;
    c.Ellipse(caja.Left, caja.Top, caja.Right, caja.Bottom);
    if (positivas > 1) {
      double angulo = 0;
      int px = cx, py = cy - radio;
      const auto cuna = [&](double hasta, TColor color) {
        // Angles start at the top and run clockwise: a first slice of 25% ends at a quarter turn,
        // at (cx + radio, cy).
        const int x = static_cast<int>(std::lround(cx + radio * std::sin(hasta)));
        const int y = static_cast<int>(std::lround(cy - radio * std::cos(hasta)));
        // A slice too thin to move the rounded end point is skipped, as its two radii would
        // coincide. Its angle still counts for the next one.
        if (x != px || y != py) {
          c.Brush().Color = color;
          // Clockwise from the previous point: counter-clockwise from the new one.
          c.Pie(caja.Left, caja.Top, caja.Right, caja.Bottom, x, y, px, py);
        }
        px = x;
        py = y;
      };
      for (std::size_t k = 1; k <= porciones_.size() && k <= 10; ++k) {
        const tContador& p = porciones_[k - 1];
        if (!(p.Total > 0)) continue;
        angulo += p.Total * 2 * kPi / suma;
        cuna(angulo, colores[k - 1]);
      }
      if (restantes > 0) cuna(angulo + resto * 2 * kPi / suma, colores[10]);
    }
    if (Radio > 0) {
      c.Brush().Color = clWhite;
      // A white pen keeps the centre disc from getting a black outline.
      c.Pen().Color = clWhite;
      c.Ellipse(cx - Radio, cy - Radio, cx + Radio + 1, cy + Radio + 1);
      c.Pen().Color = clBlack;
    }
  }
}

}  // namespace graficos
