/*
 * Checks the conversions between dates held as integers (20240305), times held as integers (93005
 * is 09:30:05), TDateTime instants, typed or displayed text, and age codes such as "44a" or "3s".
 * A date may be partial, with 00 for a missing day or month, and 0 stands for no date. Most tests
 * walk a table of cases, with the boundary values next to each other. Tests that change the
 * process's date separator use the fixture, which puts it back.
 */
#include "foundation/Fechas.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/base/SysUtils.h"

namespace {

// Restores the process's date separator after tests that change it.
class FechasTest : public ::testing::Test {
 protected:
  // gtest runs this pair around each TEST_F, failed ones included, so a '-' set by one test does
  // not reach the next.
  void SetUp() override { saved_ = FormatSettings().DateSeparator; }
  void TearDown() override { FormatSettings().DateSeparator = saved_; }
  char saved_ = '/';
};

// Serves both directions: fecha is the expected result for ComponeFecha and the input for
// DescomponeFecha.
struct Partes {
  int fecha, dia, mes, anio;
};

// One wrong part refuses the whole date: day 5 without a month gives 0, as does 31 February. Short
// years count from 1900, so 24 becomes 1924 and 199 becomes 2099, while 200 stays as it is.
TEST(Fechas, ComponeFechaValidatesFullAndPartialDates) {
  const Partes casos[] = {
      {0, 0, 0, 0},               {20240305, 5, 3, 2024},   {20240300, 0, 3, 2024},
      {20240000, 0, 0, 2024},     {0, 5, 0, 2024},          {0, 31, 2, 2024},
      {20240229, 29, 2, 2024},    {0, 29, 2, 2023},         {0, 1, 13, 2024},
      {0, 5, 3, 0},               {19240305, 5, 3, 24},     {20990305, 5, 3, 199},
      {2000305, 5, 3, 200},       {99991231, 31, 12, 9999}, {0, 1, 1, 10000},
  };
  for (const auto& c : casos) {
    // Names the failing row, since all rows share the same assertions.
    SCOPED_TRACE(c.fecha);
    EXPECT_EQ(ComponeFecha(static_cast<std::uint16_t>(c.dia), static_cast<std::uint16_t>(c.mes),
                           static_cast<std::uint16_t>(c.anio)),
              c.fecha);
  }
}

// Unlike ComponeFecha, this keeps the parts that are still good. The upper limits differ too:
// ComponeFecha takes the year 9999, but here years stop at 5000, so a composed date beyond that
// does not come back.
TEST(Fechas, DescomponeFechaZeroesInvalidParts) {
  const Partes casos[] = {
      {0, 0, 0, 0},
      {20240305, 5, 3, 2024},
      {20240231, 0, 2, 2024},   // no such day: month and year stay
      {20241301, 0, 0, 2024},   // no such month: day goes too
      {20240300, 0, 3, 2024},
      {20240332, 0, 3, 2024},
      {240305, 5, 3, 1924},     // two-digit year
      {50000101, 1, 1, 5000},
      {50010101, 0, 0, 0},      // years above 5000 are not years
      {655380305, 5, 3, 1902},  // the year wraps at 16 bits: 65538 is 2
      {-20240305, 0, 0, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.fecha);
    // No expected part is -1, so an output left unwritten shows up.
    int d = -1, m = -1, a = -1;
    DescomponeFecha(c.fecha, d, m, a);
    EXPECT_EQ(d, c.dia);
    EXPECT_EQ(m, c.mes);
    EXPECT_EQ(a, c.anio);
  }
}

// A part out of range becomes 0 by itself: 126030 has minute 60, which turns to 0 while hour 12
// and second 30 stay.
TEST(Fechas, DescomponeHoraAndHoraToStr) {
  struct Caso {
    int hora, h, n, s;
    const char* texto;
  };
  const Caso casos[] = {
      {93005, 9, 30, 5, "09:30:05"}, {235959, 23, 59, 59, "23:59:59"},
      {0, 0, 0, 0, "00:00:00"},      {246070, 0, 0, 0, "00:00:00"},
      {126030, 12, 0, 30, "12:00:30"}, {-5, 0, 0, 0, "00:00:00"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.hora);
    int h = -1, n = -1, s = -1;
    DescomponeHora(c.hora, h, n, s);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(n, c.n);
    EXPECT_EQ(s, c.s);
    EXPECT_EQ(HoraToStr(c.hora), c.texto);
  }
}

TEST(Fechas, InstantsToIntegerDatesAndTimes) {
  const TDateTime marzo5 = EncodeDate(2024, 3, 5);
  EXPECT_EQ(InstanteToFecha(marzo5 + EncodeTime(23, 59, 59, 999)), 20240305);
  EXPECT_EQ(InstanteToFecha(0), 0);
  EXPECT_EQ(InstanteToFecha(-1.5), 0);
  // Day 0 is 30 December 1899. Instant 0 exactly means no date, yet noon of that same day is a
  // real one.
  EXPECT_EQ(InstanteToFecha(0.5), 18991230);
  EXPECT_EQ(InstanteToFecha(1), 18991231);
  // Milliseconds are cut, not rounded: 9:30:05.999 stays 93005.
  EXPECT_EQ(InstanteToHora(marzo5 + EncodeTime(9, 30, 5, 999)), 93005);
  EXPECT_EQ(InstanteToHora(marzo5), 0);

  EXPECT_EQ(FechaToInstante(20240305), marzo5);
  EXPECT_EQ(FechaToInstante(20240300), 0);
  EXPECT_EQ(FechaToInstante(20240231), 0);
  EXPECT_EQ(FechaToInstante(0), 0);
  EXPECT_EQ(HoraToInstante(120000), 0.5);
  EXPECT_EQ(HoraToInstante(246070), 0);
  // 9:30:05 is no exact binary fraction of a day, so a plain cut on the way back could lose a
  // second.
  EXPECT_EQ(InstanteToHora(HoraToInstante(93005)), 93005);
}

TEST_F(FechasTest, InstanteToSTRFHShowsDateAndMinutesBeforeTheNeverDate) {
  const TDateTime t = EncodeDate(2024, 3, 5) + EncodeTime(9, 7, 59, 0);
  EXPECT_EQ(InstanteToSTRFH(t), "5/Mar/2024 09:07");
  // 401769 is 1 January 3000, shown as empty; half a day earlier is still 31/Dic/2999.
  EXPECT_EQ(InstanteToSTRFH(401769.0), "");
  EXPECT_EQ(InstanteToSTRFH(401768.5), "31/Dic/2999 12:00");
  EXPECT_EQ(InstanteToSTRFH(0), "");
  EXPECT_EQ(InstanteToSTRFH(-3), "");
  FormatSettings().DateSeparator = '-';
  EXPECT_EQ(InstanteToSTRFH(t), "5-Mar-2024 09:07");
}

struct Textos {
  int fecha;
  const char *str, *ddmmm, *ddmmaaaa;
};

// Missing parts are left out along with their separator. The day-month form needs a full date, so
// 20240231, which loses its day, gives "Feb/2024" in one form and nothing in the other.
TEST_F(FechasTest, DateTextsForFullPartialAndMissingDates) {
  const Textos barra[] = {
      {20240305, "5/Mar/2024", "05/Mar", "05/03/2024"},
      {20241225, "25/Dic/2024", "25/Dic", "25/12/2024"},
      {20240300, "Mar/2024", "", "03/2024"},
      {20240000, "2024", "", "2024"},
      {20240231, "Feb/2024", "", "02/2024"},
      {0, "", "", ""},
      {60000101, "", "", ""},
  };
  for (const auto& c : barra) {
    SCOPED_TRACE(c.fecha);
    EXPECT_EQ(FechaToStr(c.fecha), c.str);
    // Without a dictionary the month keeps its Spanish abbreviation.
    EXPECT_EQ(FechaToStrT(nullptr, c.fecha), c.str);
    EXPECT_EQ(FechaToDDMMM(c.fecha), c.ddmmm);
    EXPECT_EQ(FechaToDDMMAAAA(c.fecha), c.ddmmaaaa);
  }
  // The process's separator, except in the day-month form.
  FormatSettings().DateSeparator = '-';
  EXPECT_EQ(FechaToStr(20240305), "5-Mar-2024");
  EXPECT_EQ(FechaToStr(20240300), "Mar-2024");
  EXPECT_EQ(FechaToDDMMM(20240305), "05/Mar");
  EXPECT_EQ(FechaToDDMMAAAA(20240305), "05-03-2024");
}

TEST_F(FechasTest, FechaToStrTTranslatesTheMonth) {
  // The lookup ignores letter case, so "mar" serves for "Mar". A blank translation or a missing
  // entry leaves the Spanish name.
  TStringList dic;
  dic.Add("mar=March");
  dic.Add("Dic=  ");
  EXPECT_EQ(FechaToStrT(&dic, 20240305), "5/March/2024");
  EXPECT_EQ(FechaToStrT(&dic, 20240300), "March/2024");
  EXPECT_EQ(FechaToStrT(&dic, 20241201), "1/Dic/2024");  // empty translation: kept
  EXPECT_EQ(FechaToStrT(&dic, 20240401), "1/Abr/2024");
  EXPECT_EQ(FechaToStrT(&dic, 20240000), "2024");
}

// A month name that is not one of the three-letter forms counts as no month and takes the day with
// it, so "5/Marzo/2024" gives 20240000. A month number out of range refuses the whole text
// instead: "13/2024" gives 0. For the wrapped year, 67560 - 65536 = 2024.
TEST(Fechas, StrToFechaReadsTypedDates) {
  struct Caso {
    const char* texto;
    int fecha;
  };
  const Caso casos[] = {
      {"5/3/2024", 20240305},   {"5-mar-2024", 20240305}, {"5.MAR.2024", 20240305},
      {" 5 / Mar / 2024 ", 20240305}, {"3/2024", 20240300},  {"mar/2024", 20240300},
      {"2024", 20240000},       {" 2024 ", 20240000},     {"5/3/24", 19240305},
      {"24", 19240000},         {"31/2/2024", 0},         {"29-feb-2024", 20240229},
      {"5/Xyz/2024", 20240000}, {"Xyz/2024", 20240000},   {"13/2024", 0},
      {"5/0/2024", 20240000},   {"5/3/0", 0},             {"5/3/x", 0},
      {"1/2/3/2024", 0},        {"", 0},                  {"abc", 0},
      {"5/Marzo/2024", 20240000},
      // The leap day of the century years: only every fourth century has it.
      {"29/02/2000", 20000229}, {"29/02/1900", 0},  {"29/02/2100", 0},  {"28/02/2100", 21000228},
      {"5/3/67560", 20240305},  // the year wraps at 16 bits on the way
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    EXPECT_EQ(StrToFecha(c.texto), c.fecha);
  }
}

// Whole years follow the difference of the two integers over 10000: 20240305 - 19800306 = 439999
// gives 43, one day before the birthday. Under a year, the days decide: up to 20 they are shown as
// days, from 21 to 59 as weeks (59 / 7 = 8), and from 60 as months of 30 days (365 / 30 = 12).
TEST(Fechas, EdadGivesAgeCodesAtEachThreshold) {
  struct Caso {
    int referencia, nacimiento;
    const char* edad;
  };
  const Caso casos[] = {
      {20240305, 19800305, "44a"},  // the birthday counts
      {20240305, 19800306, "43a"},
      {20240305, 20230305, "1a"},
      {20240305, 19800000, "44a"},  // partial birth date
      {20240305, 20230306, "12m"},  // 365 days, under a year by the integers
      {20240305, 20240301, "4d"},
      {20240305, 20240305, "0d"},
      {20240321, 20240301, "20d"},
      {20240322, 20240301, "3s"},
      {20240305, 20240201, "4s"},   // 33 days
      {20240429, 20240301, "8s"},   // 59 days
      {20240430, 20240301, "2m"},   // 60 days
      // Birth after the reference: only the day difference counts.
      {20220101, 20231231, "24m"},  // 729 days
      {20220101, 20240101, "2a"},   // 730 days
      {19000101, 20000101, "100a"},
      {18000101, 20000101, ""},     // 73,049 days
      {20240305, 0, "0d"},
      {0, 19800305, ""},
      {-1, 19800305, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.referencia) + " " + std::to_string(c.nacimiento));
    EXPECT_EQ(Edad(c.referencia, c.nacimiento), c.edad);
  }
}

// Takes the dates as text. An empty birth date acts like 0 and gives "0d", while a reference that
// is no number gives nothing. Months, weeks and days keep their letter.
TEST(Fechas, PonEdadDropsTheYearLetter) {
  EXPECT_EQ(PonEdad("20240305", "19800305"), "44");
  EXPECT_EQ(PonEdad("20240305", "20240201"), "4s");
  EXPECT_EQ(PonEdad("20240430", "20240301"), "2m");
  EXPECT_EQ(PonEdad("20240305", ""), "0d");
  EXPECT_EQ(PonEdad("hoy", "19800305"), "");
}

// A code with a missing or negative number, 150 years, or a letter in the wrong case gives an
// empty text.
TEST(Fechas, EdadToStrTNamesTheUnit) {
  struct Caso {
    const char* edad;
    std::string texto;
  };
  const Caso casos[] = {
      {"35a", "35 años"_w}, {"1a", "1 año"_w},  {"1m", "1 mes"},      {"2m", "2 meses"},
      {"0d", "0 dias"},     {"1d", "1 dia"},    {"1s", "1 semana"},   {"3s", "3 semanas"},
      {"149a", "149 años"_w}, {"150a", ""},     {"-1a", ""},          {"xa", ""},
      {"a", ""},            {"35", ""},         {"35A", ""},          {"", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.edad);
    EXPECT_EQ(EdadToStrT(nullptr, c.edad), c.texto);
  }
  // The dictionary translates the unit word alone, again ignoring case. Singular and plural are
  // separate entries, so "MES" does not serve for "meses".
  TStringList dic;
  dic.Add("años=years"_w);
  dic.Add("MES=month");
  EXPECT_EQ(EdadToStrT(&dic, "35a"), "35 years");
  EXPECT_EQ(EdadToStrT(&dic, "1m"), "1 month");
  EXPECT_EQ(EdadToStrT(&dic, "2m"), "2 meses");
}

// A year counts 365.25 days and a month a twelfth of that, so 3m is 91.3125 and gives 91. Halves
// go to the even neighbour: 2a is 730.5 and gives 730, while 30a is 10957.5 and gives 10958. A
// number without a letter means years, the form PonEdad writes.
TEST(Fechas, DiasRoundsHalvesToEven) {
  struct Caso {
    const char* edad;
    int dias;
  };
  const Caso casos[] = {
      {"2a", 730}, {"1a", 365},   {"3m", 91},     {"2m", 61},  {"2s", 14},
      {"5d", 5},   {"0d", 0},     {"2", 730},     {"10", 3652},  // 3652.5
      {"30a", 10958},  // 10957.5
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.edad);
    EXPECT_EQ(Dias(c.edad), c.dias);
  }
}

TEST(Fechas, DiasRefusesBadCodes) {
  for (const char* edad : {"", "a", "-1a", "2A", "2x", "xa", "1.5a", "99999999a"}) {
    SCOPED_TRACE(edad);
    try {
      Dias(edad);
      // Reached when Dias returns normally; without it a code wrongly accepted would pass
      // unnoticed.
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Edad errónea"_w);
    }
  }
}

// Monday is 1 and Sunday 7, which leaves 0 for a partial, impossible or missing date. 18991230,
// day 0 of the instants, counts as a real Saturday here.
TEST(Fechas, DiaSemanaCountsFromMonday) {
  const std::pair<int, int> casos[] = {
      {20240304, 1}, {20240309, 6}, {20240310, 7}, {18991230, 6},
      {20240300, 0}, {20240230, 0}, {0, 0},
  };
  for (const auto& [fecha, dia] : casos) {
    SCOPED_TRACE(fecha);
    EXPECT_EQ(DiaSemana(fecha), dia);
  }
}

// The result has no sign, so the order of the dates does not matter. With two full dates the count
// is exact. Otherwise it is estimated from years of 365.25 days and, when both dates have a month,
// months of 30.4375: March against January is 2 * 30.4375 = 60.875, so 61. A missing date gives 0.
TEST(Fechas, DiasEntreFechasExactOrEstimated) {
  struct Caso {
    int a, b, dias;
  };
  const Caso casos[] = {
      {20240305, 20240305, 0},
      {20240101, 20241231, 365},
      {20241231, 20240101, 365},
      {20240305, 20240100, 61},  // 60.875
      {20240300, 20240100, 61},
      {20240000, 20230000, 365},   // 365.25
      {20260000, 20240000, 730},   // 730.5 to the even neighbour
      {20220000, 20160000, 2192},  // 2191.5 to the even neighbour
      {20240300, 20220000, 730},   // months count only when both have one
      {20240305, 0, 0},
      {20240231, 20240201, 0},     // an invalid day makes the first a year and month
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
    EXPECT_EQ(DiasEntreFechas(c.a, c.b), c.dias);
  }
}

// The result can be a date the functions no longer accept: the day after 50001231 is 50010101, and
// the day after that falls back to 18991231. A loop stepping forward must therefore stop by the
// end of the year 5000.
TEST(Fechas, DiaAnteriorAndDiaSiguiente) {
  struct Caso {
    int fecha, anterior, siguiente;
  };
  const Caso casos[] = {
      {20241231, 20241230, 20250101},
      {20240301, 20240229, 20240302},
      {18991231, 0, 19000101},  // day 0 itself is no date
      {0, 0, 18991231},         // no date counts as day 0
      {20240300, 0, 18991231},  // and so does a partial one
      {50001231, 50001230, 50010101},
      {50010101, 0, 18991231},  // past the year 5000 there are no dates
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.fecha);
    EXPECT_EQ(DiaAnterior(c.fecha), c.anterior);
    EXPECT_EQ(DiaSiguiente(c.fecha), c.siguiente);
  }
}

}  // namespace
