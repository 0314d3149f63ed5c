// Golden tests of the line byte code and line roles read from markup.
#include <gtest/gtest.h>

#include "platform/text/Cp1252.h"
#include "platform/base/SysUtils.h"
#include "tests/render/LayoutFixture.h"

namespace {

using fixtures::Maquetado;
using V = std::vector<std::string>;

// One golden row. Test names carry just the row's index, so nombre is printed on a mismatch to
// tell which row failed; lineas must match in number, order and bytes.
struct Caso {
  const char* nombre;
  std::string markup;
  V lineas;  // Contenido of every line, code bytes shown as <n>
};

class Contenido : public ::testing::TestWithParam<Caso> {};

TEST_P(Contenido, Golden) {
  const Caso& c = GetParam();
  Maquetado m(c.markup);
  EXPECT_EQ(m.Textos(), c.lineas) << c.nombre;
}

// How to read the expected lines: each starts with a blank, and a code is written where the look
// changes. Colours are hex in blue, green, red order, so "#FF0000" appears as 0000FF. Bold opens
// with <3><21> and closes with <3><31>; a closing FONT writes the earlier values back, as in
// 000000 for the text colour or FFFFFF for the background.
INSTANTIATE_TEST_SUITE_P(
    Markup, Contenido,
    ::testing::Values(
        Caso{"bold word then plain word", "<B>uno</B> dos", {" <3><21>uno<3><31> dos"}},
        Caso{"red font keeps red through a nested B",
             "<FONT COLOR=\"#FF0000\">r<B>b</B>r</FONT>n",
             {" <1><1>0000FF;r<3><21>b<3><31>r<1><1>000000;n"}},
        Caso{"font face, size, fixed pitch and background",
             "<FONT FACE=\"Times New Roman\" SIZE=\"+1\" BGCOLOR=\"#00FF00\">t</FONT><TT>m</TT>",
             {" <2><2>3;<2><1><3><1><2>00FF00;t<2><2>1;<2><1><2><1><2>FFFFFF;m"}},
        Caso{"FONT SIZE out of range changes nothing", "<FONT SIZE=8>a</FONT>", {" a"}},
        Caso{"heading clears other styles", "<I><H1>T</H1></I>",
             {" <2><1><6><3><21>T"}},
        Caso{"italic, underline, sub and super", "<I>i<U>u</U></I>x<SUB>2</SUB><SUP>3</SUP>",
             {" <3><22>i<3><23>u<3><32><3><33>x<3><24>2<3><25><3><34>3"}},
        Caso{"entities", "&eacute;&Eacute;&EACUTE;&#300;&amp;&&x &lt;&#65;&nbsp;",
             {" \xE9\xC9# &&x <A\xA0"}},
        Caso{"entity cut by the end of the document", "ab&eacu", {" ab#"}},
        Caso{"fields", "{np} {PT} {x=1}{x:3} {otro} {sin",
             {" <10><1> <10><2> <10><10>x=1<10><10><9>x<10> {otro} {sin"}},
        Caso{"two less-than signs and a swallowed tag", "a <<b <c d> e", {" a <b e"}},
        Caso{"unknown tags, closing without opening, comments",
             "<HTML><BODY><XP>a</XP></I><!-- comentario > b<X0 K=1>c</BODY>", {" a bc"}},
        Caso{"link to an anchor", "<A HREF=\"#res\">ver</A> <A NAME=\"res\">aqui</A>",
             {" <4>3;<3><23><1><1>FF0000;ver<3><33><1><1>000000;<5> <6>3;aqui"}},
        Caso{"nested numbered lists", "<OL><LI>a<OL><LI>b<LI>c</OL><LI>d</OL>",
             {" <7>1. a", " <7>1. b", " <7>2. c", " <7>2. d"}},
        Caso{"bullets and VALUE", "<UL><LI>x</UL><OL><LI VALUE=7>s<LI>t</OL>",
             {" <7>\x95 x", " <8>7. s", " <7>8. t"}},
        Caso{"case modes; P always ends a line, even an empty one",
             "<P UPPERCASE>ab</P><P CAPITALIZE>hola MUNDO</P>", {" ", " AB", " Hola Mundo"}},
        Caso{"preformatted text keeps blanks and line ends",
             "<PRE>a  b\rc</PRE>", {" <2><2>1;<3><26>a  b", " <2><2>1;<3><26>c"}},
        Caso{"title and head are not laid out",
             "<TITLE>Informe</TITLE><HEAD>x<SCRIPT>y</SCRIPT></HEAD>z", {" z"}}));

// Exact, case-sensitive search that returns the first match, or -1 when there is none. Anchor and
// picture names are stored in upper case, so callers must ask for "#X" even though the markup says
// "#x".
int Indice(const TVelorHTML& h, const std::string& n) {
  for (size_t i = 0; i < h.Nombres.size(); ++i)
    if (h.Nombres[i] == n) return static_cast<int>(i);
  return -1;
}

TEST(Lectura, NamesTableAndTitle) {
  // The order matters: three font entries come first, so the link target gets index 3 and the
  // picture index 4. The anchor adds no entry of its own, otherwise the picture would move to 5.
  Maquetado m("<TITLE>Informe</TITLE><FONT FACE=\"Arial\">a</FONT><A HREF=\"#x\">l</A>"
              "<A NAME=\"x\">n</A><IMG SRC=\"logo.gif\" WIDTH=10 HEIGHT=10>");
  EXPECT_EQ(m.html.Titulo, "Informe");
  ASSERT_GE(m.html.Nombres.size(), 4u);
  EXPECT_EQ(m.html.Nombres[0], "Arial");
  EXPECT_EQ(m.html.Nombres[1], "Courier New");
  EXPECT_EQ(m.html.Nombres[2], "Arial");
  EXPECT_EQ(Indice(m.html, "#X"), 3);  // HREF "#x" and NAME "x" share one entry
  EXPECT_EQ(Indice(m.html, "LOGO.GIF"), 4);
  // FACE naming the default font refers to index 2
  EXPECT_NE(m.lineas[0].texto.find("<2><2>2;a"), std::string::npos) << m.lineas[0].texto;
}

TEST(Lectura, WrappingAtTheWorkingWidth) {
  // Arial 10 pt on the PDF canvas: each "palabra " is about 140 units wide.
  Maquetado m("palabra palabra palabra palabra palabra", 500);
  // Three words take about 420 units; a fourth would reach about 560, past the 500 allowed. The
  // blank at the break is dropped, and the new line gets its own leading one.
  ASSERT_EQ(m.lineas.size(), 2u);
  EXPECT_EQ(m.lineas[0].texto, " palabra palabra palabra");
  EXPECT_EQ(m.lineas[1].texto, " palabra palabra");
  for (const auto& l : m.lineas) EXPECT_LE(l.x + l.ancho, 500);
}

TEST(Lectura, WrappedWordCarriesItsStyles) {
  Maquetado m("uno dos <B>tres cuatro</B> cinco", 150);
  // Bold is still open when the line breaks after "tres", so that line has no closing code and the
  // next one opens bold again. Each line can then be drawn without looking at the one before.
  EXPECT_EQ(m.Textos(), (V{" uno dos", " <3><21>tres", " <3><21>cuatro<3><31>", " cinco"}));
}

TEST(Lectura, OverWideWordsStayWhole) {
  const std::string largo(60, 'W');
  // First on its line: the line is saved with it, however wide.
  Maquetado solo(largo + " fin", 300);
  EXPECT_EQ(solo.Textos(), (V{" " + largo, " fin"}));
  // Shows that the word really is wider than the limit; if it fitted, the check above would prove
  // nothing.
  EXPECT_GT(solo.lineas[0].ancho, 300);
  // After another word it is carried whole, never cut.
  Maquetado tras("uno " + largo + " fin", 300);
  EXPECT_EQ(tras.Textos(), (V{" uno", " " + largo, " fin"}));
}

TEST(Lectura, NoWrappingInsideTables) {
  Maquetado m("<TABLE><TR><TD>uno dos tres cuatro cinco seis</TD></TR></TABLE>", 150);
  ASSERT_EQ(m.lineas.size(), 2u);
  EXPECT_EQ(m.lineas[0].marcas & kMarcaTabla, kMarcaTabla);
  EXPECT_EQ(m.lineas[1].nivel, 1);  // the cell line hangs under its table
  // Table layout re-wraps the cell afterwards with row breaks inside the one line.
  EXPECT_EQ(m.lineas[1].texto, " uno dos<16>tres<16>cuatro<16>cinco<16>seis");
  EXPECT_EQ(m.lineas[1].marcas & (kMarcaFila | kMarcaCelda), kMarcaFila | kMarcaCelda);
}

TEST(Lectura, RolesOfHeaderFooterBreaksAndGroups) {
  Maquetado m("<!--ZENTA CAB-->c<!--ZENTA /CAB-->a<!--ZENTA PAG-->b<!--ZENTA PAG RESET-->"
              "<!--ZENTA PARRAFO-->g1<BR>g2<!--ZENTA /PARRAFO-->"
              "<!--ZENTA PIE ULTIMO=\"FINAL\"-->f<!--ZENTA /PIE--><!--ZENTA PIE ULTIMO=\"K2\"-->k"
              "<!--ZENTA /PIE--><xml>raw <b></xml>");
  // Text and role are compared together, so a line with the right text in the wrong place on the
  // page also fails. Breaks and the XML block have no text and show as a single blank.
  std::vector<std::pair<std::string, int>> got;
  for (const auto& l : m.lineas) got.push_back({l.texto, l.rol});
  const std::vector<std::pair<std::string, int>> want = {
      {" c", kRolCabecera}, {" a", kRolCuerpo}, {" ", kRolSalto}, {" b", kRolCuerpo},
      {" ", kRolSaltoReinicio}, {" g1", kRolPrimeroGrupo}, {" g2", kRolGrupo},
      {" f", kRolPieFinal}, {" k", kRolPieK - 2}, {" ", kRolSalto}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(m.html.MaxGrupo, 2);
  // The tenth line is the XML block. Its content is kept untouched in TextoXML, so the <b> inside
  // it is plain text and opens no bold.
  int n = 0;
  for (const tHTMLParrafo* p = m.html.Parrafos.get(); p; p = p->Siguiente.get())
    if (++n == 10) {
      EXPECT_EQ(p->TextoXML, "raw <b>");
    }
}

TEST(Lectura, FooterFlagsAndUnquotedValueWithDashes) {
  Maquetado sin("<!--ZENTA PIE ULTIMO=NO-->f<!--ZENTA /PIE-->");
  EXPECT_TRUE(sin.html.PieUltima);  // the value read is "NO--"
  // Here the quotes end each value before the comment's dashes, so both are read as a plain NO and
  // clear their flags.
  Maquetado con("<!--ZENTA PIE ULTIMO=\"NO\" PRIMERO=\"NO\"-->f<!--ZENTA /PIE-->");
  EXPECT_FALSE(con.html.PieUltima);
  EXPECT_FALSE(con.html.PiePrimera);
}

TEST(Lectura, RunningSum) {
  // The value is kept as text, thousands comma included. The third line gives 7 and is still
  // expected to carry "-".
  Maquetado m("a<!-- SUMA=\"1,250.50\"-->b<BR><!-- SUMA=\"-\"-->c<BR><!-- SUMA=\"7\"-->d");
  std::vector<std::string> sumas;
  for (const tHTMLParrafo* p = m.html.Parrafos.get(); p; p = p->Siguiente.get())
    sumas.push_back(p->Suma);
  EXPECT_EQ(sumas, (V{"1,250.50", "-", "-"}));
}

TEST(Lectura, ParagraphSpacingAndLineHeights) {
  Maquetado m("uno<P>dos");
  ASSERT_EQ(m.lineas.size(), 2u);
  // PonMargen turns the bare text height into the height of a line. The paragraph break adds half
  // a line to the line it ends, rounded down: a height of 45 would give 45 + 22 = 67.
  const int linea = m.html.PonMargen(m.box.Canvas().TextHeight("H"));
  EXPECT_EQ(m.lineas[0].alto, linea + linea / 2);
  EXPECT_EQ(m.lineas[0].marcas & kMarcaParrafo, kMarcaParrafo);
  EXPECT_EQ(m.lineas[1].alto, linea);
}

TEST(Lectura, MissingAndCorruptPicturesTakeTheRoomOfTheirAttributes) {
  // The sizes in the picture code are hexadecimal: 100 * 4 / 5 = 80 is written 50, and 50 * 4 / 5
  // = 40 is written 28.
  Maquetado m("<IMG SRC=\"/nonexistent/logo.gif\" WIDTH=100 HEIGHT=50>"
              "<IMG SRC=\"/nonexistent/x.jpg\"><IMG SRC=\"nada.png\" WIDTH=5 HEIGHT=5>");
  ASSERT_EQ(m.lineas.size(), 1u);
  // PDF mode takes both sides at four fifths; 1 by 1 becomes 0 and is left out.
  EXPECT_EQ(m.lineas[0].texto, " <2><3>3;50;28;");
}

TEST(Lectura, DeepNestingAndAbsurdSizesDoNotBreakReading) {
  std::string deep;
  for (int i = 0; i < 1500; ++i) deep += "<B>";
  deep += "x<BR><I>y";  // beyond 1000 open elements tags break lines but take no effect
  deep += "<IMG SRC=\"a.gif\" WIDTH=99999999999 HEIGHT=\"100%\"><FONT SIZE=\"+99999\">z";
  Maquetado m(deep);
  // Bold is coded once per line, not once per nested tag. The BR still separates x from y, while
  // the I, the picture and the font change leave no code between y and z.
  EXPECT_EQ(m.Textos(), (V{" <3><21>x", " <3><21>yz"}));

  // Each level opens its own list, so numbering starts again at 1 every time. Index 29 is the 30th
  // level, the last one that is numbered.
  std::string lists;
  for (int i = 0; i < 31; ++i) lists += "<OL><LI>n";
  Maquetado l(lists);
  ASSERT_EQ(l.lineas.size(), 31u);
  EXPECT_EQ(l.lineas[29].texto, " <7>1. n");
  EXPECT_EQ(l.lineas[30].texto, " <7>\x95 n");  // the 31st level gets the bullet
}

TEST(Lectura, ComponentHelpersAndErrors) {
  TVelorHTML h;
  // Font number 8 has no size to read, and the 30 written to it must not show up in Fuente[7],
  // which reads 20.
  EXPECT_EQ(h.LeeFuente(8), -1);
  h.EscribeFuente(8, 30);
  EXPECT_EQ(h.Fuente[7], 20);
  h.Escala = 21;
  h.Divisor = 8;
  // 100 * 21 / 8 is 262.5, and the fraction is dropped.
  EXPECT_EQ(h.HazEscala(100), 262);
  EXPECT_EQ(h.PonMargen(50), 55);
  // Ten parts in a hundred of the first colour over white: a channel at 0 becomes 255 * 90 / 100 =
  // 229.5, cut to E5, while the channel at FF stays as it is.
  const TColor m = MezclaColor(0xFF0000, clWhite, 10);
  EXPECT_EQ(m, 0xFFE5E5);
  // Neither canvas nor document is set at this point, so the message also fixes the order of the
  // checks: canvas first. FAIL returns from the test if nothing is thrown.
  try {
    h.Procesa();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "HTML: ¡Canvas no asignado!"_w);
  }
  // With a canvas assigned, the same object gets past the first check and stops at the missing
  // document, so a failed call does not prevent another attempt.
  TPdfBox box;
  h.LienzoPDF = &box.Canvas();
  try {
    h.Procesa();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "HTML: ¡Documento no asignado!"_w);
  }
}

}  // namespace
