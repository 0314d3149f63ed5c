#include "platform/text/StringList.h"

#include <gtest/gtest.h>

#include "platform/text/Cp1252.h"

TEST(StringList, NameValueRules) {
  TStringList l;
  l.SetText("Accion=LISTA\r\nUSR=juan\nusr=otro\rSIN_IGUAL\r\n=vacio\r\n");
  EXPECT_EQ(l.Count(), 5u);
  EXPECT_EQ(l.Values("ACCION"), "LISTA");   // case-insensitive
  EXPECT_EQ(l.Values("USR"), "juan");       // first line wins
  EXPECT_EQ(l.Values("SIN_IGUAL"), "");     // a line without "=" has no name
  EXPECT_EQ(l.Values("falta"), "");
  EXPECT_EQ(l.Values(""), "vacio");

  l.SetValue("usr", "pedro");               // replaces the first line with that name
  EXPECT_EQ(l[1], "usr=pedro");
  EXPECT_EQ(l[2], "usr=otro");
  l.SetValue("USR", "");                    // empty value removes the first line
  EXPECT_EQ(l.Values("USR"), "otro");
  l.SetValue("NUEVO", "1");
  EXPECT_EQ(l[l.Count() - 1], "NUEVO=1");
  l.SetValue("NOEXISTE", "");
  EXPECT_EQ(l.IndexOfName("NOEXISTE"), -1);
}

TEST(StringList, FoldsWindows1252Letters) {
  TStringList l;
  l.Add("ÑANDÚ=ave"_w);
  EXPECT_EQ(l.Values("ñandú"_w), "ave");
  EXPECT_EQ(l.IndexOf("ñandú=AVE"_w), 0);
}

TEST(StringList, TextRoundTrip) {
  struct Case { const char* in; std::size_t count; const char* text; } cases[] = {
      {"", 0, ""},
      {"a", 1, "a\r\n"},
      {"a\r\n", 1, "a\r\n"},
      {"a\r\n\r\nb", 3, "a\r\n\r\nb\r\n"},
      {"a\n\rb", 3, "a\r\n\r\nb\r\n"},   // LF then CR: two breaks
  };
  for (const auto& c : cases) {
    TStringList l(c.in);
    EXPECT_EQ(l.Count(), c.count) << c.in;
    EXPECT_EQ(l.Text(), c.text) << c.in;
  }
}
