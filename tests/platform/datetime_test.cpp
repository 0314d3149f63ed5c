#include "platform/base/DateTime.h"

#include <gtest/gtest.h>

#include <limits>

TEST(DateTime, DayCounts) {
  EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_DOUBLE_EQ(EncodeDate(3000, 1, 1), 401769);
  EXPECT_DOUBLE_EQ(EncodeDate(2024, 3, 5), 45356);
  int y, m, d;
  DecodeDate(45356.75, y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20240305);
  DecodeDate(-1, y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
  TDateTime t;
  EXPECT_FALSE(TryEncodeDate(2023, 2, 29, t));
  EXPECT_TRUE(TryEncodeDate(2024, 2, 29, t));
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 4)), 2);  // a Monday; 1 is Sunday
}

// The century years: 1900 and 2100 are not leap years, 2000 is (every fourth
// century is).
TEST(DateTime, CenturyLeapYears) {
  const struct {
    int y;
    bool bisiesto;
    double finFebrero, marzo;  // day counts of the last day of February and of 1 March
  } casos[] = {
      {1900, false, 60, 61}, {2000, true, 36585, 36586}, {2100, false, 73109, 73110},
      {2023, false, 44985, 44986}, {2024, true, 45351, 45352},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.y);
    TDateTime t;
    EXPECT_EQ(IsLeapYear(c.y), c.bisiesto);
    EXPECT_EQ(DaysInMonth(c.y, 2), c.bisiesto ? 29 : 28);
    EXPECT_EQ(TryEncodeDate(c.y, 2, 29, t), c.bisiesto);
    EXPECT_DOUBLE_EQ(EncodeDate(c.y, 2, c.bisiesto ? 29 : 28), c.finFebrero);
    EXPECT_DOUBLE_EQ(EncodeDate(c.y, 3, 1), c.marzo);
    int y, m, d;
    DecodeDate(c.marzo - 1, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + 200 + (c.bisiesto ? 29 : 28));
  }
}

TEST(DateTime, Formatting) {
  const TDateTime t = EncodeDate(2024, 3, 5) + EncodeTime(9, 5, 7, 42);
  EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz", t), "09:05:07.042");
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy", t), "05/03/2024");
  EXPECT_EQ(FormatDateTime("yyyymmddhhnnss", t), "20240305090507");
  EXPECT_EQ(FormatDateTime("dd-mm-yy hh-nn-ss", t), "05-03-24 09-05-07");
  EXPECT_EQ(FormatDateTime("hh:mm", t), "09:05");  // m after h is minutes
  EXPECT_EQ(FormatDateTime("d/m/yy 'a las' h", t), "5/3/24 a las 9");
  EXPECT_EQ(DateToStr(t), "05/03/2024");
}

TEST(DateTime, ClockCanBeSet) {
  SetClock([] { return 45356.5; });
  EXPECT_DOUBLE_EQ(Now(), 45356.5);
  EXPECT_DOUBLE_EQ(Date(), 45356);
  ResetClock();
  EXPECT_GT(Now(), 45356.0);
}

TEST(DateTime, IsoText) {
  TDateTime t;
  ASSERT_TRUE(TryIsoToDateTime("2024-03-05 09:05:07", t));
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", t), "2024-03-05 09:05:07");
  EXPECT_TRUE(TryIsoToDateTime("2024-03-05", t));
  EXPECT_FALSE(TryIsoToDateTime("2024-02-30", t));
  EXPECT_FALSE(TryIsoToDateTime("05/03/2024", t));
}

// A day count read from outside (a chart's points, a field) may be any
// number: one that names no day of years 1 to 9999, or no number at all,
// decodes to zeros, and a week day is still one of 1 to 7.
TEST(DateTime, NumbersThatAreNoDay) {
  const double casos[] = {4e38, -4e38, 1e19, -1e19, 2958466.0, -693594.0,
                          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
  for (double v : casos) {
    SCOPED_TRACE(v);
    int y = 1, m = 1, d = 1;
    DecodeDate(v, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 0);
    const int dia = DayOfWeek(v);
    EXPECT_GE(dia, 1);
    EXPECT_LE(dia, 7);
  }
  for (double v : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    int h = 1, n = 1, s = 1, ms = 1;
    DecodeTime(v, h, n, s, ms);
    EXPECT_EQ(h + n + s + ms, 0);
  }
  // The last day of the range still decodes.
  int y, m, d;
  DecodeDate(2958465.5, y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 99991231);
}
