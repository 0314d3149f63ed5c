// Bounded integers of definition texts.
#include <gtest/gtest.h>

#include <string>

#include "foundation/Enteros.h"

namespace {

TEST(Enteros, Cases) {
  // A number beyond the limit is held at it and still counts as valid: 100001 with limite 100000
  // gives 100000 and true. Text that is no integer gives 0 and false. Blanks and line ends may
  // surround the number but not follow its sign.
  struct Caso { const char* texto; long long limite; long long valor; bool valido; } casos[] = {
      {"0", 100000, 0, true},           {"+5", 100000, 5, true},        {"-5", 100000, -5, true},
      {" 12 ", 100000, 12, true},       {"\t7\r\n", 100000, 7, true},   {"007", 100000, 7, true},
      {"100000", 100000, 100000, true}, {"100001", 100000, 100000, true}, {"-100001", 100000, -100000, true},
      {"999999999999999999999999", 1000000, 1000000, true},  // digits past any integer type: held, not wrapped
      {"-999999999999999999999999", 1000000, -1000000, true},
      {"", 100000, 0, false},           {" ", 100000, 0, false},        {"+", 100000, 0, false},
      {"-", 100000, 0, false},          {"- 5", 100000, 0, false},      {"+-5", 100000, 0, false},
      {"1a", 100000, 0, false},         {"1.5", 100000, 0, false},      {"0x10", 100000, 0, false},
      {"$10", 100000, 0, false},        {"1 2", 100000, 0, false},      {"\xB9", 100000, 0, false},  // ¹
  };
  for (const auto& c : casos) {
    // Starts as the opposite of the expected flag, so a call that leaves it unwritten fails.
    bool valido = !c.valido;
    EXPECT_EQ(enteros::LeeAcotado(c.texto, c.limite, &valido), c.valor) << c.texto;
    EXPECT_EQ(valido, c.valido) << c.texto;
    // The flag is optional; leaving it out must not change the value.
    EXPECT_EQ(enteros::LeeAcotado(c.texto, c.limite), c.valor) << c.texto;
  }
}

TEST(Enteros, EveryByteAlone) {
  // Covers the zero byte and those above 127, which are negative where char is signed.
  for (int b = 0; b < 256; ++b) {
    const bool digito = b >= '0' && b <= '9';
    bool valido = !digito;
    EXPECT_EQ(enteros::LeeAcotado(std::string(1, static_cast<char>(b)), 100, &valido), digito ? b - '0' : 0) << b;
    EXPECT_EQ(valido, digito) << b;
  }
}

}  // namespace
