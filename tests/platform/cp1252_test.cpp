#include "platform/text/Cp1252.h"

#include <gtest/gtest.h>

#include "platform/base/SysUtils.h"

TEST(Cp1252, LiteralsBecomeWindows1252Bytes) {
  const std::string s = "ñÑ€º•"_w;
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(static_cast<unsigned char>(s[0]), 0xF1);
  EXPECT_EQ(static_cast<unsigned char>(s[1]), 0xD1);
  EXPECT_EQ(static_cast<unsigned char>(s[2]), 0x80);
  EXPECT_EQ(static_cast<unsigned char>(s[3]), 186);
  EXPECT_EQ(static_cast<unsigned char>(s[4]), 149);
}

TEST(Cp1252, Utf8RoundTripAndCase) {
  const std::string s = "Acceso no válido: ¡Ñandú! €"_w;
  EXPECT_EQ(cp1252::Utf8To1252(cp1252::ToUtf8(s)), s);
  EXPECT_EQ(cp1252::ToUtf8("\x81"), "?");  // an undefined byte
  EXPECT_EQ(cp1252::Utf8To1252("\xE4\xB8\xAD"), "?");  // no Windows-1252 form
  EXPECT_EQ(AnsiUpperCase("ñandú œ ÿ"_w), "ÑANDÚ Œ Ÿ"_w);
  EXPECT_EQ(UpperCase("ñandú"_w), "ñANDú"_w);  // ASCII folding only
  EXPECT_TRUE(AnsiSameText("ÉPSILON"_w, "épsilon"_w));
}
