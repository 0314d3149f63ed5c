// The yes-flags over every byte value, alone and after "S" and "s".
#include <gtest/gtest.h>

#include <string>

#include "foundation/text/Banderas.h"

namespace {

// The count-and-char constructor keeps byte 0 as a string of length one; built from a C string it
// would come out empty.
std::string B(int b) { return std::string(1, static_cast<char>(b)); }

TEST(Banderas, EveryByteAlone) {
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(banderas::EmpiezaPorS(B(b)), b == 'S') << b;
    EXPECT_EQ(banderas::EmpiezaPorSIgnorandoCaso(B(b)), b == 'S' || b == 's') << b;
    EXPECT_EQ(banderas::EsS(B(b)), b == 'S') << b;
    EXPECT_EQ(banderas::EsSOSi(B(b)), b == 'S') << b;
  }
}

TEST(Banderas, EveryByteAfterAnS) {
  // I and the accented I (205 Í, 237 í) complete "SI"; nothing else does.
  auto i = [](int b) { return b == 'I' || b == 'i' || b == 0xCD || b == 0xED; };
  for (int b = 0; b < 256; ++b) {
    for (const char s : {'S', 's'}) {
      const std::string v = std::string(1, s) + static_cast<char>(b);
      EXPECT_EQ(banderas::EmpiezaPorS(v), s == 'S') << v;
      EXPECT_TRUE(banderas::EmpiezaPorSIgnorandoCaso(v)) << v;
      // EsS wants the whole value to be "S", so any second byte fails it, even byte 0, which still
      // makes the length two.
      EXPECT_FALSE(banderas::EsS(v)) << v;
      // The case of the S has no effect here: "S" or "s" followed by byte 237 passes, followed by
      // "N" fails.
      EXPECT_EQ(banderas::EsSOSi(v), i(b)) << v;
    }
  }
}

TEST(Banderas, Cases) {
  // Covers what the byte loops leave out: the empty value and three letters. "SIN" fails esSOSi
  // because only the whole value counts, and " S" and "S " show that blanks are not trimmed.
  struct Caso { const char* v; bool empieza, ignorando, esS, esSOSi; } casos[] = {
      {"", false, false, false, false},       {"S", true, true, true, true},     {"s", false, true, false, false},
      {"SI", true, true, false, true},        {"si", false, true, false, true},  {"S\xCD", true, true, false, true},
      {"s\xED", false, true, false, true},    {"SIN", true, true, false, false}, {" S", false, false, false, false},
      {"S ", true, true, false, false},       {"N", false, false, false, false}, {"NO", false, false, false, false},
      {"1", false, false, false, false},      {"Y", false, false, false, false},  {"YES", false, false, false, false},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(banderas::EmpiezaPorS(c.v), c.empieza) << c.v;
    EXPECT_EQ(banderas::EmpiezaPorSIgnorandoCaso(c.v), c.ignorando) << c.v;
    EXPECT_EQ(banderas::EsS(c.v), c.esS) << c.v;
    EXPECT_EQ(banderas::EsSOSi(c.v), c.esSOSi) << c.v;
  }
}

}  // namespace
