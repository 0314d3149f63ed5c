/*
 * Runs the formula evaluator on short texts and checks the result text, numeric value, error code
 * and error position it leaves in the TFormula. Most tests are tables given to RunCases, which
 * builds a new Fixture for each row so that no row sees the state of another; the fixture answers
 * variable reads from a map, and calcula evaluates. Other tests use TFormula directly: check
 * parses without reading variables, and Formatea writes the formula back as text. The error
 * numbers in the tables are the codes whose messages MessagesOfEveryCode lists.
 */
#include "languages/Formula.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/text/Cp1252.h"
#include "platform/base/SysUtils.h"

namespace {

using Vars = std::map<std::string, std::string>;

// A formula whose variables come from a map; every read is logged.
struct Fixture {
  TFormula f;
  Vars vars;
  std::vector<std::string> reads;

  explicit Fixture(Vars v = {}, TTipoFormula tipo = tfNumerica) : vars(std::move(v)) {
    f.Tipo = tipo;
    // The lambda captures this, so a Fixture must not be copied or moved: the copy's formula would
    // still read the map and fill the log of the first one.
    f.OnVariable = [this](TFormula&, const std::string& name, bool& existe) {
      // Logged before the lookup, so names that the map lacks show up in the log too.
      reads.push_back(name);
      const auto it = vars.find(name);
      if (it == vars.end()) {
        // Only the miss touches existe; a found name relies on the flag arriving as true.
        existe = false;
        return std::string();
      }
      return it->second;
    };
  }
  void Calcula(const std::string& formula) {
    f.Formula = formula;
    f.calcula();
  }
};

struct Case {
  std::string formula;
  Vars vars;
  std::string resultado;  // expected text when error is 0
  int error;
};

// Checks the whole outcome of each row. A row with an error must leave an empty text, Valor 0,
// Logico false and a position above 0, and its `resultado` is ignored; a row without one must
// leave position 0. The formula is streamed into each check because the loop would otherwise hide
// which row failed.
void RunCases(TTipoFormula tipo, const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    Fixture x(c.vars, tipo);
    x.Calcula(c.formula);
    EXPECT_EQ(x.f.Error, c.error) << c.formula << " (" << x.f.getMensaje() << ")";
    EXPECT_EQ(x.f.Resultado, c.error ? "" : c.resultado) << c.formula;
    if (c.error) {
      EXPECT_EQ(x.f.Valor, 0) << c.formula;
      EXPECT_FALSE(x.f.Logico) << c.formula;
      EXPECT_GT(x.f.Posicion(), 0) << c.formula;
    } else {
      EXPECT_EQ(x.f.Posicion(), 0) << c.formula;
    }
  }
}

}  // namespace

// Without a suffix the result has two decimals; `:n` sets another number of them. Powers group
// from the left, so 2^3^2 is 8^2 = 64 and not 2^9, and a leading minus applies after the power, so
// -2^2 is -4. 2.675 is stored slightly below its written value and still must give 2.68. Doubles
// near 123456789012345678 lie 16 apart, so the text ends in 680; 999999999999999999 becomes 10^18,
// whose 19 integer digits are refused with code 5. A lone minus is the no-value marker and prints
// as itself.
TEST(Formula, NumericResultsAndSuffixes) {
  RunCases(tfNumerica, {
      {"10/4", {}, "2.50", 0},
      {"10/4:0", {}, "3", 0},  // a tie rounds away from zero
      {"10/4:+3", {}, "2.500", 0},
      {"1234.5:-2", {}, "1200", 0},
      {"-1234.5:-2", {}, "-1100", 0},
      {"1250:-2", {}, "1300", 0},
      {"7.5:-0", {}, "8", 0},
      {"0.125", {}, "0.13", 0},
      {"1/3:6", {}, "0.333333", 0},
      {"-0.001", {}, "0.00", 0},
      {"2^3^2", {}, "64.00", 0},
      {"-2^2", {}, "-4.00", 0},
      {"1+2*3-4/2", {}, "5.00", 0},
      {"+(1+2)*3", {}, "9.00", 0},
      {"2*(3+4)", {}, "14.00", 0},
      {"@EXP(0)+@ln(1)", {}, "1.00", 0},
      {"@Log(1000):0", {}, "3", 0},
      {"3000000000*2:0", {}, "6000000000", 0},
      // Halves round away from zero on the 15 significant digits; values of
      // 16 to 18 integer digits keep every digit.
      {"2.675:2", {}, "2.68", 0},
      {"-2.675:2", {}, "-2.68", 0},
      {"1234567890123456:0", {}, "1234567890123456", 0},
      {"123456789012345678:0", {}, "123456789012345680", 0},
      {"999999999999999999:0", {}, "", 5},
      {"-:0", {}, "-", 0},
      {"1 +\r\n2", {}, "3.00", 0},
      {"A*2", {{"A", "7.25"}}, "14.50", 0},
      {"AÑO_1.b#%-1"_w, {{"AÑO_1.b#%"_w, " 2 "}}, "1.00", 0},
  });
}

// A value may carry one leading < or >. The sign is taken off for the arithmetic and put before
// the result: <5 times 2 gives <10.00. With A = <5 and B = >1 the sum is 5+1 = 6 and the sign is
// B's, while an uncensored B leaves A's sign in place. In <<5 the second sign is left over and
// makes the number invalid, code 8.
TEST(Formula, CensoredValuesSetThePrefix) {
  RunCases(tfNumerica, {
      {"A*2", {{"A", "<5"}}, "<10.00", 0},
      {"A*2", {{"A", ">0.5"}}, ">1.00", 0},
      {"A+B", {{"A", "<5"}, {"B", ">1"}}, ">6.00", 0},  // the last censored variable wins
      {"A+B", {{"A", "<5"}, {"B", "1"}}, "<6.00", 0},
      {"A", {{"A", "<<5"}}, "", 8},
  });
}

// Similar faults have separate codes. Arithmetic overflow and division by zero give 5, but a bad
// argument inside a function gives 6. An unclosed quote gives 11, while a complete text where a
// number belongs gives 14. @SIN is an unknown function, 9, yet @TRUE is a known word out of place,
// 1. A rounding suffix must be a whole number from -6 to +6, so 7, x, 2.5 and nothing at all give
// 10. A tab is refused, unlike the line break accepted among the numeric results.
TEST(Formula, NumericErrors) {
  RunCases(tfNumerica, {
      {"", {}, "", 16},
      {"2*", {}, "", 16},
      {"1/0", {}, "", 5},
      {"0/0", {}, "", 5},
      {"10^400", {}, "", 5},
      {"(-8)^0.5", {}, "", 5},
      {"100000000000000000*10", {}, "", 5},  // 19 integer digits
      {"-:-2", {}, "", 5},  // the no-value marker rounded to hundreds overflows
      {"@LN(0)", {}, "", 6},
      {"@LOG(-1)", {}, "", 6},
      {"@EXP(1000)", {}, "", 6},
      {"@EXP 1", {}, "", 2},
      {"@SIN(1)", {}, "", 9},
      {"@", {}, "", 9},
      {"(1+2", {}, "", 3},
      {"@EXP(1", {}, "", 3},
      {"A", {}, "", 7},
      {"A", {{"A", "abc"}}, "", 8},
      {"A", {{"A", ""}}, "", 8},
      {"1:7", {}, "", 10},
      {"1:x", {}, "", 10},
      {"1:", {}, "", 10},
      {"1:2.5", {}, "", 10},
      {"\"abc", {}, "", 11},
      {"\"abc\"", {}, "", 14},
      {"1\t+2", {}, "", 1},
      {"1.+2", {}, "", 1},
      {"1 2", {}, "", 1},
      {"@TRUE", {}, "", 1},
      {"[1]", {}, "", 1},
      {"1;", {}, "", 1},
  });
}

// A chain is one or more `? condition : value` pairs and a closing `: default`, which is required.
// With A = 4 the test A>5 fails and A>2 holds, giving 2; with A = 1 both fail and the default 3 is
// taken. One more `:0` after the default is the rounding suffix of the whole chain. The sign of a
// censored variable used only in a condition still reaches the result, so the constant 1 prints as
// >1.00. A chain cannot stand inside parentheses.
TEST(Formula, Chains) {
  RunCases(tfNumerica, {
      {"? A>5 : 1 ? A>2 : 2 : 3", {{"A", "4"}}, "2.00", 0},
      {"? A>5 : 1 ? A>2 : 2 : 3", {{"A", "9"}}, "1.00", 0},
      {"? A>5 : 1 ? A>2 : 2 : 3", {{"A", "1"}}, "3.00", 0},
      {"? A>5 : 1 ? A>2 : 2 : 3 :0", {{"A", "1"}}, "3", 0},
      {"? A>5 : - : 3", {{"A", "9"}}, "-", 0},
      {"? SEXO=\"h\" & A>1 : A*2 : A", {{"SEXO", "H"}, {"A", "3"}}, "6.00", 0},
      // Variables of the conditions are read as plain numbers and still set the prefix.
      {"? A>5 : 1 : 2", {{"A", ">9"}}, ">1.00", 0},
      {"? A>5 : 1", {{"A", "9"}}, "", 1},
      {"? A>5 1 : 2", {{"A", "9"}}, "", 1},
      {"? A>5 :", {{"A", "9"}}, "", 16},
      {"? A>5 : 1 :", {{"A", "9"}}, "", 16},
      {"(? A>5 : 1 : 2)", {{"A", "9"}}, "", 1},
  });
}

TEST(Formula, ChainSkipsTheValuesAfterTheFirstTrueCondition) {
  // C is 0 so that computing B/C would fail with code 5; ending without an error proves it was
  // skipped. The result comes from D, since 9>5 already holds.
  Fixture x(Vars{{"A", "9"}, {"B", "1"}, {"C", "0"}, {"D", "5"}});
  x.Calcula("? A>5 : D ? A>2 : B/C : C");
  EXPECT_EQ(x.f.Error, 0) << x.f.getMensaje();
  EXPECT_EQ(x.f.Resultado, "5.00");
  // Both conditions are evaluated; B/C and the default are only parsed.
  EXPECT_EQ(x.reads, (std::vector<std::string>{"A", "D", "A"}));

  // Before a true condition the values are evaluated.
  Fixture y(Vars{{"A", "1"}, {"B", "1"}, {"C", "0"}});
  // With A = 1 the condition is false, so no value has been chosen yet and 1/0 is computed. Its
  // error ends the run although the default 2 would have been the result.
  y.Calcula("? A>5 : B/C : 2");
  EXPECT_EQ(y.f.Error, 5);
}

// A censored value is compared as a range, and the answer must hold for all of it. For A<5, the
// value <3 gives SI and >5 gives NO, but <8 could be 4 or 7 and fails with code 15. After = a list
// matches if one of its texts does; after <> it holds only if none does. Text is compared without
// regard to case, accents on vowels or repeated blanks, while Ñ stays a letter of its own.
TEST(Formula, LogicalResults) {
  RunCases(tfLogica, {
      {"A<5", {{"A", "4"}}, "SI", 0},
      {"A<5", {{"A", "5"}}, "NO", 0},
      {"A<=5", {{"A", "5"}}, "SI", 0},
      {"A>=2*3", {{"A", "6"}}, "SI", 0},
      {"A>B+1", {{"A", "6"}, {"B", "4.5"}}, "SI", 0},
      {"A<5", {{"A", "<3"}}, "SI", 0},
      {"A<5", {{"A", "<5"}}, "SI", 0},
      {"A<5", {{"A", " <8 "}}, "", 15},
      {"A<5", {{"A", ">5"}}, "NO", 0},
      {"A<5", {{"A", ">3"}}, "", 15},
      {"A>5", {{"A", ">5"}}, "SI", 0},
      {"A>5", {{"A", ">3"}}, "", 15},
      {"A>5", {{"A", "<5"}}, "NO", 0},
      {"A>=5", {{"A", "<7"}}, "", 15},
      {"SEXO=\"h\",\"m\"", {{"SEXO", "H"}}, "SI", 0},
      {"SEXO=\"h\",\"m\"", {{"SEXO", "X"}}, "NO", 0},
      {"SEXO<>\"h\",\"m\"", {{"SEXO", "m"}}, "NO", 0},
      {"SEXO<>\"h\"", {{"SEXO", "M"}}, "SI", 0},
      {"N=\"JOSE MARIA\"", {{"N", "  José \r\n  María  "_w}}, "SI", 0},
      {"N=\"PEÑA\""_w, {{"N", "peña"_w}}, "SI", 0},
      {"N=\"Ÿ\""_w, {{"N", "ý"_w}}, "SI", 0},
      {"@TRUE & @FALSE", {}, "NO", 0},
      {"@true | @FALSE", {}, "SI", 0},
      {"A>1 & (B=\"x\" | @FALSE)", {{"A", "2"}, {"B", "X"}}, "SI", 0},
      {"(A>1 | A<0) & @TRUE\r\n", {{"A", "-1"}}, "SI", 0},
  });
}

// A comparison has to start with a variable, so 5<A and @EXP(1) give 13, and a variable with no
// operator after it gives 4. The operator decides what may follow: = wants quoted text, 12
// otherwise, and < wants a number, 14 otherwise. A value holding only the sign < has no number in
// it and gives 8.
TEST(Formula, LogicalErrors) {
  RunCases(tfLogica, {
      {"", {}, "", 16},
      {"A=\"x\" &", {{"A", "x"}}, "", 16},
      {"5<A", {{"A", "1"}}, "", 13},
      {"@EXP(1)", {}, "", 13},
      {"A", {{"A", "1"}}, "", 4},
      {"A 5", {{"A", "1"}}, "", 4},
      {"A=5", {{"A", "1"}}, "", 12},
      {"A=\"x\",5", {{"A", "x"}}, "", 12},
      {"(A=\"x\"", {{"A", "x"}}, "", 3},
      {"A=\"x\" B", {{"A", "x"}}, "", 1},
      {"A<\"x\"", {{"A", "1"}}, "", 14},
      {"A<5", {{"A", "abc"}}, "", 8},
      {"A<5", {{"A", "<"}}, "", 8},
      {"A<5", {}, "", 7},
      {"A<5\t", {{"A", "1"}}, "", 1},
      // Every operand is evaluated: the open comparison fails the formula.
      {"@TRUE | A<5", {{"A", "<8"}}, "", 15},
      {"@FALSE & A<5", {{"A", "<8"}}, "", 15},
  });
}

TEST(Formula, MessagesOfEveryCode) {
  struct Message {
    int code;
    std::string text;
  } messages[] = {
      {0, ""},
      {1, "Símbolo inesperado"_w},
      {2, "Espera paréntesis"_w},
      {3, "Falta paréntesis"_w},
      {4, "Espera operador lógico"_w},
      {5, "Desbordamiento en operación"_w},
      {6, "Desbordamiento en función"_w},
      {8, "Número incorrecto"_w},  // 7 names its variable: below
      {9, "Espera función"_w},
      {10, "Espera entero de -6 a +6"},
      {11, "Espera comillas"},
      {12, "Espera texto"},
      {13, "Espera variable"},
      {14, "Espera número"_w},
      {15, "Comparación indeterminada"_w},
      {16, "Final inesperado"},
  };
  TFormula f;
  for (const auto& m : messages) {
    // getMensaje works from the current Error alone, so setting the field is enough and no formula
    // has to run.
    f.Error = m.code;
    EXPECT_EQ(f.getMensaje(), m.text) << m.code;
  }
  // A code outside the table falls back to a text with its number.
  f.Error = 17;
  EXPECT_EQ(f.getMensaje(), "Error 17");

  Fixture x;
  // Code 7 needs a real run because its message quotes the name of the variable, in the case the
  // formula used.
  x.Calcula("1+Glucosa");
  EXPECT_EQ(x.f.Error, 7);
  EXPECT_EQ(x.f.getMensaje(), "Variable \"Glucosa\" no definida");
  try {
    // HazError stores the code before it throws, so the 7 left by the run above is replaced by 3
    // and the exception carries the matching message.
    x.f.HazError(3);
    FAIL() << "HazError returned";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Falta paréntesis"_w);
    EXPECT_EQ(x.f.Error, 3);
  }
}

TEST(Formula, HandlerSeesContextAndAFailingHandlerIsAnError) {
  TFormula f;
  f.Contexto = "M2";
  f.OnVariable = [](TFormula& sender, const std::string& name, bool&) -> std::string {
    // A standard exception, not the library's Exception: calcula and Formatea have to catch both
    // kinds, or this one would leave the test.
    if (name == "MAL") throw std::runtime_error("sin conexion");
    // The handler receives the formula that is asking, so Contexto can choose the value: 3 under
    // M2, which makes X*2 equal 6.
    return sender.Contexto == "M2" ? "3" : "1";
  };
  f.Formula = "X*2";
  f.calcula();
  EXPECT_EQ(f.Resultado, "6.00");
  EXPECT_EQ(f.Valor, 6);

  // An exception in the handler ends the run as an undefined variable, never as a success.
  f.Formula = "X+MAL";
  f.calcula();
  EXPECT_EQ(f.Error, 7);
  EXPECT_EQ(f.getMensaje(), "Variable \"MAL\" no definida");
  EXPECT_EQ(f.Resultado, "");
  EXPECT_EQ(f.Valor, 0);

  f.Tipo = tfLogica;
  f.Formula = "MAL=\"x\"";
  f.Formatea();
  EXPECT_EQ(f.Error, 7);
  EXPECT_EQ(f.Resultado, "");

  // Without a handler no variable exists.
  TFormula sin;
  sin.Formula = "A";
  sin.calcula();
  EXPECT_EQ(sin.Error, 7);
}

TEST(Formula, ValueIsWhatIsShown) {
  Fixture x;
  x.Calcula("10/3");
  EXPECT_EQ(x.f.Resultado, "3.33");
  // Valor is rounded together with the text, so it is 3.33 and not 3.3333...; code that goes on
  // computing with it works on the figure the user sees.
  EXPECT_DOUBLE_EQ(x.f.Valor, 3.33);
  x.Calcula("-:0");
  // The no-value marker is a huge number in Valor, not 0. Callers must tell it apart before using
  // Valor as a measurement.
  EXPECT_GT(x.f.Valor, 8.5e307);
  // A failed run clears the previous result.
  x.Calcula("1/0");
  EXPECT_EQ(x.f.Valor, 0);
  EXPECT_EQ(x.f.Resultado, "");
}

TEST(Formula, CheckListsVariablesWithoutReadingThem) {
  Fixture x(Vars{{"A", "1"}});
  x.f.Formula = "A+B*C";
  // check parses the formula and collects its variables but calls no handler and computes nothing,
  // so the result stays empty and Valor 0 even though B and C are missing from the map.
  x.f.check();
  EXPECT_EQ(x.f.Error, 0);
  EXPECT_TRUE(x.reads.empty());
  EXPECT_EQ(x.f.Variables.Join(","), "A,B,C");
  EXPECT_EQ(x.f.Resultado, "");
  EXPECT_EQ(x.f.Valor, 0);

  // Sorted ignoring case, duplicates dropped; 1/0 is not computed.
  x.f.Formula = "? zeta>1 : b/0 + A ? B<2 : a : Año"_w;
  x.f.check();
  EXPECT_EQ(x.f.Error, 0) << x.f.getMensaje();
  // The first spelling met is the one kept: b comes before B and A before a, so the later two are
  // dropped.
  EXPECT_EQ(x.f.Variables.Join(","), "A,Año,b,zeta"_w);

  x.f.Tipo = tfLogica;
  x.f.Formula = "SEXO=\"H\" & EDAD>18";
  x.f.check();
  EXPECT_EQ(x.f.Variables.Join(","), "EDAD,SEXO");
  EXPECT_FALSE(x.f.Logico);
  EXPECT_EQ(x.f.Resultado, "");

  x.f.Formula = "SEXO=";
  x.f.check();
  // After = the parser asks for a text before it looks at the end of the formula, hence 12 and not
  // 16.
  EXPECT_EQ(x.f.Error, 12);
  EXPECT_TRUE(x.reads.empty());
}

// In SQL form a list after = becomes IN, a list after <> becomes NOT ... IN, quotes inside a text
// are doubled and @TRUE and @FALSE become 1=1 and 1=2. Both forms drop blanks, put texts in upper
// case, wrap each & or | sequence in parentheses and keep numbers as written, so 0.50 stays 0.50.
// The inner parentheses around the AND show that & binds tighter than |. In a chain only the
// conditions are translated; ? and : remain.
TEST(Formula, FormateaWritesNativeAndSqlForms) {
  struct FCase {
    TTipoFormula tipo;
    TTipoFormato formato;
    std::string formula;
    std::string resultado;
  } cases[] = {
      {tfLogica, tfSQL, "SEXO=\"h\",\"m\" & EDAD>=18", "(X IN  ('H','M') AND Y>=18)"},
      {tfLogica, tfNativo, "SEXO=\"h\",\"m\" & EDAD>=18", "(X=\"H\",\"M\"&Y>=18)"},
      {tfLogica, tfSQL, "SEXO=\"o'neill\"", "X='O''NEILL'"},
      {tfLogica, tfSQL, "SEXO<>\"h\"", "X<>'H'"},
      {tfLogica, tfSQL, "SEXO<>\"h\",\"m\"", "NOT X IN  ('H','M')"},
      {tfLogica, tfNativo, "SEXO<>\"h\",\"m\"", "X<>\"H\",\"M\""},
      {tfLogica, tfSQL, "@TRUE|@FALSE", "(1=1 OR 1=2)"},
      {tfLogica, tfNativo, "@TRUE | @FALSE", "(@true|@false)"},
      {tfLogica, tfNativo, "(SEXO=\"h\")", "(X=\"H\")"},
      {tfLogica, tfSQL, "SEXO=\"peña\""_w, "X='PEÑA'"_w},
      {tfLogica, tfSQL, "SEXO=\"a\" | EDAD<1 & EDAD>0.50 | @TRUE",
       "(X='A' OR (Y<1 AND Y>0.50) OR 1=1)"},
      {tfLogica, tfSQL, "EDAD <= 2*(EDAD+1)-@Ln(3)/4^2", "Y<=2*(Y+1)-@Ln(3)/4^2"},
      {tfNumerica, tfNativo, "? EDAD>5 : EDAD*1.50 : -:0", "?Y>5:Y*1.50:-:0"},
      {tfNumerica, tfSQL, "? SEXO=\"h\" & @TRUE : +@Exp(EDAD) : @log(2) :+3",
       "?(X='H' AND 1=1):+@Exp(Y):@Log(2):+3"},
      {tfNumerica, tfNativo, "- EDAD :-1", "-Y:-1"},
  };
  for (const auto& c : cases) {
    TFormula f;
    f.Tipo = c.tipo;
    f.Formato = c.formato;
    // For Formatea the handler's answer is written in place of the variable's name, as a column
    // name would be, and is not read as a value.
    f.OnVariable = [](TFormula&, const std::string& name, bool& existe) -> std::string {
      if (name == "SEXO") return "X";
      if (name == "EDAD") return "Y";
      existe = false;
      return "";
    };
    f.Formula = c.formula;
    f.Formatea();
    EXPECT_EQ(f.Error, 0) << c.formula << ": " << f.getMensaje();
    EXPECT_EQ(f.Resultado, c.resultado) << c.formula;
  }

  TFormula f;
  f.Tipo = tfLogica;
  f.Formato = tfSQL;
  f.OnVariable = [](TFormula&, const std::string& name, bool& existe) {
    existe = name == "FECHA" || name == "DEMO1";
    return name;
  };
  f.Formula = "DEMO1=\"a\" & FECHA>20240101";
  f.Formatea();
  EXPECT_EQ(f.Resultado, "(DEMO1='A' AND FECHA>20240101)");
  EXPECT_EQ(f.Variables.Join(","), "DEMO1,FECHA");
  // The same object is used again on purpose: the failed run must clear the SQL text left by the
  // one before.
  f.Formula = "DEMO1=\"a\" & PID>1";
  f.Formatea();
  EXPECT_EQ(f.Error, 7);
  EXPECT_EQ(f.getMensaje(), "Variable \"PID\" no definida");
  EXPECT_EQ(f.Resultado, "");
}

TEST(Formula, HazExpresion) {
  // HazExpresion returns the value rounded as the suffix says, two decimals without one. It has no
  // error code to return, so a failure is thrown with the message of that code.
  EXPECT_DOUBLE_EQ(HazExpresion("2*(3+4)"), 14);
  EXPECT_DOUBLE_EQ(HazExpresion("10/3"), 3.33);
  EXPECT_DOUBLE_EQ(HazExpresion("1/8:3"), 0.125);
  try {
    HazExpresion("2*");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Final inesperado");
  }
  // There is no way to supply variables here, so a name in the expression is an error.
  EXPECT_THROW(HazExpresion("A+1"), Exception);
}

TEST(Formula, Selector) {
  EXPECT_EQ(Formula::selector("  José   María  "_w), "JOSE MARIA");
  EXPECT_EQ(Formula::selector("peña garçía"_w), "PEÑA GARÇIA"_w);
  EXPECT_EQ(Formula::selector("Ñandú Ðýÿ"_w), "ÑANDU DYY"_w);
  // The tab becomes a blank between the letters; the final control byte becomes one too and is
  // then trimmed.
  EXPECT_EQ(Formula::selector("a\tb\x01"), "A B");
  EXPECT_EQ(Formula::selector(""), "");
}

// The parser goes one level deeper for each parenthesis, so without a limit such input would
// exhaust the stack and end the process. Beyond the limit the run stops with code 5, also when the
// closing parentheses are missing, because the limit is reached long before the end of the text.
// check needs the same guard, as it parses too.
TEST(Formula, DeepNestingIsRefusedNotOverflowed) {
  const std::size_t depth = 100000;
  struct DCase {
    TTipoFormula tipo;
    std::string formula;
  } cases[] = {
      {tfNumerica, std::string(depth, '(') + "1" + std::string(depth, ')')},
      {tfNumerica, std::string(depth, '(')},
      {tfLogica, std::string(depth, '(') + "@TRUE" + std::string(depth, ')')},
      {tfLogica, std::string(depth, '(')},
      {tfNumerica, "1+" + std::string(depth, '(')},
  };
  for (const auto& c : cases) {
    TFormula f;
    f.Tipo = c.tipo;
    f.Formula = c.formula;
    f.calcula();
    EXPECT_EQ(f.Error, 5);
    f.check();
    EXPECT_EQ(f.Error, 5);
  }
  std::string fn;
  // Function calls count as nesting just like bare parentheses.
  for (int i = 0; i < 20000; ++i) fn += "@EXP(";
  EXPECT_THROW(HazExpresion(fn), Exception);

  // Nesting a formula of the laboratory may need still works.
  EXPECT_DOUBLE_EQ(HazExpresion(std::string(150, '(') + "2" + std::string(150, ')')), 2);
}
