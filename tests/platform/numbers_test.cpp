/*
 * Pins down the text that the number conversions and Format produce, and the input they refuse.
 * Tables of values run through FloatToStr and FloatToStrFixed, and a failure prints the value so
 * that its row can be found. The last tests show that Format rounds on decimal digits as
 * FloatToStrFixed does, and that unusable input gives a default, false or EConvertError according
 * to the function called.
 */
#include <gtest/gtest.h>

#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"

TEST(Numbers, FloatToStrGeneral) {
  // At most 15 significant digits survive, so 0.1 + 0.2, stored as 0.30000000000000004, reads 0.3.
  // The exponent form starts at 1E15 and, for small values, is in use at 1E-6 but not yet at
  // 0.00001.
  struct Case { double v; const char* text; } cases[] = {
      {0, "0"},          {1, "1"},         {-2.5, "-2.5"},       {0.1, "0.1"},
      {1.0 / 3, "0.333333333333333"},       {123456789012345.0, "123456789012345"},
      {1e15, "1E15"},    {0.00001, "0.00001"}, {0.000001, "1E-6"}, {1.5e20, "1.5E20"},
      {100, "100"},      {0.1 + 0.2, "0.3"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.v), c.text) << c.v;
}

TEST(Numbers, FixedRoundsHalfAwayFromZeroOnDecimalDigits) {
  // 1.005 is stored slightly below its written value and still gives 1.01: the rounding looks at
  // the decimal digits, not the binary remainder. A result of zero loses its sign, as -0.001
  // shows.
  struct Case { double v; int dec; const char* text; } cases[] = {
      {2.5, 0, "3"},   {10.0 / 4, 0, "3"}, {-2.5, 0, "-3"},  {0.125, 2, "0.13"},
      {0.15, 1, "0.2"}, {1.005, 2, "1.01"}, {9.995, 2, "10.00"}, {-0.001, 2, "0.00"},
      {1234.5678, 2, "1234.57"}, {0, 3, "0.000"}, {99.5, 0, "100"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStrFixed(c.v, c.dec), c.text) << c.v;
}

TEST(Numbers, FixedKeepsTheIntegerDigitsOfLongValues) {
  // 15 significant digits, or every integer digit of a value of 16 to 18.
  struct Case { double v; int dec; const char* text; } cases[] = {
      {2.675, 2, "2.68"},
      {123456789012345.0, 0, "123456789012345"},
      {1234567890123456.0, 0, "1234567890123456"},
      {1234567890123456.0, 2, "1234567890123456.00"},
      {-12345678901234567.0, 0, "-12345678901234568"},
      {123456789012345678.0, 0, "123456789012345680"},
      {999999999999999999.0, 0, "1000000000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStrFixed(c.v, c.dec), c.text) << c.v;
  // Doubles of this size are 16 apart, so the literal ending in 678 is already stored as the one
  // ending in 680.
  EXPECT_EQ(Format("%.0f", 123456789012345678.0), "123456789012345680");
  EXPECT_EQ(RoundFixed(2.5, 0), 3);
  EXPECT_EQ(RoundFixed(-2.5, 0), -3);
  EXPECT_EQ(RoundFixed(2.4999999999999996, 0), 3);  // 2.50000000000000 at 15 digits
  EXPECT_EQ(RoundFixed(2.675, 2), 2.68);
}

TEST(Numbers, StrToIntAndFloat) {
  EXPECT_EQ(StrToIntDef(" 42", -1), 42);
  // A leading blank is accepted, a trailing one is not.
  EXPECT_EQ(StrToIntDef("42 ", -1), -1);
  // A dollar sign marks hexadecimal: 1 * 16 + 15 = 31.
  EXPECT_EQ(StrToIntDef("$1F", -1), 31);
  EXPECT_EQ(StrToIntDef("-7", 0), -7);
  EXPECT_EQ(StrToIntDef("", 5), 5);
  // Beyond the range of a 32-bit integer, so the default comes back.
  EXPECT_EQ(StrToIntDef("99999999999", 5), 5);
  EXPECT_THROW(StrToInt("x"), EConvertError);
  double v = 0;
  EXPECT_TRUE(TryStrToFloat(" 1.5e2 ", v));
  EXPECT_DOUBLE_EQ(v, 150);
  EXPECT_FALSE(TryStrToFloat("1,5", v));
  EXPECT_FALSE(TryStrToFloat("inf", v));
  EXPECT_FALSE(TryStrToFloat(".", v));
  EXPECT_TRUE(TryStrToFloat(".5", v));
  EXPECT_DOUBLE_EQ(v, 0.5);
}

TEST(Format, KnownConversions) {
  EXPECT_EQ(Format("DEMO%d", 7), "DEMO7");
  EXPECT_EQ(Format("%.2d:%.2d", 5, 7), "05:07");
  EXPECT_EQ(Format("%s-%s", "a", std::string("b")), "a-b");
  EXPECT_EQ(Format("%5s|%-5s|", "ab", "cd"), "   ab|cd   |");
  EXPECT_EQ(Format("%.3s", "abcdef"), "abc");
  EXPECT_EQ(Format("%.2f", 2.345), "2.35");
  // Without a precision, %f and %n give two decimals.
  EXPECT_EQ(Format("%f", 1.0), "1.00");
  EXPECT_EQ(Format("%n", 1234567.891), "1,234,567.89");
  EXPECT_EQ(Format("%x", 255), "FF");
  EXPECT_EQ(Format("%.8x", 255), "000000FF");
  EXPECT_EQ(Format("%e", 1234.5), "1.23450000000000E+003");
  EXPECT_EQ(Format("%g", 0.5), "0.5");
  EXPECT_EQ(Format("100%%"), "100%");
  // The number before the colon picks the argument, counting from 0.
  EXPECT_EQ(Format("%1:s %0:s", "a", "b"), "b a");
  // The asterisk takes the width, 4, from the arguments ahead of the value.
  EXPECT_EQ(Format("%*d", 4, 7), "   7");
}

TEST(Format, RejectsWhatItDoesNotKnow) {
  const char* bad[] = {"%p", "%d", "%", "%q", "%n", "%5"};
  // The argument is a string throughout, so %d and %n fail on its type, while "%" and "%5" end
  // before naming a conversion.
  for (const char* p : bad) EXPECT_THROW(Format(p, std::string("x")), EConvertError) << p;
  EXPECT_THROW(Format("%d", "texto"), EConvertError);
  EXPECT_THROW(Format("%s", 3), EConvertError);
  EXPECT_THROW(Format("%d %d", 3), EConvertError);
}
