// The range bar: how the reference text and the values are read (a table of
// the ranges, censored, textual and huge values and the ranges that give no
// picture), and the picture itself checked pixel by pixel.
#include <gtest/gtest.h>

#include "labcore/results/GraficoSOL.h"
#include "platform/draw/Canvas.h"

using namespace graficosol;

namespace {

// One row of the table: the three texts given to Calcula, whether a bar is expected, and the bar's
// fields. pBajo, pAlto and pValor are positions on a scale, while x1, x2, ax1 and ax2 are picture
// columns. Thanks to the defaults, a row without a bar can stop after hay.
struct Caso {
  const char* nombre;
  const char* referencia;
  const char* valor;
  const char* anterior;
  bool hay;
  long long pBajo = 0, pAlto = 0, pValor = 0;
  int color = 0;
  long long x1 = 0, x2 = 0;
  bool conAnterior = false;
  long long ax1 = 0, ax2 = 0;
};

}  // namespace

// With 10 - 30 the limits stand at 50 and 150, so 28 gives 50 + 18 * 5 = 140 and column 50 + (140
// - 50) * 2 = 230. With only an upper limit of 5 they stand at 0 and 200, so 1 gives 40 and column
// 50 + 40 = 90. The bar starts at 151 when it goes left of the middle and at 152 otherwise.
TEST(GraficoSOL, ReadsLimitsAndValuesIntoTheBar) {
  // In 1 - 3, the value 0.25 falls on 12.5 and 0.75 on 37.5, so rounding halves to even shows as
  // 12 and 38. Columns are not cut here: position 12 gives 50 - 38 * 2 = -26.
  const Caso casos[] = {
      {"middle value", "(10 - 30)", "20", "", true, 50, 150, 100, kVerde, 152, 150, false, 0, 0},
      {"near the top", "(10 - 30)", "28", "", true, 50, 150, 140, kAmarillo, 152, 230, false, 0, 0},
      {"above the range", "(10 - 30)", "35", "", true, 50, 150, 175, kRojo, 152, 300, false, 0, 0},
      {"near the bottom", "(10 - 30)", "12", "", true, 50, 150, 60, kAmarillo, 151, 70, false, 0, 0},
      {"upper limit only", "(Inf. 5)", "1", "", true, 0, 200, 40, kVerde, 151, 90, false, 0, 0},
      {"censored value, comment after", "(10 - 30) Adultos", "< 20", "", true, 50, 150, 100, kVerde, 152, 150,
       false, 0, 0},
      {"censored high value", "(10 - 30)", ">35", "", true, 50, 150, 175, kRojo, 152, 300, false, 0, 0},
      {"previous value", "(10 - 30)", "20", "25", true, 50, 150, 100, kVerde, 152, 150, true, 152, 200},
      {"previous censored", "(10 - 30)", "20", "<12", true, 50, 150, 100, kVerde, 152, 150, true, 151, 70},
      {"previous textual", "(10 - 30)", "20", "pendiente", true, 50, 150, 100, kVerde, 152, 150, false, 0, 0},
      {"halves to even, down", "(1 - 3)", "0.25", "", true, 50, 150, 12, kRojo, 151, -26, false, 0, 0},
      {"halves to even, up", "(1 - 3)", "0.75", "", true, 50, 150, 38, kRojo, 151, 26, false, 0, 0},
      {"no closing parenthesis", "(10 - 30", "20", "", true, 50, 150, 100, kVerde, 152, 150, false, 0, 0},
      {"lower limit only", "(Sup. 40)", "50", "", false},
      {"negative lower limit", "(-5 - 5)", "1", "", false},
      {"equal limits", "(5 - 5)", "5", "", false},
      {"middle zero", "(0 - 0)", "1", "", false},
      {"text limits", "(alto - bajo)", "1", "", false},
      {"one limit and a dash", "(10 - )", "1", "", false},
      {"no range", "", "1", "", false},
      {"normal text", "=NEGATIVO", "1", "", false},
      {"no parenthesis", "10 - 30", "20", "", false},
      {"empty value", "(10 - 30)", "", "", false},
      {"textual value", "(10 - 30)", "Positivo", "", false},
      {"only a sign", "(10 - 30)", "<", "", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Barra b;
    ASSERT_EQ(Calcula(c.referencia, c.valor, c.anterior, b), c.hay);
    // Without a bar there is nothing to compare, since such a row holds only defaults from here
    // on.
    if (!c.hay) continue;
    EXPECT_EQ(b.pBajo, c.pBajo);
    EXPECT_EQ(b.pAlto, c.pAlto);
    EXPECT_EQ(b.pValor, c.pValor);
    EXPECT_EQ(b.color, c.color);
    EXPECT_EQ(b.x1, c.x1);
    EXPECT_EQ(b.x2, c.x2);
    EXPECT_EQ(b.conAnterior, c.conAnterior);
    // A previous value that is empty or textual leaves the main bar as it is and conAnterior
    // false, so its columns have no expected value.
    if (c.conAnterior) {
      EXPECT_EQ(b.ax1, c.ax1);
      EXPECT_EQ(b.ax2, c.ax2);
    }
  }
}

TEST(GraficoSOL, HugeValuesGiveARedBarCutAtTheFrame) {
  for (const char* v : {"1e300", "99999999999999999999", "-1e300", "250000000000%"}) {
    SCOPED_TRACE(v);
    Barra b;
    // The percent sign makes the whole text unreadable as a number, so no bar comes out, however
    // large the digits are.
    if (std::string(v).back() == '%') {
      EXPECT_FALSE(Calcula("(10 - 30)", v, "", b));
      continue;
    }
    // The previous value is huge too, so Dibuja has to cut both bars.
    ASSERT_TRUE(Calcula("(10 - 30)", v, "1e300", b));
    EXPECT_EQ(b.color, kRojo);
    // Calcula keeps the column outside the picture, on the side the value points to; the cutting
    // belongs to Dibuja.
    EXPECT_TRUE(b.x2 > kAncho || b.x2 < 0);
    TRasterCanvas c(kAncho, kAlto);
    Dibuja(c, b);
    // The bar reaches the frame's inside and the frame stays.
    EXPECT_EQ(c.Pixel(b.x2 > 0 ? 299 : 2, 20), kRojo);
    // A cut bar keeps its own outline just inside the frame: fill, outline and frame are columns
    // 299, 300 and 301 on the right, and 2, 1 and 0 on the left.
    EXPECT_EQ(c.Pixel(b.x2 > 0 ? 300 : 1, 20), kRejilla);
    EXPECT_EQ(c.Pixel(b.x2 > 0 ? 301 : 0, 20), kNegro);
  }
}

TEST(GraficoSOL, PictureBandsGridAndBars) {
  Barra b;
  // 12 in 10 - 30: a yellow bar from 151 left to 70; previous 35: a blue
  // bar from 152 right to 300.
  ASSERT_TRUE(Calcula("(10 - 30)", "12", "35", b));
  TRasterCanvas c(kAncho, kAlto);
  Dibuja(c, b);
  struct Punto {
    int x, y, color;
    const char* que;
  };
  // The right end of a bar is exclusive: from 151 left to 70 the outlines are columns 70 and 150,
  // and from 152 to 300 they are 152 and 299. The points sit on both sides of the edges, so a
  // shift of one pixel fails.
  const Punto puntos[] = {
      {0, 0, kNegro, "frame corner"},        {301, 41, kNegro, "frame corner"},
      {150, 0, kNegro, "frame top"},         {0, 20, kNegro, "frame left"},
      {301, 20, kNegro, "frame right"},      {150, 41, kNegro, "frame bottom"},
      {20, 5, 0xFFFFFF, "outside the band"}, {60, 5, kBanda, "band"},
      {249, 5, kBanda, "band's last column"}, {120, 5, kBandaInterior, "inner band"},
      {199, 5, kBandaInterior, "inner band's last column"},
      {50, 5, kRejilla, "grid"},             {100, 5, kRejilla, "grid"},
      {151, 5, kRejilla, "grid"},            {200, 5, kRejilla, "grid"},
      {250, 5, kRejilla, "grid"},            {150, 5, kBandaInterior, "beside the middle line"},
      {100, 20, kAmarillo, "bar over the grid"}, {71, 20, kAmarillo, "bar's first inner column"},
      {70, 20, kRejilla, "bar outline, left"}, {150, 20, kRejilla, "bar outline, right"},
      {100, 10, kRejilla, "bar outline, top"}, {100, 29, kAmarillo, "bar's last inner row"},
      {69, 20, kBanda, "left of the bar"},   {100, 9, kRejilla, "above the bar: grid"},
      {120, 9, kBandaInterior, "above the bar"},
      {200, 34, kAzul, "previous bar"},      {153, 34, kAzul, "previous bar's first inner column"},
      {152, 34, kRejilla, "previous outline, left"}, {299, 34, kRejilla, "previous outline, right"},
      {200, 38, kRejilla, "previous outline, bottom"}, {210, 39, kBanda, "below the previous bar"},
      {300, 34, 0xFFFFFF, "beyond the previous bar"}, {120, 30, kRejilla, "bar outline, bottom"},
  };
  for (const Punto& p : puntos)
    EXPECT_EQ(c.Pixel(p.x, p.y), p.color) << p.que << " at " << p.x << "," << p.y;
}
