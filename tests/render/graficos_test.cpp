#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/draw/Canvas.h"
#include "platform/draw/PdfBox.h"
#include "render/charts/Grafico.h"
#include "render/charts/Tarta.h"
#include "tests/render/PdfProbe.h"

using namespace graficos;

namespace {

constexpr TColor kOlive = 0x008080, kLime = 0x00FF00, kYellow = 0x00FFFF;

struct CasoLimites {
  double min, max;
  int n;
  double minSale, maxSale;
  int decimales, divisiones;
};

TEST(Limites, TidyLimitsStepsAndDecimals) {
  const CasoLimites casos[] = {
      {5, 7, 10, 4.8, 7.2, 1, 12},            // step 0.2 from the table
      {1, 3, 10, 0.8, 3.2, 1, 12},
      {0, 10, 10, -1, 11, 0, 12},             // a minimum of 0 goes one step down
      {3, 3, 10, 2.2, 3.8, 1, 8},             // flat: 2.4 .. 3.6 first
      {0, 0, 10, -0.0001, 0.0001, 4, 2},      // all zero
      {-3, -3, 10, -3.8, -2.2, 1, 8},         // flat negative: the same tidy range mirrored
      {10, 5, 10, 0, 0, 0, 0},                // reversed
      {1, 2, 0, 0, 0, 0, 0},                  // no divisions wanted
      {0, 1e6, 10, -100000, 1100000, 0, 12},  // the table's last step
      {0, 1e12, 10, -1e11, 1.1e12, 0, 12},    // past the table: still about ten divisions
  };
  for (const CasoLimites& c : casos) {
    double mn = c.min, mx = c.max;
    int n = c.n;
    const int div = Limites(mn, mx, n);
    SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
    EXPECT_NEAR(mn, c.minSale, std::fabs(c.minSale) * 1e-6 + 1e-9);
    EXPECT_NEAR(mx, c.maxSale, std::fabs(c.maxSale) * 1e-6 + 1e-9);
    EXPECT_EQ(n, c.decimales);
    EXPECT_EQ(div, c.divisiones);
  }
  for (double x : {0.0, 2.5, -4.0}) EXPECT_EQ(TrataCero(x), x == 0 ? 1 : x);
}

TEST(Grafico, DataAndAxes) {
  TGrafico g;
  g.AddZone("vacia", clRed, 5, 5);
  g.AddZone("al reves", clRed, 6, 2);
  EXPECT_TRUE(g.Zonas().empty());
  g.AddPoint("a", clBlue, 1, 5);
  g.AddPoint("b", clBlue, 2, 7);
  g.AddPoint("c", clBlue, 3, 6);
  TRasterCanvas c(300, 200);
  g.Draw(c, {0, 0, 300, 200}, clWhite);
  EXPECT_NEAR(g.Ymin(), 4.8, 1e-5);
  EXPECT_NEAR(g.Ymax(), 7.2, 1e-5);
  EXPECT_EQ(g.Ydivisiones(), 12);
  EXPECT_EQ(g.Ydecimales(), 1);
  EXPECT_NEAR(g.Xmin(), 0.8, 1e-5);
  EXPECT_NEAR(g.Xmax(), 3.2, 1e-5);
  EXPECT_EQ(g.Xdivisiones(), 12);
  g.SetAxis(0, 4, 4, 0, 100, 2);
  EXPECT_FALSE(g.AutoEscala());
  EXPECT_EQ(g.MaximoBarras, 100);
  g.Clear();
  EXPECT_TRUE(g.Puntos().empty());
  EXPECT_TRUE(g.AutoEscala());
}

// Position of a data point inside the plot of the last draw.
TPoint Posicion(const TGrafico& g, double x, double y) {
  const TRect p = g.Plot();
  return {p.Left + static_cast<int>((x - g.Xmin()) / (g.Xmax() - g.Xmin()) * (p.Right - p.Left)),
          p.Bottom - static_cast<int>((y - g.Ymin()) / (g.Ymax() - g.Ymin()) * (p.Bottom - p.Top))};
}

TEST(Grafico, SecondSeriesGreenWithoutLineBackAndBands) {
  TGrafico g;
  g.Series = true;
  for (double x : {1, 2, 3}) g.AddPoint("", clBlue, x, 10);
  for (double x : {1, 2, 3}) g.AddPoint("", clBlue, x, 20);
  g.AddZone("normal", kYellow, 12, 18);
  g.AddAxis("limite", 15);
  TRasterCanvas c(400, 300);
  g.Draw(c, {0, 0, 400, 300}, clWhite);
  const TPoint a = Posicion(g, 2, 10), b = Posicion(g, 2, 20), m = Posicion(g, 2.1, 13.5);
  EXPECT_EQ(c.Pixel(a.X, a.Y), clBlue);   // first series: blue mark
  EXPECT_EQ(c.Pixel(b.X, b.Y), clGreen);  // second series: green mark
  const TPoint l1 = Posicion(g, 1.5, 10), l2 = Posicion(g, 1.5, 20);
  EXPECT_EQ(c.Pixel(l1.X, l1.Y), clBlue);   // line of the first series
  EXPECT_EQ(c.Pixel(l2.X, l2.Y), clGreen);  // line of the second
  // No line from (3, 10) back to (1, 20): its middle (2, 15) is band or red dots only.
  const TPoint mitad = Posicion(g, 2, 15);
  for (int dy = -2; dy <= 2; ++dy) {
    EXPECT_NE(c.Pixel(mitad.X, mitad.Y + dy), clGreen);
    EXPECT_NE(c.Pixel(mitad.X, mitad.Y + dy), clBlue);
  }
  EXPECT_EQ(c.Pixel(m.X, m.Y), kYellow);  // inside the band, off the marks
  const TPoint fuera = Posicion(g, 2.5, 11.5);
  EXPECT_EQ(c.Pixel(fuera.X, fuera.Y), clWhite);
}

TEST(Grafico, LogarithmicScaleNeedsPositiveValues) {
  TGrafico g;
  g.AddPoint("", clBlue, 1, 10);
  g.AddPoint("", clBlue, 2, 1000);
  g.Logaritmica = true;
  TRasterCanvas c(300, 200);
  g.Draw(c, {0, 0, 300, 200}, clWhite);
  EXPECT_NEAR(g.Puntos()[1].Y, 3, 1e-6);  // the stored values are now their logarithms
  TGrafico cero;
  cero.AddPoint("", clBlue, 1, 0);
  cero.AddPoint("", clBlue, 2, 10);
  cero.Logaritmica = true;
  EXPECT_THROW(cero.Draw(c, {0, 0, 300, 200}, clWhite), EGrafico);
}

TEST(Grafico, BarModeFlagsOutOfRangeValues) {
  // Rows: value, range; the red bold value text only when out of range (200 is no limit).
  TGrafico g;
  g.HayBarras = true;
  g.Barras.Add("A|150|70-110");
  g.Barras.Add("B|150|0-200");
  g.Barras.Add("-");
  g.Barras.Add("C|-|0-0");
  g.TamTexto = 12;
  g.SetAxis(0, 5, 5, 0, 200, 2);
  TRasterCanvas c(500, 300);
  g.Draw(c, {0, 0, 500, 300}, clWhite);
  const TRect p = g.Plot();
  int rojos[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    const int xi = p.Left + (p.Right - p.Left) * (k + 1) / 5;
    for (int y = p.Bottom; y < 300; ++y)
      for (int x = xi - 30; x < xi + 30; ++x)
        if (c.Pixel(x, y) == clRed) ++rojos[k];
  }
  EXPECT_GT(rojos[0], 5);
  EXPECT_EQ(rojos[1], 0);
  // The range bar of row A (70..110) in the default range colour, the value bar in black.
  const int xa = p.Left + (p.Right - p.Left) / 5;
  const int h90 = p.Bottom - (p.Bottom - p.Top) * 90 / 200;
  EXPECT_EQ(c.Pixel(xa + 3, h90), clRed);
  EXPECT_EQ(c.Pixel(xa, p.Bottom - 5), clBlack);
}

TEST(Tarta, AddDataSumsLabelsIgnoringCaseAndSortsStably) {
  TTarta t;
  EXPECT_EQ(t.AddData("Uno", "", 5), 1);
  EXPECT_EQ(t.AddData("dos", "", 7), 2);
  EXPECT_EQ(t.AddData("UNO", "FF", 1), 1);
  EXPECT_EQ(t.AddData("tres", "", 7), 3);
  ASSERT_EQ(t.Porciones().size(), 3u);
  EXPECT_EQ(t.Porciones()[0].Total, 6);
  EXPECT_EQ(t.Porciones()[0].Color, "FF");
  TRasterCanvas c(400, 300);
  t.Draw(c, {0, 0, 400, 300}, clWhite);
  // Equal totals keep the order in which they were added.
  EXPECT_EQ(t.Porciones()[0].Etiqueta, "dos");
  EXPECT_EQ(t.Porciones()[1].Etiqueta, "tres");
  EXPECT_EQ(t.Porciones()[2].Etiqueta, "Uno");
  TTarta s;
  s.SinOrdenar = true;
  s.AddData("a", "", 1);
  s.AddData("b", "", 9);
  s.Draw(c, {0, 0, 400, 300}, clWhite);
  EXPECT_EQ(s.Porciones()[0].Etiqueta, "a");
  TTarta nueva;  // another pie, made after it, sorts by value
  nueva.AddData("a", "", 1);
  nueva.AddData("b", "", 9);
  nueva.Draw(c, {0, 0, 400, 300}, clWhite);
  EXPECT_EQ(nueva.Porciones()[0].Etiqueta, "b");
}

TColor PixelAngulo(const TRasterCanvas& c, const TTarta& t, double grados, double fraccion) {
  const double a = grados * 3.14159265358979 / 180;
  return c.Pixel(t.Centro().X + static_cast<int>(std::lround(t.RadioPie() * fraccion * std::sin(a))),
                 t.Centro().Y - static_cast<int>(std::lround(t.RadioPie() * fraccion * std::cos(a))));
}

TEST(Tarta, WedgesRestRingAndSingleSlice) {
  {  // Twelve equal slices: ten coloured wedges and "Resto" (two twelfths) in olive.
    TTarta t;
    t.Formato = "####.0";
    for (int i = 0; i < 12; ++i) t.AddData("p" + std::to_string(i), "", 10);
    TRasterCanvas c(600, 400);
    t.Draw(c, {0, 0, 600, 400}, clWhite);
    ASSERT_GT(t.RadioPie(), 50);
    EXPECT_EQ(PixelAngulo(c, t, 15, 0.6), clRed);   // first wedge 0..30 degrees
    EXPECT_EQ(PixelAngulo(c, t, 45, 0.6), kLime);   // second 30..60
    EXPECT_EQ(PixelAngulo(c, t, 75, 0.6), clBlue);  // third
    EXPECT_EQ(PixelAngulo(c, t, 315, 0.6), kOlive);
    EXPECT_EQ(PixelAngulo(c, t, 345, 0.6), kOlive);
  }
  {  // A slice with total 0 takes no wedge but keeps its colour position.
    TTarta t;
    t.SinOrdenar = true;
    t.AddData("a", "", 1);
    t.AddData("cero", "", 0);
    t.AddData("b", "", 1);
    TRasterCanvas c(600, 400);
    t.Draw(c, {0, 0, 600, 400}, clWhite);
    EXPECT_EQ(PixelAngulo(c, t, 90, 0.6), clRed);
    EXPECT_EQ(PixelAngulo(c, t, 270, 0.6), clBlue);  // third colour, not the second
  }
  {  // Ring: a white hole of radius 40 in a pie of radius 100.
    TTarta t;
    t.Radio = 40;
    t.AddData("a", "", 1);
    t.AddData("b", "", 3);
    TRasterCanvas c(400, 200);
    t.Draw(c, {0, 0, 400, 200}, clWhite);
    ASSERT_EQ(t.RadioPie(), 100);
    EXPECT_EQ(c.Pixel(t.Centro().X, t.Centro().Y), clWhite);
    EXPECT_EQ(c.Pixel(t.Centro().X + 35, t.Centro().Y), clWhite);
    EXPECT_EQ(PixelAngulo(c, t, 200, 0.7), clRed);   // the larger slice first: 0..270 degrees
    EXPECT_EQ(PixelAngulo(c, t, 315, 0.7), kLime);   // 0.7 * 100 = 70 > 40
  }
  {  // One positive slice: a red disc, no wedges.
    TTarta t;
    t.AddData("solo", "", 5);
    t.AddData("nada", "", -1);
    TRasterCanvas c(400, 300);
    t.Draw(c, {0, 0, 400, 300}, clWhite);
    for (double g : {0.0, 90.0, 180.0, 270.0}) EXPECT_EQ(PixelAngulo(c, t, g, 0.8), clRed);
  }
  {  // No positive slice and no total: no legend, no pie, no division by zero.
    TTarta t;
    t.Totalizar = false;
    t.AddData("cero", "", 0);
    TRasterCanvas c(200, 100);
    t.Draw(c, {0, 0, 200, 100}, clWhite);
    EXPECT_EQ(t.RadioPie(), 0);
  }
}

TEST(Graficos, OnThePdfCanvasTextsAreReadBack) {
  const std::string pdf = (std::filesystem::temp_directory_path() / ("graficos_" + std::to_string(getpid()) + ".pdf")).string();
  {
    TPdfBox box;
    box.FileName = pdf;
    box.BeginDoc();
    TGrafico g;
    g.Title = "Glucemia basal";
    g.Xunits = "dias";
    g.Yunits = "mg/dL";
    g.AddPoint("", clBlue, 0, 80);
    g.AddPoint("", clBlue, 10, 120);
    g.Draw(box.Canvas(), {100, 100, 2000, 1300}, clWhite);
    TTarta t;
    t.Formato = "####.0";
    t.AddData("Linfocitos", "", 30);
    t.AddData("Neutrofilos", "", 70);
    t.Draw(box.Canvas(), {100, 1500, 2000, 2800}, clWhite);
    box.EndDoc();
  }
  const std::string texto = probe::TextoPagina(pdf, 1);
  std::filesystem::remove(pdf);
  for (const char* s : {"Glucemia basal", "dias", "mg/dL", "85", "115", "Linfocitos", "70.0 (70.0%) Neutrofilos",
                        "30.0 (30.0%) Linfocitos", "Total: 100.0"})
    EXPECT_NE(texto.find(s), std::string::npos) << s << "\n" << texto;
}

}  // namespace
