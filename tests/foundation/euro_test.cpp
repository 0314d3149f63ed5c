/*
 * Checks the Spanish wording of whole numbers by trinidad and of money amounts by monedatostr.
 * Both give an empty text for zero, negative values and anything from two million up. Comparison
 * is exact, so doubled and trailing blanks are part of the expected result.
 */
#include "foundation/text/Euro.h"

#include <gtest/gtest.h>

#include "platform/text/Cp1252.h"

// A round number of thousands from 2000 up keeps a trailing blank ("dos mil "), while 1000 is
// plain "mil". That blank shows up again in amounts: "dos mil " plus " euros" gives two blanks in
// a row.
TEST(Euro, NumbersInWords) {
  struct Case {
    int n;
    std::string palabras;
  } cases[] = {
      {1, "un"},
      {15, "quince"},
      {16, "dieciseis"},
      {19, "diecinueve"},
      {20, "veinte"},
      {21, "veintiun"},
      {22, "veintidos"},
      {30, "treinta"},
      {31, "treinta y un"},
      {99, "noventa y nueve"},
      {100, "cien"},
      {101, "ciento un"},
      {199, "ciento noventa y nueve"},
      {200, "doscientos"},
      {345, "trescientos cuarenta y cinco"},
      {500, "quinientos"},
      {515, "quinientos quince"},
      {700, "setecientos"},
      {777, "setecientos setenta y siete"},
      {900, "novecientos"},
      {999, "novecientos noventa y nueve"},
      {1000, "mil"},
      {1001, "mil un"},
      {1999, "mil novecientos noventa y nueve"},
      {2000, "dos mil "},
      {21000, "veintiun mil "},
      {100000, "cien mil "},
      {101101, "ciento un mil ciento un"},
      {999999, "novecientos noventa y nueve mil novecientos noventa y nueve"},
      {1000000, "un millón "_w},
      {1999999, "un millón novecientos noventa y nueve mil novecientos noventa y nueve"_w},
      {0, ""},
      {-5, ""},
      {2000000, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(euro::trinidad(c.n), c.palabras) << c.n;
}

// Cents are rounded before the range is judged: 0.004 becomes no cents and gives nothing, and
// 1999999.995 becomes 2000000, which is out of range. One unit or one cent takes the singular.
TEST(Euro, AmountsInWords) {
  struct Case {
    std::string moneda;
    double importe;
    // Accented texts carry _w because the expected bytes are Windows-1252.
    std::string palabras;
  } cases[] = {
      {"euro", 25.20, "veinticinco euros  con  veinte  céntimos"_w},
      {"euro", 1.01, "un euro  con  un céntimo"_w},
      {"euro", 0.5, "cincuenta  céntimos"_w},
      {"euro", 0.01, "un céntimo"_w},
      {"euro", 1, "un euro"},
      {"euro", 2, "dos euros"},
      {"euro", 2000, "dos mil  euros"},
      {"peseta", 1999999.99,
       "un millón novecientos noventa y nueve mil novecientos noventa y nueve pesetas"_w +
           "  con  noventa y nueve  céntimos"_w},
      {"euro", 0.125, "doce  céntimos"_w},  // 12.5 cents: the even neighbour
      {"euro", 0.135, "catorce  céntimos"_w},
      {"", 1, "un  "},
      {"", 1.5, "un    con  cincuenta  céntimos"_w},
      {"", 321, "trescientos veintiun"},
      {"euro", 0, ""},
      {"euro", 0.004, ""},
      {"euro", -1, ""},
      {"euro", 2000000, ""},
      {"euro", 1999999.995, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(euro::monedatostr(c.moneda, c.importe), c.palabras) << c.moneda << " " << c.importe;
}
