// The line chart of the report pictures: points (x, y) joined by lines, with
// shaded horizontal bands, named reference lines, grid lines, axis numbers and
// a title; or, in bar mode, one reference-range bar and one value bar per x
// position with their captions. It is filled, then drawn once onto any canvas.
#pragma once

#include <string>
#include <vector>

#include "platform/draw/Canvas.h"
#include "platform/text/StringList.h"
#include "platform/base/SysUtils.h"

namespace graficos {

constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clGreen = 0x008000;
constexpr TColor clSilver = 0xC0C0C0;

// A chart that cannot be drawn (a logarithmic scale over values of 0 or less).
class EGrafico : public Exception {
 public:
  using Exception::Exception;
};

// x itself, or 1 when x is 0: the divisor of every ratio of the charts.
double TrataCero(double x);

// Turns an axis range into tidy limits. On entry n is the wanted number of
// divisions; on exit min and max are multiples of the step chosen, n is the
// number of decimals the step needs, and the result is the number of
// divisions. Reversed ranges and n = 0 give 0, 0, 0 and 0.
int Limites(double& min, double& max, int& n);

struct tPunto {
  float X = 0, Y = 0;
  std::string Etiqueta;
  TColor Color = clBlue;
};

struct tZona {
  float Bajo = 0, Alto = 0;
  std::string Nombre;
  TColor Color = clWhite;
};

class TGrafico {
 public:
  TGrafico();

  bool HorzLines = true;
  bool VertLines = true;
  bool Lines = true;
  bool Marks = true;
  std::string Title;
  std::string Xunits;
  bool Xnums = true;
  std::string Yunits;
  bool Ynums = true;
  TColor LineColor = clBlue;

  // A point whose x is smaller than the previous one starts a new series.
  bool Series = false;
  // y drawn on a base-10 logarithmic scale; the draw replaces the stored y
  // values by their logarithms, so such a chart is drawn once.
  bool Logaritmica = false;
  // Bar mode: rows "caption|value|low-high|colour|group"; present = bar mode.
  bool HayBarras = false;
  TStringList Barras;
  TColor ColorValor = clBlack;
  TColor ColorRango = clRed;
  int AnchoRango = 4;
  int AnchoValor = 2;
  int TamTexto = 0;
  int MaximoBarras = 0;
  // Written after every bar value and every y number of bar mode ("%" for
  // values in percent); empty: the bare numbers.
  std::string UnidadBarras;

  void Clear();
  void BeginUpdate() { pintar_ = false; }
  void EndUpdate() { pintar_ = true; }
  void AddPoint(const std::string& etiqueta, TColor color, double x, double y);
  // Ignored unless bajo < alto.
  void AddZone(const std::string& nombre, TColor color, double bajo, double alto);
  void AddAxis(const std::string& nombre, double valor);
  void SetAxis(int xmin, int xmax, int xdivisiones, int ymin, int ymax, int ydivisiones);
  // Raises EGrafico for a logarithmic scale over a value of 0 or less.
  void Draw(TCanvas& canvas, TRect r, TColor fondo);

  const std::vector<tPunto>& Puntos() const { return puntos_; }
  const std::vector<tZona>& Zonas() const { return zonas_; }
  bool AutoEscala() const { return autoEscala_; }
  // The axes as the last draw (or SetAxis) left them.
  double Xmin() const { return xmin_; }
  double Xmax() const { return xmax_; }
  int Xdivisiones() const { return xdiv_; }
  double Ymin() const { return ymin_; }
  double Ymax() const { return ymax_; }
  int Ydivisiones() const { return ydiv_; }
  int Ydecimales() const { return ydec_; }
  // The plot rectangle of the last draw.
  TRect Plot() const { return plot_; }

 private:
  void Barra(TCanvas& c, int i, int xi, int w, const TRect& plot, int banda, int u, int& grupoX);
  std::vector<tPunto> puntos_;
  std::vector<tZona> zonas_;
  std::vector<std::pair<std::string, float>> lineas_;
  double xmin_ = 0, xmax_ = 0, ymin_ = 0, ymax_ = 0;
  int xdiv_ = 0, xdec_ = 0, ydiv_ = 0, ydec_ = 0;
  double dxmin_ = 1e30, dxmax_ = -1e30, dymin_ = 1e30, dymax_ = -1e30;
  TRect plot_;
  bool autoEscala_ = true;
  bool pintar_ = true;
};

// A coordinate from a real, kept within what the canvas takes.
int Coord(double v);

// The platform colour of hexadecimal digits in blue-green-red order, or
// defecto when they are not hexadecimal.
TColor ColorHex(const std::string& digitos, TColor defecto);

}  // namespace graficos
