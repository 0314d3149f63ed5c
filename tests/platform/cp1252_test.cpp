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

// Each UTF-8 length on both sides of its boundary.
TEST(Cp1252, AppendUtf8WritesEachLengthUpToItsBoundary) {
  const struct {
    unsigned cp;
    const char* utf8;
  } casos[] = {
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, "\xEF\xBF\xBD"},    // a lone surrogate
      {0x110000, "\xEF\xBF\xBD"},  // past the last code point
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.cp);
    std::string out = "a";
    cp1252::AppendUtf8(out, c.cp);
    EXPECT_EQ(out, std::string("a") + c.utf8);
  }
  // What the conversion back reads of them: the euro sign, and '?' for a
  // character Windows-1252 has not.
  std::string euro;
  cp1252::AppendUtf8(euro, 0x20AC);
  EXPECT_EQ(cp1252::Utf8To1252(euro), "\x80");
  std::string fuera;
  cp1252::AppendUtf8(fuera, 0x1F600);
  EXPECT_EQ(cp1252::Utf8To1252(fuera), "?");
}
