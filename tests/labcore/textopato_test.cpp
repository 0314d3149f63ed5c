// Printable reference values: TextoPato with its options and its first range, TextosRef.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "labcore/results/Referencias.h"
#include "platform/text/Cp1252.h"

using namespace Tipos;

namespace {

// Ends each line with CR LF, the last one included. An empty vector therefore gives an empty
// definition, which the "empty definition" row relies on.
std::string Definicion(const std::vector<std::string>& lineas) {
  std::string d;
  for (const auto& l : lineas) d += l + "\r\n";
  return d;
}

TStringList Opciones(const std::vector<std::string>& lineas) {
  TStringList o;
  for (const auto& l : lineas) o.Add(l);
  return o;
}

// One row of the table below. An empty edad means the age is unknown, and an empty opciones makes
// the loop pass a null list. primerRango is written low:high, with 0 for an open low limit and -
// for an open high one, and is empty when no line gives limits.
struct CasoTexto {
  const char* nombre;
  std::string sexo, edad;
  std::vector<std::string> lineas;
  std::vector<std::string> opciones;
  std::string texto, primerRango;
};

TEST(TextoPato, PrintsTheApplicableRangesWithEachOption) {
  // FACTOR multiplies the numeric limits and DECIMALES sets their decimals: 2.5 by 10 with one
  // decimal is 25.0, while x stays as it is. Without DECIMALES two are used, so 0.333 by 3 is
  // 0.999 and prints as 1.00. A factor of 1.00001 leaves the limits' own text alone, 5 and not
  // 5.0. The first range carries scaled limits but ignores the RANGO pattern.
  const CasoTexto casos[] = {
      {"both limits", "H", "40a", {R"(H\\\3.5\5.5\\N\)"}, {}, "(3.5 - 5.5)", "3.5:5.5"},
      {"only high", "H", "40a", {R"(H\\\\200\\N\)"}, {}, "(Inf. 200)", "0:200"},
      {"only low", "H", "40a", {R"(H\\\40\\\N\)"}, {}, "(Sup. 40)", "40:-"},
      {"texts only", "H", "40a", {R"(H\\\\\NEGATIVO\N\)"}, {}, "=NEGATIVO", ""},
      {"comment only", "H", "40a", {R"(H\\\\\\N\ Ver informe )"}, {}, "= Ver informe", ""},
      {"range and comment", "H", "40a", {R"(H\\\1\2\\N\Ayunas)"}, {}, "(1 - 2) Ayunas", "1:2"},
      {"empty line skipped", "H", "40a", {R"(H\\\\\\N\)", R"(H\\\1\2\\N\)"}, {}, "(1 - 2)", "1:2"},
      {"other sex and age skipped", "H", "40a",
       {R"(M\\\1\2\\N\)", R"(H\\18a\1\2\\N\)", R"(H\\\3\4\\N\)"}, {}, "(3 - 4)", "3:4"},
      {"first range kept", "H", "40a", {R"(H\\\\\NEG\N\)", R"(H\\\1\2\\N\)", R"(H\\\3\4\\N\)"}, {},
       "=NEG\r\n(1 - 2)\r\n(3 - 4)", "1:2"},
      {"P lines off", "H", "40a", {R"(H\\\1\2\\N\)", R"(H\\\5\9\\P\)"}, {}, "(1 - 2)", "1:2"},
      {"PONPATOS", "H", "40a", {R"(H\\\5\9\\P\Grave)", R"(H\\\1\2\\N\)"}, {"PONPATOS=si"},
       "(5 - 9) Grave*\r\n(1 - 2)", "5:9"},
      {"PONPATOS not S", "H", "40a", {R"(H\\\5\9\\P\)"}, {"PONPATOS=N"}, "", ""},
      {"other types never", "H", "40a", {R"(H\\\5\9\\R\)", R"(H\\\5\9\\I\x)"}, {"PONPATOS=S"}, "", ""},
      {"age bounds, unknown age", "H", "", {R"(H\18a\65a\1\2\\N\Adultos)"}, {},
       "(1 - 2) 18 años - 65 años Adultos"_w, "1:2"},
      {"only from", "H", "", {R"(H\18a\\1\2\\N\)"}, {}, "(1 - 2) > 18 años"_w, "1:2"},
      {"only to", "H", "", {R"(H\\1m\1\2\\N\)"}, {}, "(1 - 2) < 1 mes", "1:2"},
      {"PRIMOCOM", "H", "", {R"(H\18a\\1\2\\N\Adultos)"}, {"PRIMOCOM=S"},
       "(1 - 2) Adultos > 18 años"_w, "1:2"},
      {"PRIMOCOM, known age", "H", "30a", {R"(H\18a\\1\2\\N\Adultos)"}, {"PRIMOCOM=S"},
       "(1 - 2) Adultos", "1:2"},
      {"unknown sex", "X", "40a", {R"(H\\\13\17\\N\)", R"(M\\\12\16\\N\)", R"(X\\\1\2\\N\)"}, {},
       "(13 - 17) Hombre\r\n(12 - 16) Mujer\r\n(1 - 2)", "13:17"},
      {"known sex prints no sex", "M", "40a", {R"(M\\\12\16\\N\)"}, {}, "(12 - 16)", "12:16"},
      {"FACTOR", "H", "40a", {R"(H\\\2.5\x\\N\)"}, {"FACTOR=10", "DECIMALES=1"}, "(25.0 - x)", "25.0:x"},
      {"FACTOR default decimals", "H", "40a", {R"(H\\\\0.333\\N\)"}, {"FACTOR=3"}, "(Inf. 1.00)", "0:1.00"},
      {"FACTOR near 1", "H", "40a", {R"(H\\\2.5\5\\N\)"}, {"FACTOR=1.00001", "DECIMALES=1"},
       "(2.5 - 5)", "2.5:5"},
      {"bad FACTOR is 1", "H", "40a", {R"(H\\\2.5\5\\N\)"}, {"FACTOR=diez"}, "(2.5 - 5)", "2.5:5"},
      {"patterns", "H", "40a", {R"(H\\\1\2\\N\)", R"(H\\\\2\\N\)", R"(H\\\1\\\N\)"},
       {"RANGO= [%s a %s] ", "INFERIOR=< %s", "SUPERIOR=> %s"}, "[1 a 2]\r\n< 2\r\n> 1", "1:2"},
      {"bad patterns fall back", "H", "40a", {R"(H\\\1\2\\N\)", R"(H\\\\2\\N\)"},
       {"RANGO=%d-%d", "INFERIOR=%s %s %s"}, "(1 - 2)\r\n(Inf. 2)", "1:2"},
      {"empty pattern is the default", "H", "40a", {R"(H\\\1\2\\N\)"}, {"RANGO=  "}, "(1 - 2)", "1:2"},
      {"UDS", "H", "40a", {R"(H\\\1\2\\N\Ayunas)", R"(H\\\\\NEG\N\)", R"(H\\\\\\N\nota)"},
       {"UDS=mg/dL"}, "(1 - 2) mg/dL Ayunas\r\n=NEG mg/dL\r\n= nota", "1:2"},
      {"group", "H", "40a", {R"(#2#H\\\1\2\\N\)", R"(H\\\3\4\\N\)"}, {}, "(3 - 4)", "3:4"},
      {"empty definition", "H", "40a", {}, {}, "", ""},
      {"malformed lines", "H", "40a", {"N", "\\\\\\\\\\\\N", "#", "#2#"}, {}, "", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const TStringList op = Opciones(c.opciones);
    // Rows without options pass a null pointer, so they also check that null is accepted. The list
    // is a named local because it has to outlive this pointer.
    const TStringList* opciones = c.opciones.empty() ? nullptr : &op;
    // The first range is handed back beside the text; a value left in the
    // caller's text from before never survives.
    std::string primerRango = "stale";
    EXPECT_EQ(TextoPato(c.sexo, c.edad, Definicion(c.lineas), opciones, nullptr, 0, &primerRango), c.texto);
    EXPECT_EQ(primerRango, c.primerRango);
    // Leaving out the last three arguments must give the same text as a null dictionary, group 0
    // and a place for the first range.
    EXPECT_EQ(TextoPato(c.sexo, c.edad, Definicion(c.lineas), opciones), c.texto);
  }
}

// With sex and age both empty, the sex name and the age bound are printed and go through the
// dictionary too. The comment is trimmed before its lookup, so " AYUNAS " finds AYUNAS, and a
// comment with no entry, such as Otro, is printed unchanged.
TEST(TextoPato, TranslatesCommentsSexNamesAndAgeWords) {
  TStringList dic;
  dic.Add("AYUNAS=Fasting");
  dic.Add("Hombre=Male");
  dic.Add("años=years"_w);
  const std::string def = Definicion({R"(H\18a\\1\2\\N\ AYUNAS )", R"(H\\\3\4\\N\Otro)"});
  EXPECT_EQ(TextoPato("", "", def, nullptr, &dic), "(1 - 2) Male > 18 years Fasting\r\n(3 - 4) Male Otro");
}

// Group 2 has a tagged line, so only that line is printed. No line is tagged for group 3, and the
// untagged line is used instead.
TEST(TextoPato, GroupSelectsTaggedLines) {
  const std::string def = Definicion({R"(#2#H\\\1\2\\N\)", R"(H\\\3\4\\N\)"});
  EXPECT_EQ(TextoPato("H", "", def, nullptr, nullptr, 2), "(1 - 2)");
  EXPECT_EQ(TextoPato("H", "", def, nullptr, nullptr, 3), "(3 - 4)");
}

// TextosRef has its own layout, with spaces inside the brackets and "Inf" without a dot, so its
// expected texts can't be shared with TextoPato.
TEST(TextosRef, PrintsTheApplicableNormalLines) {
  const std::string def = Definicion({
      R"(H\\\3.5\5.5\\N\Adultos)",
      R"(H\\\40\\\N\)",
      R"(H\\\\200\\N\)",
      R"(H\\\\\NEGATIVO\N\Cualitativo)",
      R"(M\\\1\2\\N\)",        // other sex
      R"(H\\1a\1\2\\N\)",      // other age
      R"(H\\\7\8\\P\)",        // not normal
      R"(#1#H\\\5\6\\N\)",     // grouped lines are never printed here
  });
  EXPECT_EQ(TextosRef("H", "30a", def),
            "( 3.5 - 5.5 ) Adultos\r\n( Sup. 40 )\r\n( Inf 200 )\r\n( Sup.  ) Cualitativo");
  EXPECT_EQ(TextosRef("H", "30a", ""), "");
  // An unknown sex accepts the line for M, and unlike TextoPato no sex name is added. The
  // definition here has no closing CR LF, so a last line without one must be read as well.
  EXPECT_EQ(TextosRef("X", "", R"(M\\\1\2\\N\)"), "( 1 - 2 )");
}

}  // namespace
