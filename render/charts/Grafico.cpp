/*
 * Collects a chart's points, bands and reference lines and paints them on a canvas. The Add
 * methods keep running data limits and turn automatic scaling on; SetAxis turns it off, so it
 * belongs after the last of them. Draw rounds the limits through Limites, takes its margins from
 * the text widths and paints from back to front: background, bands, grid, reference lines, lines,
 * frame, marks and text. In bar mode it hands the x positions that have a row to Barra, which
 * scales by MaximoBarras instead of the y axis.
 */
#include "render/charts/Grafico.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"
#include "render/charts/Texto.h"

namespace graficos {

double TrataCero(double x) { return x == 0 ? 1 : x; }

int Coord(double v) {
  // Only NaN differs from itself. It becomes 0, and the clamp bounds the rest, because converting
  // a NaN or an out-of-range double to int is undefined.
  if (!(v == v)) return 0;
  return static_cast<int>(std::clamp(v, -1e8, 1e8));
}

// Eight digits fill 32 bits, so longer text is refused before the loop; the final mask keeps the
// low 24 bits. "0000FF" gives 0x0000FF, which is clRed.
TColor ColorHex(const std::string& digitos, TColor defecto) {
  const std::string d = Trim(digitos);
  if (d.empty() || d.size() > 8) return defecto;
  TColor v = 0;
  for (char ch : d) {
    int x;
    if (ch >= '0' && ch <= '9')
      x = ch - '0';
    else if (ch >= 'a' && ch <= 'f')
      x = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F')
      x = ch - 'A' + 10;
    else
      return defecto;
    v = static_cast<TColor>((static_cast<std::uint32_t>(v) << 4) | static_cast<std::uint32_t>(x));
  }
  return v & 0xFFFFFF;
}

int Limites(double& min, double& max, int& n) {
  // The limits of a chart without data are still 1e30 and -1e30, so they end here with no
  // divisions, and Draw then writes no numbers on that axis.
  if (!std::isfinite(min) || !std::isfinite(max) || min > max || n <= 0) {
    min = max = 0;
    n = 0;
    return 0;
  }
  double step = (max - min) / n;
  // A flat or nearly flat range is widened by a fifth at both ends and always cut in ten: 50 to 50
  // becomes 40 to 60 with a step of 2. A range of 0 to 0 stays as it is and takes the smallest
  // step of the table.
  if (step < 0.0001) {
    min *= 0.8;
    max *= 1.2;
    // Flat negative data: the scaled limits come out reversed.
    if (min > max) std::swap(min, max);
    step = (max - min) / 10;
  }
  static constexpr float kTabla[28] = {0.0001f, 0.0002f, 0.0005f, 0.001f, 0.002f, 0.005f, 0.01f,
                                       0.02f,   0.05f,   0.1f,    0.2f,   0.5f,   1,      2,
                                       5,       10,      20,      50,     100,    200,    500,
                                       1000,    2000,    5000,    10000,  20000,  50000,  100000};
  // Takes the first step that is not smaller than the raw one; i is its position counted from 1.
  // If the first 27 are too small, i stays 28 and the last entry is the start for the loop below.
  int i = 28;
  for (int k = 0; k < 27; ++k)
    if (kTabla[k] >= step) {
      i = k + 1;
      break;
    }
  double s = kTabla[i - 1];
  // Past the table the 1-2-5 steps go on, so that a wide range keeps about
  // the wanted number of divisions instead of millions of them.
  for (int k = 0; s < step && k < 400; ++k) s *= (k % 3 == 1) ? 2.5 : 2;
  // The table has three steps per power of ten, so each group of three needs one decimal less: 0.2
  // is at index 10, and 4 - 10 / 3 gives 1 decimal. From 1 upwards the result is 0.
  n = std::max(0, 4 - (i - 1) / 3);
  // Moving both ends out by 0.05 of a step keeps data off the frame. For 0 to 100 in 10 divisions
  // the step is 10, a is -0.05 and f is -1, b is 10.05 and h is 11: the axis runs from -10 to 110
  // in 12 divisions.
  const double a = min / s - 0.05;
  double f = std::trunc(a);
  if (a < 0) f -= 1;
  const double b = max / s + 0.05;
  double h = std::trunc(b);
  if (b > 0) h += 1;
  min = f * s;
  max = h * s;
  return static_cast<int>(std::clamp(h - f, 0.0, 1e6));
}

TGrafico::TGrafico() { Clear(); }

// The limits start reversed, so that the first point sets both ends. Title, units, colours and bar
// rows are left as they were.
void TGrafico::Clear() {
  puntos_.clear();
  zonas_.clear();
  lineas_.clear();
  dxmin_ = dymin_ = 1e30;
  dxmax_ = dymax_ = -1e30;
  autoEscala_ = true;
  Series = false;
  Logaritmica = false;
}

// The limits are taken from the stored float, not from the double passed in, so they match the
// points as drawn. A NaN leaves them alone, because std::min and std::max then return their first
// argument. Adding a point also drops the axes of an earlier SetAxis.
void TGrafico::AddPoint(const std::string& etiqueta, TColor color, double x, double y) {
  tPunto p;
  p.X = static_cast<float>(x);
  p.Y = static_cast<float>(y);
  p.Etiqueta = etiqueta;
  p.Color = color;
  puntos_.push_back(p);
  dxmin_ = std::min<double>(dxmin_, p.X);
  dxmax_ = std::max<double>(dxmax_, p.X);
  dymin_ = std::min<double>(dymin_, p.Y);
  dymax_ = std::max<double>(dymax_, p.Y);
  autoEscala_ = true;
}

void TGrafico::AddZone(const std::string& nombre, TColor color, double bajo, double alto) {
  // Written as a negation so that a NaN limit is refused too. A band does not widen the axis; Draw
  // cuts it to the plot.
  if (!(bajo < alto)) return;
  zonas_.push_back({static_cast<float>(bajo), static_cast<float>(alto), nombre, color});
  autoEscala_ = true;
}

void TGrafico::AddAxis(const std::string& nombre, double valor) {
  lineas_.emplace_back(nombre, static_cast<float>(valor));
  // Unlike a band, a reference line widens the y range, so that automatic scaling keeps it in
  // view.
  dymin_ = std::min<double>(dymin_, static_cast<float>(valor));
  dymax_ = std::max<double>(dymax_, static_cast<float>(valor));
  autoEscala_ = true;
}

// These limits are used as given, without rounding by Limites, and their numbers have no decimals.
// ymax also becomes the full height of the bars.
void TGrafico::SetAxis(int xmin, int xmax, int xdivisiones, int ymin, int ymax, int ydivisiones) {
  xmin_ = xmin;
  xmax_ = xmax;
  xdiv_ = xdivisiones;
  xdec_ = 0;
  ymin_ = ymin;
  ymax_ = ymax;
  ydiv_ = ydivisiones;
  ydec_ = 0;
  MaximoBarras = ymax;
  autoEscala_ = false;
}

namespace {

// At most this many grid lines and numbers per axis: the divisions come from
// data and templates.
constexpr int kMaxDivisiones = 1000;

TColor ColorSerie(int serie, TColor primera) {
  switch (serie) {
    case 1: return primera;
    case 2: return clGreen;
    case 3: return clRed;
    default: return clBlack;
  }
}

std::string Numero(double v, int decimales) { return Format("%.*f", std::clamp(decimales, 0, 20), v); }

}  // namespace

void TGrafico::Draw(TCanvas& c, TRect r, TColor fondo) {
  c.Brush().Style = bsSolid;
  c.Brush().Color = fondo;
  c.FillRect(r);
  c.Font().Style = 0;

  if (Logaritmica) {
    // The checks come before the logarithms, so a refused chart keeps its stored values. A chart
    // without data is refused as well, since its upper limit is still negative.
    if (dymin_ <= 0 || dymax_ <= 0) throw EGrafico("Escala logarítmica con valores no positivos"_w);
    for (const tPunto& p : puntos_)
      if (p.Y <= 0) throw EGrafico("Escala logarítmica con valores no positivos"_w);
    dymin_ = std::log10(dymin_);
    dymax_ = std::log10(dymax_);
    for (tPunto& p : puntos_) p.Y = static_cast<float>(std::log10(p.Y));
  }
  // xdec_ and ydec_ go in as the wanted number of divisions and come back as decimals. Clearing
  // the flag keeps these axes for later draws until data is added or Clear is called.
  if (autoEscala_) {
    xmin_ = dxmin_;
    xmax_ = dxmax_;
    xdec_ = 10;
    xdiv_ = Limites(xmin_, xmax_, xdec_);
    ymin_ = dymin_;
    ymax_ = dymax_;
    ydec_ = 10;
    ydiv_ = Limites(ymin_, ymax_, ydec_);
    autoEscala_ = false;
  }
  const int xdiv = std::clamp(xdiv_, 0, kMaxDivisiones);
  const int ydiv = std::clamp(ydiv_, 0, kMaxDivisiones);

  // The unit of line widths and gaps grows with the smaller side: 600 gives 1, 1800 gives 2.
  const int u = std::min(r.Bottom - r.Top, r.Right - r.Left) / 1000 + 1;
  const int bandaTitulo = c.TextHeight(Title) + 6 * u;
  int bandaInferior = 6 * u;
  if (Xnums && xdiv > 0) bandaInferior += c.TextHeight("0");
  const int w = std::max({c.TextWidth(Xunits), c.TextWidth(Numero(xmin_, xdec_)), c.TextWidth(Numero(xmax_, xdec_))});
  const std::string sufijoY = HayBarras && !UnidadBarras.empty() ? " " + UnidadBarras : "";
  int bandaIzquierda = 6 * u;
  if (Ynums && ydiv > 0)
    bandaIzquierda += std::max({c.TextWidth(Yunits), c.TextWidth(Numero(ymin_, ydec_) + sufijoY),
                                c.TextWidth(Numero(ymax_, ydec_) + sufijoY)});

  TRect plot = r;
  plot.Top += bandaTitulo;
  plot.Right -= 6 * u;
  plot.Left += bandaIzquierda;
  plot.Bottom -= bandaInferior;
  // Bar mode takes the band twice, one row for the captions and one below it for the values that
  // Barra writes.
  if (HayBarras) plot.Bottom -= bandaInferior;
  plot_ = plot;
  const int ancho = plot.Right - plot.Left, alto = plot.Bottom - plot.Top;
  // fx and fy give the position as a fraction of the axis, and px and py turn it into canvas
  // units, with y counted up from the bottom. With a height of 400 and an axis of 0 to 200, the
  // value 50 lies 100 units above plot.Bottom. Values beyond the axis land outside the plot.
  const auto fx = [&](double v) { return (v - xmin_) / TrataCero(xmax_ - xmin_); };
  const auto fy = [&](double v) { return (v - ymin_) / TrataCero(ymax_ - ymin_); };
  const auto px = [&](double v) { return plot.Left + Coord(std::trunc(fx(v) * ancho)); };
  const auto py = [&](double v) { return plot.Bottom - Coord(std::trunc(fy(v) * alto)); };

  c.Brush().Color = clWhite;
  c.FillRect(plot);
  for (const tZona& z : zonas_) {
    const double fa = fy(z.Alto), fb = fy(z.Bajo);
    // Both edges are held within the plot. A band wholly above or below the axis ends with equal
    // edges and is skipped.
    const int arriba = fa > 1 ? plot.Top : plot.Bottom - Coord(std::trunc(std::clamp(fa, 0.0, 1.0) * alto));
    const int abajo = fb < 0 ? plot.Bottom : plot.Bottom - Coord(std::trunc(std::clamp(fb, 0.0, 1.0) * alto));
    if (arriba < abajo) {
      c.Brush().Color = z.Color;
      c.FillRect({plot.Left, arriba, plot.Right, abajo});
    }
  }

  c.Pen().Width = u;
  c.Pen().Color = clSilver;
  c.Pen().Style = psSolid;
  if (HorzLines)
    for (int i = 1; i < ydiv; ++i) {
      // Multiplying before dividing keeps rounding from adding up: a height of 100 in 3 parts
      // gives 33 and 66.
      const int y = plot.Bottom - alto * i / ydiv;
      c.MoveTo(plot.Left, y);
      c.LineTo(plot.Right, y);
    }
  if (VertLines)
    for (int i = 1; i < xdiv; ++i) {
      const int x = plot.Left + ancho * i / xdiv;
      c.MoveTo(x, plot.Top);
      c.LineTo(x, plot.Bottom);
    }

  c.Pen().Color = clRed;
  c.Pen().Style = psDot;
  for (const auto& [nombre, valor] : lineas_) {
    const int y = py(valor);
    c.MoveTo(plot.Left, y);
    c.LineTo(plot.Right, y);
  }

  c.Pen().Style = psSolid;
  if (Lines && !puntos_.empty()) {
    int serie = 1;
    c.Pen().Color = LineColor;
    for (std::size_t k = 0; k < puntos_.size(); ++k) {
      const int x = px(puntos_[k].X), y = py(puntos_[k].Y);
      if (k == 0) {
        // With Series on, a falling x lifts the pen and changes the colour: x values 1, 2, 3, 1, 2
        // make two lines. An equal x stays in the same series.
        c.MoveTo(x, y);
      } else if (Series && puntos_[k].X < puntos_[k - 1].X) {
        ++serie;
        c.Pen().Color = ColorSerie(serie, LineColor);
        c.MoveTo(x, y);
      } else {
        c.LineTo(x, y);
      }
    }
  }

  c.Pen().Color = clBlack;
  c.MoveTo(plot.Left, plot.Top);
  c.LineTo(plot.Right, plot.Top);
  c.LineTo(plot.Right, plot.Bottom);
  c.LineTo(plot.Left, plot.Bottom);
  c.LineTo(plot.Left, plot.Top);

  if (Marks) {
    int serie = 1;
    for (std::size_t k = 0; k < puntos_.size(); ++k) {
      // The series are counted by the same rule as for the lines above, so marks and lines change
      // colour at the same point.
      if (Series && k > 0 && puntos_[k].X < puntos_[k - 1].X) ++serie;
      const int x = px(puntos_[k].X), y = py(puntos_[k].Y);
      c.Brush().Color = Series ? ColorSerie(serie, clBlue) : puntos_[k].Color;
      c.FillRect({x - 3 * u, y - 3 * u, x + 3 * u, y + 3 * u});
    }
  }

  c.Brush().Style = bsClear;
  c.TextRect({r.Left, r.Top, r.Right, r.Top + bandaTitulo}, Title, tfCenter | tfVerticalCenter | tfEndEllipsis);

  if (Xnums && xdiv > 0) {
    const TFont guardada = c.Font();
    int grupoX = -1;
    for (int i = 1; i <= xdiv; ++i) {
      const int xi = plot.Left + ancho * i / xdiv;
      c.Font().Name = "Arial";
      c.Font().Size = TamTexto > 0 ? TamTexto : 7;
      c.Font().Style = 0;
      c.Font().Color = clBlack;
      // The last position holds the unit instead of a number or a bar, so five bars need at least
      // six divisions. The origin gets no number.
      if (i == xdiv) {
        TextoEnCaja(c, {xi - w, plot.Bottom + 4, xi, plot.Bottom + bandaInferior}, Xunits, Alineacion::Centro);
      } else if (HayBarras && i <= static_cast<int>(Barras.Count())) {
        Barra(c, i, xi, w, plot, bandaInferior, u, grupoX);
        c.Font() = guardada;
      } else {
        const std::string t = Numero(xmin_ + (xmax_ - xmin_) * i / xdiv, xdec_);
        TextoEnCaja(c, {xi - w / 2, plot.Bottom + 4, xi + w / 2, plot.Bottom + bandaInferior}, t,
                    Alineacion::Centro);
      }
    }
    c.Font() = guardada;
  }

  if (Ynums && ydiv > 0) {
    const int th = c.TextHeight("0");
    for (int i = 1; i <= ydiv; ++i) {
      const int yi = plot.Bottom - alto * i / ydiv;
      if (i == ydiv) {
        TextoEnCaja(c, {plot.Left - bandaIzquierda, yi, plot.Left - 3 * u, yi + th}, Yunits, Alineacion::Derecha);
        continue;
      }
      const double v = ymin_ + (ymax_ - ymin_) * i / ydiv;
      std::string t = Numero(v, ydec_) + sufijoY;
      if (Logaritmica) {
        // On a logarithmic axis v is an exponent, and only texts ending in 0 are shown: 2 gives
        // "100", while 1.5 gives "32" and is left blank. The clamp keeps the power finite.
        t = Numero(std::pow(10.0, std::clamp(v, -300.0, 300.0)), 0);
        if (t.empty() || t.back() != '0') t = " ";
      }
      TextoEnCaja(c, {plot.Left - bandaIzquierda, yi - th / 3, plot.Left - 3 * u, yi + th / 2}, t,
                  Alineacion::Derecha);
    }
  }
  c.Brush().Style = bsSolid;
}

// i counts from 1. grupoX carries the left edge of the open group from one call to the next, and
// is -1 when none is open. The font may come back changed; Draw restores it.
void TGrafico::Barra(TCanvas& c, int i, int xi, int w, const TRect& plot, int banda, int u, int& grupoX) {
  const std::string fila = Barras[static_cast<std::size_t>(i - 1)];
  const std::string caption = Trim(Tipos::ExtraeCampo(fila, 1, '|'));
  const std::string valor = Trim(Tipos::ExtraeCampo(fila, 2, '|'));
  const std::string rango = Trim(Tipos::ExtraeCampo(fila, 3, '|'));
  const std::string color = Trim(Tipos::ExtraeCampo(fila, 4, '|'));
  const std::string grupo = Trim(Tipos::ExtraeCampo(fila, 5, '|'));
  const TRect caja{xi - w / 2, plot.Bottom + 4, xi + w / 2, plot.Bottom + banda};
  const int alto = plot.Bottom - plot.Top;
  // Heights run from 0 at the bottom to MaximoBarras at the top, and taller bars stop at the top
  // of the plot.
  const auto altura = [&](long long n) {
    const double h = plot.Bottom - static_cast<double>(alto) * static_cast<double>(n) / TrataCero(MaximoBarras);
    return std::max(plot.Top, Coord(std::trunc(h)));
  };
  // A caption of "-" does not open a group but may continue one.
  if (caption != "-" && grupoX < 0) grupoX = xi - AnchoRango;
  if (valor == "-" || valor.empty()) {
    const TFont f = c.Font();
    TextoEnCaja(c, caja, caption, Alineacion::Centro);
    c.Font() = f;
  } else {
    TextoEnCaja(c, caja, caption, Alineacion::Centro);
    const long long v = StrToInt64Def(valor, 0);
    // The search starts at the second character so that a leading minus stays with the low limit:
    // "-5-10" reads as -5 and 10.
    const std::size_t guion = rango.find('-', 1);
    const long long bajo = StrToInt64Def(Trim(rango.substr(0, guion)), 0);
    const long long altoR = guion == std::string::npos ? 0 : StrToInt64Def(Trim(rango.substr(guion + 1)), 0);
    // A negative limit is not checked, nor is a high limit of 200. With "3-7", the value 8 is
    // written bold and red.
    const bool fuera = (v < bajo && bajo >= 0) || (v > altoR && altoR >= 0 && altoR != 200);
    const int tam = c.Font().Size;
    c.Font().Size = std::max(1, tam - 2);
    c.Font().Style = fuera ? static_cast<unsigned>(fsBold) : 0u;
    c.Font().Color = fuera ? clRed : clBlack;
    const std::string tv = UnidadBarras.empty() ? valor : valor + " " + UnidadBarras;
    TextoEnCaja(c, {caja.Left, caja.Top + banda, caja.Right, caja.Bottom + banda}, tv, Alineacion::Centro);
    c.Brush().Style = bsSolid;
    c.Brush().Color = color.empty() ? ColorRango : ColorHex(color, ColorRango);
    c.Pen().Color = clBlack;
    c.Pen().Style = psSolid;
    c.Rectangle(xi - AnchoRango, altura(altoR), xi + AnchoRango + 1, altura(bajo) + 1);
    c.Brush().Color = ColorValor;
    const int hv = altura(v);
    // The value bar is painted after the range bar; with the default half widths it is 5 units
    // wide over 9, so the range shows on both sides.
    c.FillRect({xi - AnchoValor, hv, xi + AnchoValor + 1, plot.Bottom});
    c.Brush().Style = bsClear;
    const int th = c.TextHeight(tv);
    if (color.empty() && hv - th > plot.Top) TextoEnCaja(c, {caja.Left, hv - th, caja.Right, hv}, tv, Alineacion::Centro);
  }
  // The row that carries a group text closes the group with a strip from the first bar's left edge
  // to its own right edge.
  if (!grupo.empty() && grupoX >= 0) {
    c.Brush().Style = bsSolid;
    c.Brush().Color = color.empty() ? ColorRango : ColorHex(color, ColorRango);
    c.Pen().Color = clBlack;
    c.Rectangle(grupoX, plot.Bottom - 6 * u, xi + AnchoRango + 1, plot.Bottom);
    c.Brush().Style = bsClear;
    grupoX = -1;
  }
}

}  // namespace graficos
