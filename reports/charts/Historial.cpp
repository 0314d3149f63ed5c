/*
 * Draws the history of one test as a graph of fixed size. The limits found in the reference text
 * and the finite values together give the range from which the value axis is calculated, and that
 * axis then places the shading, grid, limit lines and points. Later layers paint over earlier
 * ones, so the order of drawing matters: background, shading, grid, limits, curve, dates. Pen,
 * brush and font settings stay on the canvas from one step to the next, so each step sets what it
 * needs.
 */
#include "reports/charts/Historial.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/base/DateTime.h"
#include "platform/base/SysUtils.h"

namespace graficos {

namespace {

// TColor keeps red in the low byte and blue in the high one, so 0x0000FF is red.
constexpr TColor kGris = 0xD7D7D7, kPlata = 0xC0C0C0, kRojo = 0x0000FF, kAzul = 0xFF0000;
// The frame is 500 by 400 pixels. The drawing code also uses 400, 496, 104, 98 and the grid
// columns 150 to 550 as plain numbers, which must change along with these edges.
constexpr int kIzquierda = 100, kArriba = 40, kDerecha = 600, kAbajo = 440;

// Converting NaN or an oversized double to int is undefined in C++, so NaN becomes 0 and the rest
// is clamped first.
int Trunca(double v) {
  if (!(v == v)) return 0;
  return static_cast<int>(std::trunc(std::clamp(v, -1e8, 1e8)));
}

// The time axis under the frame: a tick at every point and, from the newest
// point back, the date of each point whose label does not run into the one
// to its right (so the current analysis is always dated).
void EjeDeFechas(TCanvas& c, const std::vector<TPoint>& trazo, const std::vector<TDateTime>& fechas) {
  c.Pen().Color = clBlack;
  c.Pen().Style = psSolid;
  c.Brush().Style = bsClear;
  c.Font().Style = 0;
  int libreHasta = kAnchoHistorial;
  for (std::size_t k = trazo.size(); k-- > 0;) {
    const int x = trazo[k].X;
    c.MoveTo(x, kAbajo);
    c.LineTo(x, kAbajo + 4);
    const std::string t = FormatDateTime("dd/mm/yyyy", fechas[k]);
    const int w = c.TextWidth(t);
    // Centres the label under its point but keeps it inside the picture: a label 90 wide at x 600
    // would start at 555 and is moved to 550.
    const int izquierda = std::max(0, std::min(x - w / 2, kAnchoHistorial - w));
    if (izquierda + w > libreHasta) continue;
    c.TextOut(izquierda, kAbajo + 6, t);
    libreHasta = izquierda - 6;
  }
}

}  // namespace

// For 0 to 45 the raw step is 45 / 9 = 5, which stays 5. Ten steps are then needed to pass 45, so
// the axis ends at 50.
EscalaHistorial CalculaEscala(double min, double max) {
  EscalaHistorial e;
  if (!std::isfinite(min) || !std::isfinite(max)) min = max = 0;
  if (min > max) std::swap(min, max);
  // Without this the step would be zero. A lone 50 becomes 45 to 55, and a lone 0 becomes -1 to 1.
  if (!(max > min)) {
    // One value (or all equal, limits included): a range around it.
    const double d = min != 0 ? std::fabs(min) * 0.1 : 1;
    min -= d;
    max += d;
  }
  double s = (max - min) / 9;
  int exponente = 0;
  // The two loops bring the step to between 1 and 10 and keep its power of ten apart. The exponent
  // bounds end them even when the difference has overflowed to infinity.
  while (s >= 10 && exponente < 400) {
    s /= 10;
    ++exponente;
  }
  while (s < 1 && exponente > -400) {
    s *= 10;
    --exponente;
  }
  // The small slack lets a step just over 1, 2 or 5 keep that value instead of jumping to the next
  // one.
  s = s <= 1.05 ? 1 : s <= 2.05 ? 2 : s <= 5.1 ? 5 : 10;
  s *= std::pow(10.0, exponente);
  e.digitos = exponente < 0 ? -exponente : 0;
  if (min < s) min = 0;
  // Steps are added until the top lies above the highest value, up to 100 of them, so a value
  // equal to a grid line still gets room over it.
  int n = 2;
  while (min + n * s <= max && n < 100) ++n;
  e.min = min;
  e.paso = s;
  e.divisiones = n;
  e.max = min + n * s;
  return e;
}

std::string EtiquetaHistorial(double v, int digitos) {
  char b[64];
  const double a = std::fabs(v);
  // Very small and very large values are put together by hand to control the exponent's width:
  // 0.000001 with three digits loses its trailing zeros and gives 1E-006.
  if (v != 0 && (a < 0.00001 || a >= 1e10)) {
    std::snprintf(b, sizeof b, "%.9E", v);
    std::string s = b;
    const std::size_t e = s.find('E');
    std::string mant = s.substr(0, e), exp = s.substr(e + 1);
    if (mant.find('.') != std::string::npos) {
      while (mant.back() == '0') mant.pop_back();
      if (mant.back() == '.') mant.pop_back();
    }
    const char signo = exp[0];
    std::string cifras = exp.substr(1);
    while (cifras.size() > 1 && cifras[0] == '0') cifras.erase(0, 1);
    while (static_cast<int>(cifras.size()) < digitos) cifras = "0" + cifras;
    return mant + "E" + (signo == '-' ? "-" : "+") + cifras;
  }
  std::snprintf(b, sizeof b, "%.10G", v);
  return b;
}

bool LimitesReferencia(const std::string& referencia, double& bajo, double& alto) {
  std::string t = referencia.substr(0, referencia.find_first_of("\r\n"));
  if (t.empty()) return false;
  // Drops the last character, taken to be the closing parenthesis, without looking at it.
  t.pop_back();
  // The search starts after the first character that is neither parenthesis nor blank, so a
  // leading minus is not taken for the separator: "(-5 - 10)" gives -5 and 10.
  const std::size_t guion = t.find('-', t.find_first_not_of("( ") == std::string::npos ? 0 : t.find_first_not_of("( ") + 1);
  if (guion == std::string::npos) return false;
  std::string a = t.substr(0, guion), b = t.substr(guion + 1);
  if (const std::size_t p = a.find('('); p != std::string::npos) a.erase(p, 1);
  // The low limit may already be written when the result is false, so callers must look at the
  // result first.
  return TryStrToFloat(Trim(a), bajo) && TryStrToFloat(Trim(b), alto) && std::isfinite(bajo) && std::isfinite(alto);
}

void DibujaHistorial(TCanvas& c, const std::string& titulo, const std::string& unidades,
                     const std::string& referencia, const std::vector<PuntoHistorial>& puntos) {
  c.Brush().Style = bsSolid;
  c.Brush().Color = clWhite;
  c.FillRect({0, 0, kAnchoHistorial, kAltoHistorial});
  c.Brush().Style = bsClear;
  c.Font().Style = fsBold;
  c.TextOut(std::max(0, (kAnchoHistorial - c.TextWidth(titulo)) / 2), 20, titulo);
  c.Font().Style = 0;
  const int wu = c.TextWidth(unidades) + 3;
  c.TextOut(wu > 100 ? 0 : 100 - wu, 40, unidades);

  double bajo = 0, alto = 0;
  const bool hayLimites = LimitesReferencia(referencia, bajo, alto);
  double min = hayLimites ? bajo : 0, max = hayLimites ? alto : 0;
  for (const PuntoHistorial& p : puntos)
    if (std::isfinite(p.valor)) {
      min = std::min(min, p.valor);
      max = std::max(max, p.valor);
    }
  const EscalaHistorial e = CalculaEscala(min, max);
  const double rango = e.max - e.min;
  // Turns a value into a pixel row, counted downwards: on an axis from 0 to 50, 25 lies at 440 -
  // 200 = 240.
  const auto altura = [&](double v) { return kAbajo - Trunca((v - e.min) * 400 / rango); };

  c.Brush().Style = bsSolid;
  c.Brush().Color = kGris;
  // The grey covers what lies outside the limits, below the low one and above the high one, and
  // leaves the range between them white.
  if (hayLimites && bajo > e.min) c.FillRect({kIzquierda, std::max(kArriba, altura(bajo)), kDerecha, kAbajo});
  if (hayLimites && alto > e.min && alto < e.max) c.FillRect({kIzquierda, kArriba, kDerecha, altura(alto)});
  c.Brush().Style = bsClear;
  c.Pen().Style = psSolid;
  c.Pen().Width = 1;
  c.Pen().Color = clBlack;
  c.Polyline({{kIzquierda, kArriba}, {kDerecha, kArriba}, {kDerecha, kAbajo}, {kIzquierda, kAbajo}, {kIzquierda, kArriba}});

  c.Pen().Color = kPlata;
  for (int i = 1; i < e.divisiones; ++i) {
    const int y = kAbajo - i * 400 / e.divisiones;
    c.MoveTo(kIzquierda + 1, y);
    c.LineTo(kDerecha, y);
    const std::string t = EtiquetaHistorial(e.min + i * e.paso, e.digitos);
    c.TextOut(98 - c.TextWidth(t), y, t);
  }
  for (int x = 150; x <= 550; x += 50) {
    c.MoveTo(x, kArriba + 1);
    c.LineTo(x, kAbajo);
  }

  if (hayLimites) {
    c.Pen().Color = kRojo;
    c.Pen().Style = psDot;
    for (const int y : {altura(bajo), altura(alto) - 1})
      if (y >= kArriba && y <= kAbajo) {
        c.MoveTo(kIzquierda, y);
        c.LineTo(kDerecha, y);
      }
    c.Pen().Style = psSolid;
  }

  std::vector<TPoint> trazo;
  std::vector<TDateTime> fechas;
  if (!puntos.empty()) {
    // A day is added at each end, so a single date still spans two days and the division below is
    // never by zero; that point lands at 248 + 104 = 352. Longer spans get one more day on the
    // right for every 30.
    const double primera = puntos.front().fecha - 1;
    double ultima = puntos.back().fecha + 1;
    ultima += std::trunc((ultima - primera) / 30);
    for (const PuntoHistorial& p : puntos) {
      // Skipped in both lists, because EjeDeFechas pairs points and dates by index.
      if (!std::isfinite(p.valor)) continue;
      int x = Trunca((p.fecha - primera) * 496 / (ultima - primera) + 104);
      const int y = kArriba + Trunca(400 - (p.valor - e.min) * 400 / rango);
      // Analyses that fall on the same pixel column, or behind the previous point, are set two
      // pixels to its right so that each stays visible.
      if (!trazo.empty() && x <= trazo.back().X) x = trazo.back().X + 2;
      trazo.push_back({x, y});
      fechas.push_back(p.fecha);
    }
  }
  c.Pen().Color = kAzul;
  if (trazo.size() > 1) c.Polyline(trazo);
  c.Brush().Style = bsSolid;
  c.Brush().Color = kAzul;
  for (const TPoint& p : trazo) c.FillRect({p.X - 4, p.Y - 3, p.X + 4, p.Y + 3});
  EjeDeFechas(c, trazo, fechas);
}

}  // namespace graficos
