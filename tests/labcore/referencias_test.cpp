// Result flags and the line checks under them.
#include "labcore/results/Referencias.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/Cp1252.h"

using namespace Tipos;

namespace {

// Each line ends in CRLF, the last one too, and an empty list gives an empty definition.
std::string Definicion(const std::vector<std::string>& lineas) {
  std::string d;
  for (const auto& l : lineas) d += l + "\r\n";
  return d;
}

// Lines of the flag table, judged for the value 5 (or the text POS).
const std::string Ndentro = R"(X\\\0\10\\N\)";   // N
// The fields between backslashes are sex, age from, age to, low limit, high limit, accepted texts,
// line type and comment. Here the limits are 0 and 3, so the value 5 lies above them and the line
// says H.
const std::string Nalto = R"(X\\\0\3\\N\)";      // H
const std::string Nbajo = R"(X\\\6\9\\N\)";      // L
const std::string Pdentro = R"(X\\\4\6\\P\)";    // P
const std::string Pfuera = R"(X\\\7\9\\P\)";     // says N
// An R line holds alarm limits: a value beyond them gives > or <, and one inside adds nothing.
const std::string Ralto = R"(X\\\0\4\\R\)";      // >
const std::string Rbajo = R"(X\\\6\9\\R\)";      // <
const std::string Rdentro = R"(X\\\0\10\\R\)";   // nothing
const std::string Rtexto = R"(X\\\\\NEG\R\)";    // R for POS
// POS is not among the accepted texts NEG and DUD, so the line says P.
const std::string Ntexto = R"(X\\\\\NEG,DUD\N\)";  // P for POS
const std::string SoloMujer = R"(M\\\0\3\\N\)";  // does not apply to H

struct CasoPato {
  const char* nombre;
  std::string valor;
  std::vector<std::string> lineas;
  char flag;
};

// When a line says N and none says P, N wins whatever the others say. When N and P meet, a single
// direction decides (H, L, > or <), H with L gives I, and two opposite alarms leave P. Without N
// an alarm outranks the plain flag of the same direction, so H with > gives >, and opposite
// directions give I.
TEST(EsPato, FollowsEveryRowOfTheDecisionTable) {
  const CasoPato casos[] = {
      {"no value", "", {Ndentro}, '-'},
      {"dash", "-", {Nalto}, '-'},
      // some line said N
      {"N, no P", "5", {Ndentro}, 'N'},
      {"N wins over another N line's H", "5", {Ndentro, Nalto}, 'N'},
      {"P outside counts as N", "5", {Pfuera, Nalto}, 'N'},
      {"N+P, H", "5", {Ndentro, Pdentro, Nalto}, 'H'},
      {"N+P, L", "5", {Ndentro, Pdentro, Nbajo}, 'L'},
      {"N+P, >", "5", {Ndentro, Pdentro, Ralto}, '>'},
      {"N+P, <", "5", {Ndentro, Pdentro, Rbajo}, '<'},
      {"N+P, H and L", "5", {Ndentro, Pdentro, Nalto, Nbajo}, 'I'},
      {"N+P, H, L and >", "5", {Ndentro, Pdentro, Nalto, Nbajo, Ralto}, 'I'},
      {"N+P only", "5", {Ndentro, Pdentro}, 'P'},
      {"N+P, both alarms", "5", {Ndentro, Pdentro, Ralto, Rbajo}, 'P'},
      // no N, but alarms
      {"H and >", "5", {Nalto, Ralto}, '>'},
      {"L and <", "5", {Nbajo, Rbajo}, '<'},
      {"> and <", "5", {Ralto, Rbajo}, 'I'},
      {"> and L", "5", {Ralto, Nbajo}, 'I'},
      {"< and H", "5", {Rbajo, Nalto}, 'I'},
      {"alarm text", "POS", {Rtexto}, 'R'},
      {"alarm text, P too", "POS", {Rtexto, Pdentro}, 'R'},
      // neither
      {"no lines", "5", {}, 'N'},
      {"inside an alarm range", "5", {Rdentro}, 'N'},
      {"line of the other sex", "5", {SoloMujer}, 'N'},
      {"H", "5", {Nalto}, 'H'},
      {"L", "5", {Nbajo}, 'L'},
      {"H and L", "5", {Nalto, Nbajo}, 'I'},
      {"inside a P range", "5", {Pdentro}, 'P'},
      {"text not normal", "POS", {Ntexto}, 'P'},
      {"text normal", "dud", {Ntexto}, 'N'},
      // bad input judged without a fault
      {"line without fields", "5", {"N", "\\\\\\", "garbage"}, 'N'},
      {"limits not numbers", "5", {R"(X\\\a\b\\N\)"}, 'N'},
      {"unknown type", "5", {R"(X\\\0\3\\Q\)"}, 'N'},
      {"value not a number, no texts", "abc", {Nalto}, 'N'},
      {"fraction", "1/4", {R"(X\\\0.5\1\\N\)"}, 'L'},
      {"division by zero is a text", "1/0", {R"(X\\\0\1\1/0\N\)"}, 'N'},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The patient is of sex H and aged 40, so the line that starts with M never counts.
    EXPECT_EQ(EsPato("H", "40a", c.valor, Definicion(c.lineas)), c.flag);
  }
}

// A group found in the definition shuts out the untagged lines: for group 2 only the limits 0 to 3
// apply and 5 is H, although the untagged 0 to 10 would say N. Group 0 uses the untagged lines
// alone.
TEST(EsPato, GroupNumberSelectsTaggedLinesOrFallsBackToUntagged) {
  const std::string def = Definicion({"#2#" + Nalto, Ndentro, "#4#" + Nbajo});
  EXPECT_EQ(EsPato("H", "", "5", def, 2), 'H');
  EXPECT_EQ(EsPato("H", "", "5", def, 4), 'L');
  EXPECT_EQ(EsPato("H", "", "5", def, 0), 'N');
  EXPECT_EQ(EsPato("H", "", "5", def, 3), 'N');  // no line of group 3: untagged lines only
}

// A censored value is flagged once its bound reaches a limit on that side. ">20" reaches the alarm
// limit 20 and gives >, ">15" passes only the normal limit 10 and gives H, and "<20" proves
// nothing against either range, so it stays N.
TEST(EsPato, CensoredValuesAgainstAlarmLimits) {
  const std::string def = Definicion({R"(X\\\5\10\\N\)", R"(X\\\1\20\\R\)"});
  EXPECT_EQ(EsPato("H", "", ">20", def), '>');
  EXPECT_EQ(EsPato("H", "", "<1", def), '<');
  EXPECT_EQ(EsPato("H", "", ">15", def), 'H');
  EXPECT_EQ(EsPato("H", "", "<20", def), 'N');
}

struct CasoRango {
  std::string valor;
  std::string linea;
  // For ComprobaRango this is N, L, H, P for a text outside the list, or X when the line cannot
  // judge the value. For ComprobaRangoI it is S or N, where N means not accepted rather than
  // normal.
  char esperado;
};

// X keeps "cannot be judged" apart from "normal": it is given for a line without usable limits or
// texts, for a text against a numeric line, and for an empty value or a lone "<". A fraction is
// worked out first, so "3/4" is 0.75 and falls below the low limit 1. The comparison of texts
// ignores letter case and the spaces after commas.
TEST(ComprobaRango, ClassifiesNumbersCensoredValuesAndTexts) {
  const CasoRango casos[] = {
      {"7", R"(X\\\5\10\\N\)", 'N'},
      {"5", R"(X\\\5\10\\N\)", 'N'},      // limits are inclusive
      {"10", R"(X\\\5\10\\N\)", 'N'},
      {"4.9", R"(X\\\5\10\\N\)", 'L'},
      {"10.1", R"(X\\\5\10\\N\)", 'H'},
      {"<0.5", R"(X\\\0.5\1\\N\)", 'L'},  // censored at the low limit
      {">10", R"(X\\\5\10\\N\)", 'H'},    // censored at the high limit
      {"<20", R"(X\\\5\10\\N\)", 'N'},    // censored on the other side
      {">1", R"(X\\\5\10\\N\)", 'N'},
      {"<3", R"(X\\\5\10\\N\)", 'L'},
      {">12", R"(X\\\5\10\\N\)", 'H'},
      {"-3", R"(X\\\\10\\N\)", 'N'},      // no low limit
      {"3", R"(X\\\5\\\N\)", 'L'},        // no high limit
      {"3", R"(X\\\-1e31\1e31\\N\)", 'X'},  // limits beyond 5e29 are absent
      {"3", R"(X\\\\\\N\)", 'X'},
      {"3", R"(X\\\x\y\\N\)", 'X'},
      {"3/4", R"(X\\\1\2\\N\)", 'L'},
      {"Negativo", R"(X\\\\\NEGATIVO, DUDOSO\N\)", 'N'},
      {"dudoso", R"(X\\\\\NEGATIVO,DUDOSO\N\)", 'N'},
      {"POS", R"(X\\\\\NEGATIVO,DUDOSO\N\)", 'P'},
      {"NEG", R"(X\\\\\NEGATIVO\N\)", 'P'},  // whole items only
      {"abc", R"(X\\\1\2\\N\)", 'X'},        // text against a numeric line
      {"", R"(X\\\1\2\\N\)", 'X'},
      {"<", R"(X\\\1\2\\N\)", 'X'},
      {"débil"_w, "X\\\\\\\\\\DÉBIL\\N\\"_w, 'N'},  // Windows-1252 letters fold
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.valor + " / " + c.linea);
    EXPECT_EQ(ComprobaRango(c.valor, c.linea), c.esperado);
  }
}

// A censored value is refused even where its bound lies inside, as with "<5" in 0 to 10, because
// the true value is unknown. One missing limit leaves that side open, so 50 passes with a low
// limit of 10 alone, but a line with neither limits nor texts accepts nothing.
TEST(ComprobaRangoI, AcceptsValuesInsideTheLine) {
  const CasoRango casos[] = {
      {"5", R"(X\\\0\10\\I\)", 'S'},   {"0", R"(X\\\0\10\\I\)", 'S'},
      {"11", R"(X\\\0\10\\I\)", 'N'},  {"<5", R"(X\\\0\10\\I\)", 'N'},
      {">5", R"(X\\\0\10\\I\)", 'N'},  {"50", R"(X\\\10\\\I\)", 'S'},
      {"5", R"(X\\\\10\\I\)", 'S'},    {"5", R"(X\\\\\\I\)", 'N'},
      {"neg", R"(X\\\\\NEG,POS\I\)", 'S'}, {"DUD", R"(X\\\\\NEG,POS\I\)", 'N'},
      {"neg", R"(X\\\1\2\\I\)", 'N'},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.valor + " / " + c.linea);
    EXPECT_EQ(ComprobaRangoI(c.valor, c.linea), c.esperado);
  }
}

struct CasoSexoEdad {
  std::string sexo, edad, linea;
  bool aplica;
};

// Sex and age must both fit. A missing patient age passes the age test, but an age code that
// cannot be read, on either the patient or the line, makes the line not apply. The ages 18a to 65a
// take in 18 and leave out 65, so adjoining lines can share a bound without both applying.
TEST(ComprobaSexoEdad, MatchesSexCategoriesAndAgeBounds) {
  // This byte is negative where char is signed, so the case also covers categories beyond ASCII.
  const std::string especial = "\xA1";  // a further category (161)
  const CasoSexoEdad casos[] = {
      {"H", "", R"(H\\\1\2\\N\)", true},
      {"H", "", R"(M\\\1\2\\N\)", false},
      {"M", "", R"(M\\\1\2\\N\)", true},
      {"X", "", R"(H\\\1\2\\N\)", true},   // unknown sex matches H and M
      {"", "", R"(M\\\1\2\\N\)", true},
      {"Q", "", R"(M\\\1\2\\N\)", true},   // unrecorded code counts as X
      {"H", "", R"(X\\\1\2\\N\)", true},   // any-sex line
      {"H", "", R"(\\\1\2\\N\)", true},
      {"", "", R"(3\\\1\2\\N\)", false},   // categories only match their own
      {"3", "", R"(X\\\1\2\\N\)", false},
      {"3", "", R"(3\\\1\2\\N\)", true},
      {"3", "", R"(4\\\1\2\\N\)", false},
      {"3", "", R"(H\\\1\2\\N\)", false},
      {especial, "", especial + R"(\\\1\2\\N\)", true},
      {"X", "", especial + R"(\\\1\2\\N\)", false},
      {"H", "30a", R"(H\18a\65a\1\2\\N\)", true},
      {"H", "18a", R"(H\18a\65a\1\2\\N\)", true},   // from is inclusive
      {"H", "65a", R"(H\18a\65a\1\2\\N\)", false},  // to is exclusive
      {"H", "17a", R"(H\18a\65a\1\2\\N\)", false},
      {"H", "40", R"(H\18a\65a\1\2\\N\)", true},    // a bare number is years
      {"H", "10d", R"(H\\1a\1\2\\N\)", true},
      {"H", "2a", R"(H\\1a\1\2\\N\)", false},
      {"H", "150a", R"(H\65a\\1\2\\N\)", true},
      {"H", "250a", R"(H\65a\\1\2\\N\)", false},    // an empty to is 200a
      {"H", "", R"(H\18a\65a\1\2\\N\)", true},      // unknown age
      {"H", "30a", R"(H\ \ \1\2\\N\)", true},       // blank bounds
      {"H", "abc", R"(H\18a\65a\1\2\\N\)", false},  // bad age codes
      {"H", "30a", R"(H\18x\65a\1\2\\N\)", false},
      {"H", "-3a", R"(H\18a\65a\1\2\\N\)", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.sexo + " " + c.edad + " " + c.linea);
    EXPECT_EQ(ComprobaSexoEdad(c.sexo, c.edad, c.linea), c.aplica);
  }
}

// The result is the line without its tag when the tag matches the requested group exactly, and
// empty otherwise. The old content of r must be overwritten in both cases.
TEST(RevisaGrupo, KeepsTheSelectedGroupOrTheUngroupedLines) {
  std::string r = "old";
  RevisaGrupo(R"(#2#H\\\1\2\\N\)", "#2#", r);
  EXPECT_EQ(r, R"(H\\\1\2\\N\)");
  RevisaGrupo(R"(H\\\1\2\\N\)", "#2#", r);
  EXPECT_EQ(r, "");
  // "#12#" contains a 2 but is another group; the # on both sides keeps the two apart.
  RevisaGrupo(R"(#12#H\\\1\2\\N\)", "#2#", r);
  EXPECT_EQ(r, "");
  RevisaGrupo(R"(#2#H\\\1\2\\N\)", "", r);
  EXPECT_EQ(r, "");
  RevisaGrupo(R"(H\\\1\2\\N\)", "", r);
  EXPECT_EQ(r, R"(H\\\1\2\\N\)");

  EXPECT_EQ(EtiquetaGrupo("#3#H\\", 3), "#3#");
  // A group that the definition does not have gives an empty tag, which RevisaGrupo takes as a
  // request for the untagged lines.
  EXPECT_EQ(EtiquetaGrupo("#3#H\\", 2), "");
  EXPECT_EQ(EtiquetaGrupo("#3#H\\", 0), "");
  EXPECT_EQ(EtiquetaGrupo("#3#H\\", -3), "");
}

struct CasoInterpreta {
  const char* nombre;
  std::string valor;
  std::vector<std::string> lineas;
  std::string interpreta, comenta;
};

TEST(Interpreta, PlacesTheValueIntoTheSingleAcceptingLine) {
  const CasoInterpreta casos[] = {
      {"one I line", "5", {R"(X\\\0\10\\I\Normal: %s)"}, "Normal: 5", ""},
      {"one Y line", "5", {R"(X\\\0\10\\Y\Revisar %s)"}, "5", "Revisar 5"},
      {"both", "5", {R"(X\\\0\10\\I\<%s>)", R"(X\\\0\10\\Y\c %s)"}, "<5>", "c 5"},
      {"two I lines", "5", {R"(X\\\0\10\\I\a %s)", R"(X\\\4\6\\I\b %s)"}, "5", ""},
      {"one accepts", "5", {R"(X\\\0\10\\I\a %s)", R"(X\\\6\9\\I\b %s)"}, "a 5", ""},
      {"empty comment is no hit", "5", {R"(X\\\0\10\\I\ )", R"(X\\\4\6\\I\b %s)"}, "b 5", ""},
      {"text value", "neg", {R"(X\\\\\NEG,POS\I\Resultado: %s)"}, "Resultado: neg", ""},
      {"censored never accepted", "<5", {R"(X\\\0\10\\I\a %s)"}, "<5", ""},
      {"other sex", "5", {R"(M\\\0\10\\I\a %s)"}, "5", ""},
      {"pattern without %s", "5", {R"(X\\\0\10\\I\Normal)"}, "Normal", ""},
      {"bad pattern", "5", {R"(X\\\0\10\\I\%d)", R"(X\\\0\10\\Y\%d %q)"}, "5", ""},
      {"no value", "", {R"(X\\\0\10\\I\a %s)"}, "", ""},
      {"dash", "-", {R"(X\\\0\10\\I\a %s)"}, "", ""},
      {"N lines ignored", "5", {R"(X\\\0\10\\N\a %s)"}, "5", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string def = Definicion(c.lineas);
    // Both functions get the same definition, so a line of one type must not disturb the result of
    // the other.
    EXPECT_EQ(Interpreta("H", "40a", c.valor, def), c.interpreta);
    EXPECT_EQ(InterpretaComenta("H", "40a", c.valor, def), c.comenta);
  }
}

// The pattern is looked up in the dictionary before the value is put in: BAJO becomes "Valor %s
// bajo" and then "Valor 2 bajo". Without a dictionary BAJO stays as it is and, having no %s, drops
// the value.
TEST(Interpreta, TranslatesThePatternAndHonoursGroups) {
  TStringList dic;
  dic.Add("BAJO=Valor %s bajo");
  const std::string def = Definicion({R"(#1#X\\\0\3\\I\BAJO)", R"(X\\\0\10\\I\ok %s)"});
  EXPECT_EQ(Interpreta("H", "", "2", def, &dic, 1), "Valor 2 bajo");
  EXPECT_EQ(Interpreta("H", "", "2", def, nullptr, 1), "BAJO");
  // With group 0 the tagged line is skipped although 2 lies within its limits 0 to 3, so the
  // untagged line is the single one that accepts.
  EXPECT_EQ(Interpreta("H", "", "2", def, &dic, 0), "ok 2");
}

}  // namespace
