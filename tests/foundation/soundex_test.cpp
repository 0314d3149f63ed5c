/*
 * Checks the phonetic keys of names, the search patterns built from them and the normalised names.
 * sndx starts a word with its first sounding letter and turns later consonants into digits, while
 * later vowels and H add nothing. sndx2 wraps a key, cut to 18 characters, in % signs, and
 * selector is a shortened selector2.
 */
#include "foundation/text/Soundex.h"

#include <gtest/gtest.h>

#include "platform/text/Cp1252.h"

// In HERNANDEZ the H is dropped, E stays as the first letter, and R, N, N, D, Z give 8, 7, 7, 5,
// 3. Equal codes side by side merge, so the LL of VALLE gives one 6. A key of one letter gets no
// leading %: G gives J%.
TEST(Soundex, PhoneticKeysAndPatterns) {
  struct Case {
    std::string nombre, clave, patron;
  } cases[] = {
      {"GARCIA", "J83", "%J83%"},
      {"García"_w, "J83", "%J83%"},
      {"HERNANDEZ", "E87753", "%E87753%"},
      {"VALLE", "B6", "%B6%"},
      {"Balle", "B6", "%B6%"},
      {"PEÑA LOPEZ"_w, "P7L53", "%P7L53%"},
      {"peña lópez"_w, "P7L53", "%P7L53%"},
      {"Muñoz"_w, "M73", "%M73%"},
      {"Ñúñez"_w, "Ñ73"_w, "%Ñ73%"_w},
      {"Gómez-Ibáñez"_w, "J73I273", "%J73I273%"},
      {"Ávila"_w, "A26", "%A26%"},
      {"Wenceslao", "B7336", "%B7336%"},  // a vowel between two equal codes keeps both
      {"Yolanda", "Y675", "%Y675%"},
      {"Çelia"_w, "C6", "%C6%"},
      {"LLULL", "L66", "%L66%"},  // the first letter is itself, the next one its code
      {"Ahab", "A2", "%A2%"},   // H between vowels keeps nothing
      {"Ana", "A7", "%A7%"},
      {"Al", "A6", "%A6%"},
      {"Haro", "A8", "%A8%"},   // H never gives a code, even first
      {"Ojo", "O4", "%O4%"},
      {"Aa", "A", "A%"},
      {"Lala", "L6", "%L6%"},
      {"Alla", "A6", "%A6%"},
      {"Alhal", "A66", "%A66%"},  // H between two equal codes keeps both
      {"G", "J", "J%"},
      {"", "", ""},
      {"1234", "", ""},
      {"  --  ", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(soundex::sndx(c.nombre), c.clave) << c.nombre;
    EXPECT_EQ(soundex::sndx2(c.nombre), c.patron) << c.nombre;
  }
}

TEST(Soundex, KeysStopAtTwentyAndPatternsAtEighteen) {
  EXPECT_EQ(soundex::sndx("BCDFJLMRBCDFJLMRBCDFJLMR"), "B3514678235146782351");
  const std::string palabras = "A B C D E F G H I J K L M N O P Q R S T U V";
  EXPECT_EQ(soundex::sndx(palabras).size(), 20u);
  // G is written J, H gives nothing, and V falls off after the twentieth character.
  EXPECT_EQ(soundex::sndx(palabras), "ABCDEFJIJKLMNOPQRSTU");
  EXPECT_EQ(soundex::sndx2(palabras), "%ABCDEFJIJKLMNOPQRS%");
}

// Particles go only as whole words, so Santos stays though SAN is removed; accents go, but Ñ and Ç
// are kept.
TEST(Soundex, NormalisedNames) {
  struct Case {
    std::string nombre, selector;
  } cases[] = {
      {"María de la Peña-San Juan"_w, "MARIA PEÑA JUAN"_w},
      {"De la Cruz", "CRUZ"},
      {"SAN", ""},
      {"  san  ", ""},
      {"Santos", "SANTOS"},
      {"Juan de de los Santos", "JUAN SANTOS"},
      {"Ana del Río"_w, "ANA RIO"},
      {"Las Heras, Lola", "HERAS LOLA"},
      {"garçía ÿ ñoño 2º"_w, "GARÇIA Y ÑOÑO 2"_w},
      {"Ðavid Öller Ýñiguez"_w, "DAVID OLLER YÑIGUEZ"_w},
      {"O'Neill   Smith", "O NEILL SMITH"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(soundex::selector2(c.nombre), c.selector) << c.nombre;

  const std::string largo = "Maximiliano Bartolome de los Santos Inocentes y Garcia-Fernandez";
  EXPECT_EQ(soundex::selector2(largo), "MAXIMILIANO BARTOLOME SANTOS INOCENTES Y GARCIA FERNANDEZ");
  // The cut falls at 50 characters, in the middle of FERNANDEZ.
  EXPECT_EQ(soundex::selector(largo), "MAXIMILIANO BARTOLOME SANTOS INOCENTES Y GARCIA FE");
  EXPECT_EQ(soundex::selector("Ana del Río"_w), "ANA RIO");
}
