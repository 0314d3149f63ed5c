// The interval conditions of the automatic conclusions and the number a
// result value gives them.
#include <gtest/gtest.h>

#include "labcore/results/Conclusion.h"

namespace {

// -1: the condition cannot be read; otherwise whether it holds for v.
int Juzga(const char* condicion, double v) {
  IntervaloConclusion i;
  if (!LeeIntervalo(condicion, i)) return -1;
  return EnIntervalo(i, v) ? 1 : 0;
}

}  // namespace

TEST(Conclusion, IntervalConditions) {
  struct Caso {
    const char* condicion;
    double v;
    int esperado;
  };
  const Caso casos[] = {
      // Inclusive lower 5, exclusive upper 10, in either order.
      {">=5<10", 5, 1}, {">=5<10", 9.9, 1}, {">=5<10", 10, 0}, {">=5<10", 4.99, 0},
      {"<10>=5", 5, 1}, {"<10>=5", 10, 0},
      {">5", 5, 0}, {">5", 5.01, 1}, {"<=5", 5, 1}, {"<5", 5, 0},
      {" > 1.5 < = 2 ", 2, 1}, {"", -1e9, 1}, {"   ", 3, 1},
      // An empty interval reads, and holds for nothing.
      {"<3>9", 4, 0}, {"<3>9", 10, 0},
      // Unreadable: no bound, text bounds, text outside the parts, a part twice.
      {">", 1, -1}, {"<", 1, -1}, {">=", 1, -1}, {">abc", 1, -1}, {"=<5", 1, -1}, {"5", 5, -1},
      {">1>2", 3, -1}, {"<1<2", 0, -1}, {">1e999", 1, -1}, {">nan", 1, -1}, {"> 1 2", 1, -1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.condicion);
    EXPECT_EQ(Juzga(c.condicion, c.v), c.esperado);
  }
}

TEST(Conclusion, ValuesAreJudgedByTheirNumber) {
  struct Caso {
    const char* valor;
    bool numero;
    double v;
  };
  const Caso casos[] = {{"12.5", true, 12.5}, {" <50 ", true, 50}, {">1000", true, 1000}, {"<>7", true, 7},
                        {"Negativo", false, 0}, {"", false, 0}, {"<", false, 0}, {"12,5", false, 0}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.valor);
    double v = -1;
    EXPECT_EQ(ValorConclusion(c.valor, v), c.numero);
    if (c.numero) {
      EXPECT_DOUBLE_EQ(v, c.v);
    }
  }
}
