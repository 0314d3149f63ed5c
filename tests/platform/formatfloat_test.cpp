#include <gtest/gtest.h>

#include "platform/text/Format.h"

namespace {

TEST(FormatFloat, PatternsOfTheChartsAndLegends) {
  struct Caso {
    const char* pattern;
    double value;
    const char* expected;
  } casos[] = {
      {"####.0", 5, "5.0"},
      {"####.0", 0.25, ".3"},          // no "0" before the point: no leading zero
      {"####.0", 1234.56, "1234.6"},
      {"####.0", 123456, "123456.0"},  // more digits than places: all written
      {"####.0", -3.04, "-3.0"},
      {"0.00", 2.675, "2.68"},         // the program's half-away rounding
      {"0.##", 2.5, "2.5"},
      {"0.##", 2, "2"},
      {"000", 7, "007"},
      {"#", 0, ""},
      {"#,##0", 1234567, "1,234,567"},
      {"#,##0.00", -1234.5, "-1,234.50"},
      {"0.00E+00", 12345, "1.23E+04"},
      {"0.0E+0", 0.00042, "4.2E-4"},
      {"0.0E+00", 99.99, "1.0E+02"},   // rounding carries into the exponent
      {"0.0 'mg'", 3.14159, "3.1 mg"},
      {"\"<\"0", 4, "<4"},
      {"0.0;(0.0)", -2.25, "(2.3)"},
      {"0.0;(0.0);cero", 0.04, "cero"},
      {"0.0;(0.0);cero", -0.04, "cero"},
      {"", 1.5, "1.5"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(FormatFloat(c.pattern, c.value), c.expected) << c.pattern << " " << c.value;
}

}  // namespace
