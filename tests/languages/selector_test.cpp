// The formula language's comparison form of a text over every byte value.
#include <gtest/gtest.h>

#include <string>

#include "languages/Formula.h"
#include "platform/text/Cp1252.h"

namespace {

// Folding written letter by letter; a byte not named stays itself.
unsigned char Pliega(unsigned char b) {
  if (b >= 'a' && b <= 'z') return static_cast<unsigned char>(b - 32);
  const struct { std::string letras; unsigned char base; } grupos[] = {
      {"ŸÝýÿ"_w, 'Y'}, {"ÀÁÂÃÄÅÆàáâãäåæ"_w, 'A'}, {"ÈÉÊËèéêë"_w, 'E'}, {"ÌÍÎÏìíîï"_w, 'I'}, {"Ðð"_w, 'D'},
      {"ÒÓÔÕÖòóôõö"_w, 'O'}, {"ÙÚÛÜùúûü"_w, 'U'}, {"ç"_w, 0xC7}, {"ñ"_w, 0xD1},
  };
  for (const auto& g : grupos)
    if (g.letras.find(static_cast<char>(b)) != std::string::npos) return g.base;
  return b;
}

TEST(Selector, EveryByteBetweenTwoLetters) {
  for (int b = 0; b < 256; ++b) {
    const std::string texto = std::string("a") + static_cast<char>(b) + "b";
    // Control bytes become blanks (one blank between the two letters);
    // a blank stays one.
    const std::string medio = b <= 32 ? " " : std::string(1, static_cast<char>(Pliega(static_cast<unsigned char>(b))));
    EXPECT_EQ(Formula::selector(texto), "A" + medio + "B") << "byte " << b;
  }
}

TEST(Selector, AccentsAndBlanksCompareEqual) {
  EXPECT_EQ(Formula::selector("  José   María "_w), "JOSE MARIA");
  EXPECT_EQ(Formula::selector("\xC0ngel"), "ANGEL");  // À
  EXPECT_EQ(Formula::selector("Ra\xF9l"), "RAUL");    // ù
  EXPECT_EQ(Formula::selector("PE\xD1" "A pe\xF1" "a"), "PE\xD1" "A PE\xD1" "A");
}

}  // namespace
