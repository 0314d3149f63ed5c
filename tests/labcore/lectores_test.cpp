// Readers of antibiogram, curve and worksheet results.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "labcore/results/Antibiograma.h"
#include "labcore/results/Curva.h"
#include "labcore/results/Planilla.h"

namespace {

// The first line holds the germ count, a code and description per germ, then the colony counts.
// The second holds the antibiotics in the same way. After them comes one sensitivity line per
// antibiotic with a character per germ, and then one MIC line per antibiotic with a field per
// germ.
const std::string kAntibiograma =
    R"(2\ECOLI\Escherichia coli\KLEB\Klebsiella\100000\>10^5\a1\a2\b1\b2)" "\r\n"
    R"(3\AMP\Ampicilina\CIP\Ciprofloxacino\GEN\Gentamicina)" "\r\n"
    "RS\r\n"
    "S\r\n"
    "SSI\r\n"
    R"(16\0.5)" "\r\n"
    ">32\r\n"
    R"("<= 1"\2 4\x)" "\r\n";

TEST(tAntibiograma, ReadsGermsAntibioticsSensitivitiesAndMics) {
  tAntibiograma a;
  a.LeeString(kAntibiograma);
  ASSERT_EQ(a.getNG(), 2);
  ASSERT_EQ(a.getNA(), 3);
  EXPECT_EQ(a.getCG(1), "ECOLI");
  EXPECT_EQ(a.getDG(1), "Escherichia coli");
  EXPECT_EQ(a.getCG(2), "KLEB");
  EXPECT_EQ(a.getCOL(1), "100000");
  EXPECT_EQ(a.getCOL(2), ">10^5");
  EXPECT_EQ(a.getCA(2), "CIP");
  EXPECT_EQ(a.getDA(3), "Gentamicina");

  // Indexes start at 1, germ first and antibiotic second. The line RS belongs to antibiotic 1, so
  // germ 1 has R and germ 2 has S. Outside the ranges the sensitivity is a dash and the MIC is
  // empty.
  const struct {
    int i, j;
    char sen;
    const char* cmi;
  } casos[] = {
      {1, 1, 'R', "16"}, {2, 1, 'S', "0.5"},
      {1, 2, 'S', ">32"}, {2, 2, 'x', ""},       // short string padded with x, missing MIC
      {1, 3, 'S', "<= 1"}, {2, 3, 'S', "2"},      // cut to the germs; quotes group, blanks split
      {3, 1, '-', ""}, {0, 1, '-', ""},
      {1, 0, '-', ""}, {1, 4, '-', ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.i) + "," + std::to_string(c.j));
    EXPECT_EQ(a.getSEN(c.i, c.j), c.sen);
    EXPECT_EQ(a.getCMI(c.i, c.j), c.cmi);
  }
  for (int i : {0, 3, -1, 300}) {
    EXPECT_EQ(a.getCG(i), "");
    EXPECT_EQ(a.getDG(i), "");
    EXPECT_EQ(a.getCOL(i), "");
    // 3 is a valid antibiotic but not a valid germ, so it is moved to 4 here to stay out of range.
    EXPECT_EQ(a.getCA(i + (i == 3 ? 1 : 0)), "");
    EXPECT_EQ(a.getDA(i + (i == 3 ? 1 : 0)), "");
  }
}

// CIP has no description and is dropped, so GEN becomes number 2. The lines that follow are
// counted with the two antibiotics kept, not the three declared: R and S are sensitivities, and
// the MICs start at 4.
TEST(tAntibiograma, DropsEmptyDescriptionsAndMatchesLinesByPosition) {
  tAntibiograma a;
  a.LeeString("1\\G\\Germen\r\n"
              "3\\AMP\\Ampicilina\\CIP\\\\GEN\\Gentamicina\r\n"
              "R\r\nS\r\n4\r\n8\r\n");
  ASSERT_EQ(a.getNA(), 2);
  EXPECT_EQ(a.getCA(2), "GEN");
  EXPECT_EQ(a.getSEN(1, 2), 'S');
  EXPECT_EQ(a.getCMI(1, 1), "4");
  EXPECT_EQ(a.getCMI(1, 2), "8");

  a.LeeString("1\\G\\Germen\r\n2\\AMP\\Primera\\amp\\Segunda\r\nI\r\n");
  ASSERT_EQ(a.getNA(), 1);  // a repeated code replaces the description in place
  EXPECT_EQ(a.getCA(1), "amp");  // written as the later line names it
  EXPECT_EQ(a.getDA(1), "Segunda");
  EXPECT_EQ(a.getSEN(1, 1), 'I');
}

TEST(tAntibiograma, EmptyTruncatedAndMalformedTextsReadSafely) {
  tAntibiograma a;
  a.LeeString(kAntibiograma);
  // Reading again on the same object must clear what the full text left there.
  a.LeeString("");
  EXPECT_EQ(a.getNG(), 0);
  EXPECT_EQ(a.getNA(), 0);
  EXPECT_EQ(a.getSEN(1, 1), '-');

  // The declared germ count stands even when the fields run out; the germs without fields have
  // empty codes.
  a.LeeString("3\\A\\a");  // fewer fields than germs, no antibiotics
  EXPECT_EQ(a.getNG(), 3);
  EXPECT_EQ(a.getCG(1), "A");
  EXPECT_EQ(a.getCG(3), "");
  EXPECT_EQ(a.getNA(), 0);

  a.LeeString("2\\A\\a\\B\\b\r\n1\\AMP\\Ampicilina");  // no sensitivity or MIC lines
  EXPECT_EQ(a.getNA(), 1);
  EXPECT_EQ(a.getSEN(1, 1), '-');
  EXPECT_EQ(a.getCMI(1, 1), "");

  // A count that is not a number, is negative or is absent reads as no germs.
  for (const char* t : {"dos\\A\\a", "-4\\A\\a", "\\\\\\", "\r\n\r\n\r\n"}) {
    a.LeeString(t);
    EXPECT_EQ(a.getNG(), 0) << t;
  }
  // The germ count is cut to kMaximo, while the antibiotics are counted by the pairs really
  // present, here one.
  a.LeeString("999999999\\A\\a\r\n999999999\\X\\x");  // counts beyond what the reader holds
  EXPECT_EQ(a.getNG(), tAntibiograma::kMaximo);
  EXPECT_EQ(a.getNA(), 1);
}

// In the list after @= the names are tests, the whole numbers are times in minutes and the
// asterisk sets the mark. The repeated 30 and glu, the huge number, x1 and 1.5 add neither a test
// nor a time.
const std::string kCurva =
    "@=GLU, INS,0,30,-15,*,30,glu,100000080,x1,1.5\r\n"
    "GLU=90\r\nGLU+30=140\r\nGLU-15=85\r\nINS+30=\r\nins=5\r\nGLU+30=999\r\nXYZ+30=7\r\n";

TEST(tCurva, ReadsTestsSortedTimesAndValues) {
  tCurva c;
  c.LeeString(kCurva);
  ASSERT_EQ(c.getNumPruebas(), 2);
  EXPECT_EQ(c.getPrueba(1), "GLU");
  EXPECT_EQ(c.getPrueba(2), "INS");
  ASSERT_EQ(c.getNumTiempos(), 3);
  EXPECT_EQ(c.getTiempo(1), -15);
  EXPECT_EQ(c.getTiempo(2), 0);
  EXPECT_EQ(c.getTiempo(3), 30);
  EXPECT_TRUE(c.getMarcada());

  // The arguments are the time and then the test. The name carries the signed minutes, and time 0
  // gives the bare test name, which is how the line GLU=90 becomes the basal value.
  EXPECT_EQ(c.Localizador(3, 1), "GLU+30");
  EXPECT_EQ(c.Localizador(1, 1), "GLU-15");
  EXPECT_EQ(c.Localizador(2, 2), "INS");
  EXPECT_EQ(c.getValor(3, 1), "140");  // the first line of a name wins
  EXPECT_EQ(c.getValor(1, 1), "85");
  EXPECT_EQ(c.getValor(2, 1), "90");
  EXPECT_EQ(c.getValor(2, 2), "5");    // names compared ignoring case
  EXPECT_EQ(c.getValor(3, 2), "");     // empty values are not kept
  EXPECT_EQ(c.getValor(1, 2), "");

  EXPECT_EQ(c.getTiempo(0), 0);
  EXPECT_EQ(c.getTiempo(4), 0);
  EXPECT_EQ(c.getPrueba(3), "");
  EXPECT_EQ(c.getValor(4, 1), "");
  EXPECT_EQ(c.getValor(1, 0), "");
  EXPECT_EQ(c.Localizador(0, 1), "");
}

TEST(tCurva, LeeStringStartsAfreshAndBadTextsGiveAnEmptyCurve) {
  tCurva c;
  c.LeeString(kCurva);
  c.LeeString("@=HB,60\r\nHB+60=12\r\n");
  EXPECT_EQ(c.getNumPruebas(), 1);
  EXPECT_EQ(c.getNumTiempos(), 1);
  EXPECT_FALSE(c.getMarcada());
  EXPECT_EQ(c.getValor(1, 1), "12");
  for (const char* t : {"", "GLU=5", "@=", "@=,,,", "@", "=@=1"}) {
    c.LeeString(t);
    // The product is 0 as soon as either tests or times are missing, which is enough for a curve
    // without cells.
    EXPECT_EQ(c.getNumPruebas() * c.getNumTiempos(), 0) << t;
  }
}

// AddTime returns the position of the time, counted from 1, or 0 when it is refused. After 30 and
// -15, adding 30 again gives its place 2, and 0 then goes in between, also at 2.
TEST(tCurva, AddTimeKeepsTimesOnceAndInOrder) {
  tCurva c;
  int avisos = 0;
  c.OnCambio = [&](tCurva&) { ++avisos; };
  EXPECT_EQ(c.AddTime(30), 1);
  EXPECT_EQ(c.AddTime(-15), 1);
  EXPECT_EQ(c.AddTime(30), 2);
  EXPECT_EQ(c.AddTime(0), 2);
  EXPECT_EQ(c.AddTime(tCurva::kTiempoMaximo), 4);
  EXPECT_EQ(c.AddTime(tCurva::kTiempoMaximo + 1), 0);
  EXPECT_EQ(c.AddTime(-tCurva::kTiempoMaximo - 1), 0);
  // INT_MIN has no positive counterpart in an int, so a range check that negates the value would
  // overflow here.
  EXPECT_EQ(c.AddTime(INT_MIN), 0);
  EXPECT_EQ(c.getNumTiempos(), 4);
  // Only the four new times give notice; the repeated 30 and the three refused ones do not.
  EXPECT_EQ(avisos, 4);
}

// Up to 360 minutes the label stays in minutes, up to 2879 it has hours and minutes, and from 2880
// days and hours, with the minutes left over dropped: 3000 is 2 days and 120 minutes, so 2d 02h.
// In negative times each part other than zero carries the sign.
TEST(tCurva, FuncionToStrLabelsTimes) {
  const struct {
    int minutos;
    const char* texto;
  } casos[] = {
      {0, "Basal"},       {120, "120m"},      {360, "360m"},        {-15, "-15m"},
      {361, "6h 01m"},    {390, "6h 30m"},    {2879, "47h 59m"},    {2880, "2d 00h"},
      {3000, "2d 02h"},   {-390, "-6h -30m"}, {-2880, "-2d 00h"},
      {INT_MAX, "1491308d 02h"}, {INT_MIN, "-1491308d -02h"},
  };
  for (const auto& c : casos) EXPECT_EQ(tCurva::FuncionToStr(c.minutos), c.texto) << c.minutos;
}

TEST(tPlanilla, ReadsNamedCountsFirstNameWins) {
  tPlanilla p;
  // Names are trimmed and compared ignoring case, so the second hematies is dropped. A value that
  // is not a number, or a line without an equals sign, counts 0, and 2=9 reads as 2.
  p.LeeString("Hematies=3\r\nhematies=5\r\nLeucocitos=x\r\n Plaquetas =2=9\r\nSolo\r\nNeg=-1\r\n");
  ASSERT_EQ(p.getNumItems(), 5);
  const struct {
    const char* nombre;
    int valor;
  } esperados[] = {{"Hematies", 3}, {"Leucocitos", 0}, {"Plaquetas", 2}, {"Solo", 0}, {"Neg", -1}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(p.getItemStr(i + 1), esperados[i].nombre);
    EXPECT_EQ(p.getItemValue(i + 1), esperados[i].valor);
  }
  EXPECT_EQ(p.getItemStr(0), "");
  EXPECT_EQ(p.getItemStr(6), "");
  EXPECT_EQ(p.getItemValue(6), 0);

  p.LeeString("Otra=1");
  EXPECT_EQ(p.getNumItems(), 1);
  EXPECT_EQ(p.getItemStr(1), "Otra");
  p.LeeString("");
  EXPECT_EQ(p.getNumItems(), 0);
}

}  // namespace
