/*
 * Fixes the exact results of shared helpers for fields, text clean-up, translation, codes and
 * identity numbers, SQL quoting, HTML and demographic columns. Tipos and Rutinas each have a
 * PoneComas, and they differ: the first doubles a quote, the second puts a blank in its place.
 * TextosSexo is a shared table that its test fills and then empties.
 */
#include "foundation/Tipos.h"

#include <gtest/gtest.h>

#include "platform/text/Cp1252.h"
#include "platform/base/SysUtils.h"

using namespace Tipos;

TEST(Campos, ExtraeCampoAndExtrae) {
  // Fields count from 1. Below 1, ExtraeCampo gives nothing while Rutinas::Extrae gives the first
  // field; past the last, both give the empty text.
  struct Case { const char* text; int n; const char* campo; const char* extrae; } cases[] = {
      {"a|b|c", 2, "b", "b"}, {"a||c", 2, "", ""},   {"a|b", 3, "", ""},
      {"a|b|c", 0, "", "a"},  {"a|b|c", -1, "", "a"}, {"a|b|c", 1, "a", "a"},
      {"a|b|c", 3, "c", "c"}, {"", 1, "", ""},        {"|x", 1, "", ""},
      {"a|", 2, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtraeCampo(c.text, c.n, '|'), c.campo) << c.text << " " << c.n;
    EXPECT_EQ(Rutinas::Extrae(c.text, c.n, '|'), c.extrae) << c.text << " " << c.n;
  }
  EXPECT_EQ(ExtraeCampo("1\\2\\3", 3, '\\'), "3");
  EXPECT_EQ(NCampos("a", '|'), 1);
  EXPECT_EQ(NCampos("a|", '|'), 2);
  EXPECT_EQ(NCampos("", '|'), 0);
  EXPECT_EQ(CountOfChar("a|b|c", '|'), 2);
  EXPECT_EQ(PrimoChar(""), '\0');
}

TEST(Textos, CambiaCadenaLimpiaAndTrim) {
  // The arguments are new text, source and old text. Four blanks become two, and a second pass
  // makes them one.
  EXPECT_EQ(CambiaCadena(" ", "a    b  c", "  "), "a b c");  // repeats until none is left
  EXPECT_EQ(CambiaCadena("x", "abc", ""), "abc");
  EXPECT_EQ(CambiaCadena("<#_", "[A] [B]", "["), "<#_A] <#_B]");  // contains the old text: one pass
  EXPECT_EQ(LimpiaTexto("  a\t\tb \r\n c  "), "a b c");
  // Lines that start or end with * are dropped, as are blank lines at both ends; the blank one
  // between uno and tres stays.
  EXPECT_EQ(LimpiaComenta("  \r\nuno  \r\n* nota\r\n\r\ndos*\r\ntres\r\n\r\n"), "uno\r\n\r\ntres");
  TStringList l("\r\n  \r\nA  \r\n\r\nB\r\n \r\n");
  TrimStrings(l);
  ASSERT_EQ(l.Count(), 3u);
  EXPECT_EQ(l[0], "A");
  EXPECT_EQ(l[1], "");
  EXPECT_EQ(HazDirectorio(" /tmp/x "), "/tmp/x/");
  EXPECT_EQ(HazDirectorio("/tmp/x/"), "/tmp/x/");
}

TEST(Textos, Traduce) {
  TStringList dic("A_B=Texto\r\nmes= month \r\nVACIO=\r\n");
  // In a list of name=value lines a name cannot hold "=", so the key is looked up as A_B.
  EXPECT_EQ(Traduccion(&dic, "A=B"), "Texto");
  EXPECT_EQ(Traduccion(&dic, " MES "), "month");
  EXPECT_EQ(Traduccion(&dic, " otro "), " otro ");  // not found: unchanged, untrimmed
  // An entry with an empty value counts as not found.
  EXPECT_EQ(Traduccion(&dic, "vacio"), "vacio");
  EXPECT_EQ(Traduccion(nullptr, "mes"), "mes");
}

TEST(Codigos, NumbersCodesAndIdentityDocuments) {
  EXPECT_DOUBLE_EQ(StrToFloatDef("1.5", 0), 1.5);
  EXPECT_DOUBLE_EQ(StrToFloatDef("1,5", -1), -1);
  EXPECT_DOUBLE_EQ(QuebradoToFloat("1/4"), 0.25);
  EXPECT_DOUBLE_EQ(QuebradoToFloat("2.5"), 2.5);
  EXPECT_THROW(QuebradoToFloat("1/0"), Exception);
  EXPECT_THROW(QuebradoToFloat("a/2"), EConvertError);

  EXPECT_TRUE(EsCodigo("GLU-1.%#/_+", 20));
  // In Cp1252 the Ñ is one byte, so AÑO measures 3 and just fits the limit.
  EXPECT_TRUE(EsCodigo("AÑO"_w, 3));
  EXPECT_FALSE(EsCodigo("AÑOS"_w, 3));
  EXPECT_FALSE(EsCodigo("glu", 10));
  EXPECT_FALSE(EsCodigo("", 10));
  EXPECT_FALSE(EsCodigo("A B", 10));
  EXPECT_TRUE(EsIdent("_X1.#%"));
  EXPECT_FALSE(EsIdent("1X"));
  EXPECT_FALSE(EsIdent("ABCDEFGHIJK"));

  // The letter comes from the number modulo 23: 12345678 leaves 14, which is Z. A leading X counts
  // as 0 and Y as 1, so Y1234567 is read as 11234567, leaves 10 and gives X.
  struct Nif { const char* num; char letra; } nifs[] = {
      {"12345678", 'Z'}, {"X1234567", 'L'}, {"0", '-'}, {"Y1234567", 'X'},
      {"", '-'},         {"1000000000", '-'}, {"abc", '-'},
  };
  for (const auto& n : nifs) EXPECT_EQ(LetraNIF(n.num), n.letra) << n.num;
  EXPECT_TRUE(EsDNI("12345678z"));
  EXPECT_FALSE(EsDNI("12345678A"));
  EXPECT_FALSE(EsDNI("Z"));
  EXPECT_FALSE(EsDNI(""));
}

TEST(Sql, PoneComasBothForms) {
  EXPECT_EQ(PoneComas("O'Neill"), "'O''Neill'");
  EXPECT_EQ(PoneComas(""), "''");
  EXPECT_EQ(PoneComas("''"), "''''''");
  EXPECT_EQ(Rutinas::PoneComas("O'Neill"), "'O Neill'");
  EXPECT_EQ(Rutinas::PoneComas(""), "''");
}

TEST(Html, TrataHTML) {
  // B, BR and SUB tags come through in capitals and without attributes; the other tags here are
  // escaped, and a line end becomes a BR tag.
  struct Case { const char* in; const char* out; } cases[] = {
      {"a<b>x</b>\r\nc", "a<B>x</B><BR>c"},
      {"1<2", "1&lt;2"},
      {"<br>", "<BR>"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"\"&\xA0", "&quot;&amp;&nbsp;"},
      {"\ta\tb", "a\tb"},          // a control character at the start is dropped
      {"a\t\tb", "a\tb"},          // the second of two is dropped
      {"<sub>2</SUB>", "<SUB>2</SUB>"},
      {"<b onmouseover=\"x()\">y", "<B>y"},  // attributes never pass
      {"<bx>", "&lt;bx&gt;"},
  };
  for (const auto& c : cases) EXPECT_EQ(TrataHTML(c.in), c.out) << c.in;
  // Here the tag is escaped too, the character A0 becomes a plain blank and the line end stays.
  EXPECT_EQ(TrataPRE("<a href=\"x\">&\xA0\r\n"), "&lt;a href=&quot;x&quot;&gt;&amp; \r\n");
}

TEST(Html, HazTD) {
  // Colour -1 leaves BGCOLOR out, widths of 0, -1 and 100 leave WIDTH out, and empty text becomes
  // a non-breaking blank.
  EXPECT_EQ(HazTD("", 10, 0xFF, true, '+'), "<TD WIDTH=\"10%\" BGCOLOR=\"#0000FF\">&nbsp;</TD>");
  EXPECT_EQ(HazTD("x", 0, -1, true, 'C'), "<TH ALIGN=\"CENTER\">x</TH>");
  EXPECT_EQ(HazTD("x", 100, -1, false, '-'), "<TD><SMALL>x</SMALL></TD>");
  EXPECT_EQ(HazTD("a<c", 50, 0x123456, false, 'd'),
            "<TD WIDTH=\"50%\" BGCOLOR=\"#123456\" ALIGN=\"RIGHT\">a&lt;c</TD>");
  EXPECT_EQ(HazTD("x", -1, -1, false, '='), "<TD><TT>x</TT></TD>");
}

TEST(Demograficos, ColumnsAndSex) {
  EXPECT_EQ(CampoDemo(0), "DEMO0");
  EXPECT_EQ(CampoDemo(19), "DEMO19");
  // Numbers 0 to 19 are DEMO columns and 20 to 29 are EXTRA ones, so 23 is EXTRA3.
  EXPECT_EQ(CampoDemo(23), "EXTRA3");
  EXPECT_EQ(CampoDemo(30), "");
  EXPECT_EQ(CampoDemo(-1), "");
  EXPECT_EQ(DemoCampo("DEMO7"), 7);
  EXPECT_EQ(DemoCampo("EXTRA3"), 23);
  EXPECT_EQ(DemoCampo("DEMOX"), -1);
  EXPECT_EQ(DemoCampo("demo1"), -1);
  EXPECT_EQ(DemoCampo("EXTRAX"), -1);
  EXPECT_EQ(StringDemos("A."), "A.DEMO0,A.DEMO1,A.DEMO2,A.DEMO3,A.DEMO4,A.DEMO5,A.DEMO6,A.DEMO7,"
                               "A.DEMO8,A.DEMO9,A.DEMO10,A.DEMO11,A.DEMO12,A.DEMO13,A.DEMO14,"
                               "A.DEMO15,A.DEMO16,A.DEMO17,A.DEMO18,A.DEMO19");
  EXPECT_EQ(StringExtras(""), "EXTRA0,EXTRA1,EXTRA2,EXTRA3,EXTRA4,EXTRA5,EXTRA6,EXTRA7,EXTRA8,EXTRA9");

  TextosSexo()[3] = "Otro";
  // The digit "3" reads entry 3, while character 161 reads entry 10, just past the ten digits.
  TextosSexo()[10] = "Primero alto";  // character 161
  EXPECT_EQ(SexoToStr("H"), "Hombre");
  EXPECT_EQ(SexoToStr("Mx"), "Mujer");
  EXPECT_EQ(SexoToStr("3"), "Otro");
  EXPECT_EQ(SexoToStr("\xA1"), "Primero alto");
  EXPECT_EQ(SexoToStr("X"), "");
  EXPECT_EQ(SexoToStr(""), "");
  TStringList dic("Hombre=Man\r\n");
  EXPECT_EQ(SexoToStrT(&dic, "H"), "Man");
  // The texts would otherwise stay set for later tests in the same process.
  TextosSexo().fill("");
}
