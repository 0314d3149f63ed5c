// Accent folding over every byte value, against a table written here letter
// by letter, and the name keys that fold through it.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "foundation/text/Acentos.h"
#include "foundation/text/Soundex.h"
#include "platform/text/Cp1252.h"

namespace {

// The folded byte of every byte value, from the letters themselves.
std::array<unsigned char, 256> Tabla() {
  std::array<unsigned char, 256> t{};
  for (int b = 0; b < 256; ++b) t[static_cast<std::size_t>(b)] = static_cast<unsigned char>(b);
  for (char c = 'a'; c <= 'z'; ++c) t[static_cast<unsigned char>(c)] = static_cast<unsigned char>(c - 'a' + 'A');
  const struct { std::string letras; unsigned char base; } grupos[] = {
      {"ŸÝýÿ"_w, 'Y'},          {"ÀÁÂÃÄÅÆàáâãäåæ"_w, 'A'}, {"ÈÉÊËèéêë"_w, 'E'}, {"ÌÍÎÏìíîï"_w, 'I'},
      {"Ðð"_w, 'D'},            {"ÒÓÔÕÖòóôõö"_w, 'O'},     {"ÙÚÛÜùúûü"_w, 'U'}, {"Çç"_w, 0xC7},
      {"Ññ"_w, 0xD1},
  };
  for (const auto& g : grupos)
    for (char c : g.letras) t[static_cast<unsigned char>(c)] = g.base;
  return t;
}

TEST(Acentos, EveryByteFoldsByTheTable) {
  const auto t = Tabla();
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(acentos::Pliega(static_cast<unsigned char>(b)), t[static_cast<std::size_t>(b)]) << "byte " << b;
}

TEST(Acentos, GraveAccentsFold) {
  // À (192) is the first of the A run, ù (249) the first of the lower-case U run.
  EXPECT_EQ(acentos::Pliega(0xC0), 'A');
  EXPECT_EQ(acentos::Pliega(0xF9), 'U');
  EXPECT_EQ(soundex::selector2("\xC0LVARO Z\xF9" "\xF1IGA"), "ALVARO ZU\xD1IGA");
  EXPECT_EQ(soundex::sndx("\xC0LVARO"), soundex::sndx("ALVARO"));
  EXPECT_EQ(soundex::sndx("Z\xF9" "\xF1IGA"), soundex::sndx("ZUNIGA"));
}

TEST(Acentos, NameKeysOfEveryByte) {
  const auto t = Tabla();
  for (int b = 0; b < 256; ++b) {
    const unsigned char f = t[static_cast<std::size_t>(b)];
    const std::string uno(1, static_cast<char>(b));
    // selector2 keeps digits, A to Z, Ç and Ñ; anything else is a blank.
    const bool guarda = (f >= '0' && f <= '9') || (f >= 'A' && f <= 'Z') || f == 0xC7 || f == 0xD1;
    EXPECT_EQ(soundex::selector2(uno), guarda ? std::string(1, static_cast<char>(f)) : "") << "byte " << b;
    // sndx: a letter at the start of a word is its own code, with G as J,
    // V and W as B and Ç as C; H and anything that is no letter give none.
    unsigned char k = f == 'G' ? 'J' : f == 'V' || f == 'W' ? 'B' : f == 0xC7 ? 'C' : f;
    const bool letra = ((k >= 'A' && k <= 'Z') || k == 0xD1) && k != 'H';
    EXPECT_EQ(soundex::sndx(uno), letra ? std::string(1, static_cast<char>(k)) : "") << "byte " << b;
  }
}

}  // namespace
