// Lookups over the loaded results, conditions, report and delivery dates,
// working days, the access code and the hexadecimal payload form, on a model
// filled in memory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "labcore/Nucleus.h"
#include "platform/text/Cp1252.h"
#include "tests/db/Sitio.h"

using testdb::Kind;
using testdb::Sitio;

namespace {

tResultado R(const char* prueba, const char* muestra, char status = 'V') {
  tResultado r;
  r.PRUEBA = prueba;
  r.MUESTRA = muestra;
  r.STATUS = status;
  return r;
}

}  // namespace

// One data core on an empty SQLite schema for the whole suite.
class Busca : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    sitio_ = new Sitio(Kind::SQLite, Sitio::Esquema);
    sitio_->Ini();
    nucleo_ = new TNucleus("nucleus.ini");
  }
  static void TearDownTestSuite() {
    delete nucleo_;
    delete sitio_;
  }
  void SetUp() override {
    n().Resultados.clear();
    n().Actual = nullptr;
    *n().Adatos = Tadatos{};
  }
  static TNucleus& n() { return *nucleo_; }

  static Sitio* sitio_;
  static TNucleus* nucleo_;
};
Sitio* Busca::sitio_ = nullptr;
TNucleus* Busca::nucleo_ = nullptr;

TEST_F(Busca, BuscaPruebaMatchesTheSampleOrAnySample) {
  n().Resultados = {R("GLU", "SUERO"), R("COL", "-"), R("GLU", "-"), R("TG", "")};
  struct Case {
    const char* key;
    int index;
  };
  for (const Case& c : {Case{"GLU", 3}, Case{"GLU@SUERO", 1}, Case{"GLU@PLASMA", 3}, Case{"COL@SUERO", 2},
                        Case{"TG", 4}, Case{"TG@SUERO", -1}, Case{"glu", -1}, Case{"", -1}}) {
    EXPECT_EQ(n().BuscaPrueba(c.key), c.index) << c.key;
    if (c.index > 0) EXPECT_EQ(n().Actual, &n().Resultados[static_cast<std::size_t>(c.index - 1)]) << c.key;
    else EXPECT_EQ(n().Actual, &n().Resultados.back()) << c.key;  // the walk ends on the last one
  }
  EXPECT_EQ(n().BuscaPruebaNoMuestra("GLU@ORINA"), 1);
  EXPECT_EQ(n().BuscaPruebaNoMuestra("HB"), -1);
  EXPECT_TRUE(n().BuscaPruebaValor("GLU@-"));
  EXPECT_EQ(n().IndiceActual, 3);
  EXPECT_FALSE(n().BuscaPruebaValor("GLU"));  // no GLU with an empty sample
  EXPECT_TRUE(n().BuscaPruebaValor("TG"));
  n().Resultados.clear();
  EXPECT_EQ(n().BuscaPrueba("GLU"), -1);  // none current without results
  EXPECT_EQ(n().Actual, nullptr);
}

TEST_F(Busca, SeleccionaValorOutOfRangeSelectsNone) {
  n().Resultados = {R("A", "-"), R("B", "-")};
  EXPECT_TRUE(n().SeleccionaValor(2));
  EXPECT_EQ(n().Actual->PRUEBA, "B");
  for (int i : {0, 3, -1}) {
    EXPECT_FALSE(n().SeleccionaValor(i));
    EXPECT_EQ(n().Actual, nullptr);
    EXPECT_EQ(n().IndiceActual, i);
  }
}

TEST_F(Busca, BuscaDobleFindsTheLastPendingListedResult) {
  n().Resultados = {R("GLU", "-", 'P'), R("COL", "-", 'V'), R("GLU", "-", 'D'), R("TG", "-", 'f')};
  EXPECT_EQ(n().BuscaDoble(",GLU@,COL@"), 3);
  EXPECT_EQ(n().BuscaDoble(",GLU@,COL@,TG@"), 4);
  EXPECT_EQ(n().BuscaDoble(",COL@"), -1);
  EXPECT_EQ(n().BuscaDoble(""), -1);
  EXPECT_EQ(n().IndiceActual, 4);  // every result was selected in turn
}

struct CondCase {
  const char* condition;
  bool expected;
};

class Condicion : public Busca, public testing::WithParamInterface<CondCase> {};

TEST_P(Condicion, Evaluates) {
  Tadatos& a = *n().Adatos;
  a.SID = "150";
  a.demo[1] = "X";
  a.demo[2] = "Z";
  a.demo[3] = "A B";
  a.demo[4] = "C";
  EXPECT_EQ(n().MiraCondicion(GetParam().condition), GetParam().expected) << GetParam().condition;
}

INSTANTIATE_TEST_SUITE_P(
    Busca, Condicion,
    testing::Values(
        // Values: blank-separated words or double-quoted texts.
        CondCase{"DEMO4=A C", true}, CondCase{"DEMO4=A B", false}, CondCase{"demo4 = c", false},
        CondCase{"DEMO4<>A B", true}, CondCase{"DEMO4<>C", false}, CondCase{"DEMO3=A B", false},
        CondCase{"DEMO3=\"A B\"", true}, CondCase{"DEMO3=x \"A B", true}, CondCase{"DEMO3=\"A\" \"A B\"", true},
        // Columns out of range or empty stop the evaluation.
        CondCase{"DEMO20=X", false}, CondCase{"DEMO5=", false}, CondCase{"DEMOX=X", false},
        // Groups joined by | and &.
        CondCase{"(DEMO1=X)|(DEMO2=Y)", true}, CondCase{"(DEMO1=Q)|(DEMO2=Z)", true},
        CondCase{"(DEMO1=Q)|(DEMO2=Y)", false}, CondCase{"(DEMO1=X)&(DEMO2=Z)", true},
        CondCase{"(DEMO1=X)&(DEMO2=Y)", false}, CondCase{"(DEMO1=Q)&(DEMO2=Z)", false},
        // A term after a group leaves a true result as it was.
        CondCase{"(DEMO1=X)&DEMO2=Y", true},
        // The SID terms.
        CondCase{"SID>=100 & DEMO1=X", true}, CondCase{"SID>=100 & DEMO1=Y", false},
        CondCase{"SID>=200 & DEMO1=X", false}, CondCase{"SID>100", true}, CondCase{"SID>150", true},
        CondCase{"SID>151", false}, CondCase{"SID<=150", true}, CondCase{"SID<149", false},
        CondCase{"SID>=0", false}, CondCase{"SID>=abc", false}, CondCase{"(SID<=200)&(DEMO2=Z)", true},
        // Nothing to evaluate.
        CondCase{"", false}, CondCase{"   ", false}, CondCase{"DEMO1", false}, CondCase{"(DEMO1=X", true},
        CondCase{"(", false}, CondCase{"OTRO=1", false}));

TEST_F(Busca, SidTermsRaiseOnANonNumericSid) {
  n().Adatos->SID = "A1";
  EXPECT_THROW(n().MiraCondicion("SID>=5"), EConvertError);
  EXPECT_FALSE(n().MiraCondicion("DEMO1=X"));
}

TEST_F(Busca, FechaInformeNeedsEveryResultValidatedOrReported) {
  SetClock([] { return EncodeDate(2024, 6, 14) + 0.75; });
  EXPECT_DOUBLE_EQ(n().FechaInforme(), EncodeDate(2024, 6, 14) + 0.75) << "no results: now";
  ResetClock();
  const TDateTime t1 = EncodeDate(2024, 6, 12) + 0.5, t2 = EncodeDate(2024, 6, 13) + 0.25;
  n().Resultados = {R("A", "-", 'V'), R("B", "-", 'H')};
  n().Resultados[0].FHMOD = t1;
  n().Resultados[1].FHMOD = t2;
  EXPECT_DOUBLE_EQ(n().FechaInforme(), t2) << "latest modification without validation times";
  n().Resultados[0].FHVAL = t1;
  EXPECT_DOUBLE_EQ(n().FechaInforme(), t1) << "latest validation";
  n().Resultados.push_back(R("C", "-", 'P'));
  EXPECT_DOUBLE_EQ(n().FechaInforme(), 0);
  n().Resultados.back().STATUS = 'J';  // provisional: not counted as validated here
  EXPECT_DOUBLE_EQ(n().FechaInforme(), 0);
}

// Delivery dates over the catalogue's answer days, weekends and holidays.
struct EntregaCase {
  const char* fecha;     // analysis date
  int dias;              // RESPUESTA
  const char* festivos;  // holiday lines
  const char* prueba;    // the result's test
  const char* hoy;       // today
  const char* expected;
};

class Entrega : public Busca, public testing::WithParamInterface<EntregaCase> {};

TEST_P(Entrega, FechaEntrega) {
  const EntregaCase& c = GetParam();
  n().EjecutaQuery("DELETE FROM PRUEBAS", false);
  n().EjecutaQuery("INSERT INTO PRUEBAS (CODIGO, CLASE, RESPUESTA, BAJA) VALUES (:C, '1', :D, '3000-01-01 00:00:00')",
                   false, {Param("C", c.prueba), Param("D", c.dias)});
  n().EjecutaQuery("INSERT INTO PRUEBAS (CODIGO, CLASE, RESPUESTA, BAJA) VALUES (:C, '1', 30, '2020-01-01 00:00:00')",
                   false, {Param("C", c.prueba)});  // an old version, not counted
  n().Adatos->FECHA = c.fecha;
  n().Resultados = {R(c.prueba, "-")};
  n().FESTIVOS = c.festivos;
  const int hoy = StrToInt(c.hoy);
  SetClock([hoy] { return EncodeDate(hoy / 10000, hoy / 100 % 100, hoy % 100) + 0.4; });
  EXPECT_EQ(n().FechaEntrega(), c.expected);
  ResetClock();
}

INSTANTIATE_TEST_SUITE_P(
    Busca, Entrega,
    testing::Values(
        // Friday + 2 working days over a weekend of holidays: Tuesday.
        EntregaCase{"20240614", 2, "s\xe1" "bado\r\ndomingo", "GLU", "20240614", "18/Jun/2024"},
        EntregaCase{"20240614", 2, "S\xc1" "BADO\r\nDOMINGO", "GLU", "20240614", "18/Jun/2024"},
        // The COVID test is counted without holidays: Sunday.
        EntregaCase{"20240614", 2, "s\xe1" "bado\r\ndomingo", "COV2PCR", "20240614", "16/Jun/2024"},
        // A fixed holiday (15 August, a Thursday) and the weekend.
        EntregaCase{"20240814", 2, "s\xe1" "bado\r\ndomingo\r\n15/ago", "GLU", "20240801", "19/Ago/2024"},
        EntregaCase{"20240814", 1, "15/AGO", "GLU", "20240801", "16/Ago/2024"},
        // Already due, no answer days, no list.
        EntregaCase{"20240614", 2, "", "GLU", "20240616", ""}, EntregaCase{"20240614", 0, "", "GLU", "20240601", ""},
        EntregaCase{"20240614", -3, "", "GLU", "20240601", ""},
        // A malformed analysis date.
        EntregaCase{"2024", 2, "", "GLU", "20240601", ""}));

TEST_F(Busca, FechaEntregaWithoutResultsIsEmpty) { EXPECT_EQ(n().FechaEntrega(), ""); }

struct DiasCase {
  int fecha;
  int n;
  const char* festivos;
  int expected;
};

class Dias : public testing::TestWithParam<DiasCase> {};

TEST_P(Dias, PasaDias) {
  EXPECT_EQ(PasaDias(GetParam().fecha, GetParam().n, GetParam().festivos), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fechas, Dias,
    testing::Values(DiasCase{20240614, 0, "domingo", 20240614}, DiasCase{20240614, 1, "", 20240615},
                    DiasCase{20240614, 1, "domingo\r\ns\xe1" "bado", 20240617},
                    DiasCase{20240617, -1, "domingo\r\ns\xe1" "bado", 20240614},
                    DiasCase{20241224, 2, "25/dic\r\ndomingo", 20241227},
                    DiasCase{20241231, 1, "1/ene", 20250102}, DiasCase{20240228, 1, "29/feb", 20240301},
                    // Blanks around an entry and a trailing line break.
                    DiasCase{20240614, 1, " s\xe1" "bado \r\ndomingo\r\n", 20240617},
                    // Every weekday a holiday: no working day, the walk ends.
                    DiasCase{20240614, 3,
                             "lunes\r\nmartes\r\nmi\xe9rcoles\r\njueves\r\nviernes\r\ns\xe1" "bado\r\ndomingo", 0},
                    // Beyond the last day of the calendar.
                    DiasCase{20240614, 3000000, "", 0}));

TEST(Codigo, AccessCodeIsTheCrcOfIdSidAndDate) {
  Sitio s(Kind::SQLite, Sitio::Esquema);
  s.Ini();
  TNucleus n("nucleus.ini");
  struct Case {
    const char* pid;
    const char* sid;
    const char* fecha;
    const char* code;
  };
  for (const Case& c : {Case{"100001", "10001", "20240614", "83DE35BE"}, Case{"100001", "10006", "20240614", "6HG22EC7"},
                        Case{"100001", "10010", "20240614", "AD928H4G"}}) {
    const std::string code = n.HazPwdHash(c.pid, c.sid, c.fecha);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(code.size(), 8u);
    EXPECT_EQ(code.find_first_of("01"), std::string::npos);
  }
  // The separators are installation settings.
  setenv("YRWEB_SEPARADOR_CODIGO2", "##", 1);
  EXPECT_NE(n.HazPwdHash("100001", "10001", "20240614"), "83DE35BE");
  unsetenv("YRWEB_SEPARADOR_CODIGO2");
  EXPECT_EQ(n.HazPwdHash("100001", "10001", "20240614"), "83DE35BE");
}

TEST(Binario, PasaBinarioWritesHexPairsInLinesOf80Digits) {
  EXPECT_EQ(PasaBinario("  A\x01" "B\xff "), "410142FF");
  EXPECT_EQ(PasaBinario(""), "");
  std::string line;
  for (int i = 0; i < 40; ++i) line += "41";
  EXPECT_EQ(PasaBinario(std::string(40, 'A')), line);
  EXPECT_EQ(PasaBinario(std::string(81, 'A')), line + "\r\n" + line + "\r\n41");
}
