// Table layout: column widths, spans, fixed widths, shrinking, captions,
// cell boxes and vertical placement, at the scale 1:1 on the PDF canvas.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/render/LayoutFixture.h"

namespace {

using fixtures::Maquetado;

// A picture that takes exactly w x h canvas units (the PDF canvas takes
// pictures at four fifths of their markup size).
std::string Img(int w, int h) {
  return "<IMG SRC=\"nada.gif\" WIDTH=" + std::to_string(w * 5 / 4) + " HEIGHT=" +
         std::to_string(h * 5 / 4) + ">";
}

std::vector<const tHTMLParrafo*> Celdas(const TVelorHTML& h) {
  std::vector<const tHTMLParrafo*> out;
  for (const tHTMLParrafo* q = h.Parrafos->Hijos.get(); q; q = q->Siguiente.get()) out.push_back(q);
  return out;
}

struct CasoAnchos {
  const char* nombre;
  std::string markup;
  int anchoTrabajo;
  int anchoTabla;
  std::vector<int> xCeldas;  // X of each line under the table
};

class Anchos : public ::testing::TestWithParam<CasoAnchos> {};

TEST_P(Anchos, ColumnWidths) {
  const CasoAnchos& c = GetParam();
  Maquetado m(c.markup, c.anchoTrabajo);
  ASSERT_TRUE(m.html.Parrafos);
  EXPECT_EQ(m.html.Parrafos->Ancho, c.anchoTabla) << c.nombre;
  std::vector<int> xs;
  for (const tHTMLParrafo* q : Celdas(m.html)) xs.push_back(q->X);
  EXPECT_EQ(xs, c.xCeldas) << c.nombre;
}

// Default padding and spacing 2: inset 4, pitch 6.
INSTANTIATE_TEST_SUITE_P(
    Tablas, Anchos,
    ::testing::Values(
        // columns 101, 201, 301: 2*4 + 603 + 2*6
        CasoAnchos{"three cells", "<TABLE><TR><TD>" + Img(100, 20) + "<TD>" + Img(200, 20) + "<TD>" +
                                      Img(300, 20) + "</TABLE>",
                   1000, 623, {4, 111, 318}},
        // COLSPAN 2 of 300 sets both columns to 151; a later cell spanning both changes nothing
        CasoAnchos{"colspan", "<TABLE><TR><TD COLSPAN=2>" + Img(300, 20) + "<TR><TD>" + Img(100, 20) +
                                  "<TD>" + Img(100, 20) + "<TR><TD COLSPAN=2>" + Img(500, 20) + "</TABLE>",
                   1000, 316, {4, 4, 161, 4}},
        // a fixed 50 against content 100: 51 and 101
        CasoAnchos{"fixed width", "<TABLE><TR><TD WIDTH=50>" + Img(100, 20) + "<TD>" + Img(100, 20) +
                                      "</TABLE>",
                   1000, 166, {4, 61}},
        // 201 + 301 in 300: 301 halves to 151, then 201 gives just the excess (66)
        CasoAnchos{"shrinking", "<TABLE><TR><TD>" + Img(200, 20) + "<TD>" + Img(300, 20) + "</TABLE>",
                   300, 300, {4, 145}},
        // WIDTH 400 shares 184 by the columns' widths: 101 + 92 each
        CasoAnchos{"table width", "<TABLE WIDTH=400><TR><TD>" + Img(100, 20) + "<TD>" + Img(100, 20) +
                                      "</TABLE>",
                   1000, 400, {4, 203}},
        // a WIDTH above the working width is cut to it
        CasoAnchos{"table width cut", "<TABLE WIDTH=5000><TR><TD>" + Img(100, 20) + "</TABLE>", 500,
                   500, {4}},
        // the cell spanning two rows keeps column 1: the next row's cell goes to column 2
        CasoAnchos{"rowspan", "<TABLE><TR><TD ROWSPAN=2>" + Img(100, 20) + "<TD>" + Img(52, 20) +
                                  "<TR><TD>" + Img(72, 20) + "</TABLE>",
                   1000, 8 + 101 + 73 + 6, {4, 111, 111}}));

TEST(Tablas, CellBoxesRowHeightsAndVerticalPlacement) {
  Maquetado m("<TABLE BORDER=2><TR><TD>" + Img(20, 100) + "<TD VALIGN=BOTTOM>" + Img(20, 20) +
              "<TD VALIGN=TOP>" + Img(20, 20) + "<TD>" + Img(20, 20) + "</TABLE>");
  // border 2: inset 2 + 4 + 2 = 8, pitch 2 + 4 + 4 = 10
  const auto c = Celdas(m.html);
  ASSERT_EQ(c.size(), 4u);
  // row height 100; box height = row + 2p + b; free room 104 - 20 - 4 = 80
  EXPECT_EQ(c[0]->Y, 8);
  EXPECT_EQ(c[1]->Y, 8 + 80);
  EXPECT_EQ(c[2]->Y, 8);
  EXPECT_EQ(c[3]->Y, 8 + 40);
  for (const auto* q : c) {
    EXPECT_EQ(q->AltoFila, 104);
    EXPECT_EQ(q->CajaAlto, 106);
    EXPECT_EQ(q->CajaY, 8 - 4 + 1);       // row y - (p + b), moved by b / 2
    EXPECT_EQ(q->CajaX, q->X - 4 + 1);
    EXPECT_EQ(q->CajaAncho, 21 + 4 + 2);  // column 21 + 2p + b
    EXPECT_EQ(q->Borde, 2);               // inherited from the table
  }
  const tHTMLParrafo& t = *m.html.Parrafos;
  EXPECT_EQ(t.Alto, 8 + 8 + 100);
  EXPECT_EQ(t.CajaAlto, t.Alto - 2);
  EXPECT_EQ(t.CajaX, 1);
}

TEST(Tablas, NoSpacingBordersOrPaddingBoxesGrowToMeet) {
  Maquetado m("<TABLE CELLPADDING=0 CELLSPACING=0><TR><TD>" + Img(48, 20) + "<TD>" + Img(48, 20) +
              "</TABLE>");
  const auto c = Celdas(m.html);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0]->CajaX, -1);
  EXPECT_EQ(c[0]->CajaY, -1);
  EXPECT_EQ(c[0]->CajaAncho, 50);  // column 49, one unit more to the left
  EXPECT_EQ(c[1]->CajaX, 48);
}

TEST(Tablas, CaptionsGoAboveTheRows) {
  Maquetado m("<TABLE><CAPTION>" + Img(40, 32) + "</CAPTION><TR><TD>" + Img(100, 20) + "</TABLE>");
  const auto c = Celdas(m.html);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0]->Y, 4);
  EXPECT_EQ(c[1]->FilaY, 4 + 32);
  EXPECT_EQ(c[1]->Y, 4 + 32);
}

TEST(Tablas, CellsBeyondColumnFiftyAreHidden) {
  std::string t = "<TABLE><TR>";
  for (int i = 0; i < 52; ++i) t += "<TD>" + Img(12, 12);
  Maquetado m(t + "</TABLE>", 2000);
  const auto c = Celdas(m.html);
  ASSERT_EQ(c.size(), 52u);
  EXPECT_NE(c[49]->Alineacion, 6);
  EXPECT_EQ(c[50]->Alineacion, 6);
  EXPECT_EQ(c[51]->Alineacion, 6);
  EXPECT_EQ(m.html.Parrafos->Ancho, 8 + 50 * 13 + 49 * 6);
}

TEST(Tablas, WideCellTextIsRewrappedWithRowBreaks) {
  // The cell is fixed at 200: the line is re-wrapped into rows, no row wider than it.
  Maquetado m("<TABLE><TR><TD WIDTH=200 ALIGN=JUSTIFY>uno dos tres cuatro cinco seis siete</TABLE>");
  const auto c = Celdas(m.html);
  ASSERT_EQ(c.size(), 1u);
  const std::string& s = c[0]->Contenido;
  const int filas = static_cast<int>(std::count(s.begin(), s.end(), '\x10')) + 1;
  EXPECT_GE(filas, 2);
  EXPECT_LE(c[0]->Ancho, 201);
  EXPECT_EQ(c[0]->AnchoFijo, 201);
  const int linea = m.html.PonMargen(m.box.Canvas().TextHeight("H"));
  EXPECT_EQ(c[0]->Alto, filas * linea);
  EXPECT_EQ(c[0]->Alineacion, 3);
}

TEST(Tablas, NestedTableCountsAsOneLine) {
  Maquetado m("<TABLE><TR><TD><TABLE><TR><TD>" + Img(100, 20) + "</TABLE><TD>" + Img(32, 20) +
              "</TABLE>");
  const auto c = Celdas(m.html);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_TRUE(c[0]->Marcas & kMarcaTabla);
  EXPECT_EQ(c[0]->Ancho, 8 + 101);
  EXPECT_EQ(c[1]->X, 4 + 8 + 101 + 1 + 6);
}

}  // namespace

namespace {

TEST(Tablas, TableInsideTitleOrHeadMakesNoTableLine) {
  Maquetado titulo("<TITLE>x<TABLE><TR><TD>a</TD></TR></TABLE></TITLE>b");
  Maquetado cabeza("uno<HEAD><TABLE><TR><TD>a</TABLE><HR SIZE=50></HEAD>dos");
  Maquetado regla("<TITLE>t<HR></TITLE>x");
  EXPECT_EQ(regla.Textos(), (std::vector<std::string>{" x"}));
  for (const auto* m : {&titulo, &cabeza})
    for (const auto& l : m->lineas) EXPECT_FALSE(l.marcas & kMarcaTabla) << l.texto;
  EXPECT_EQ(cabeza.Textos(), (std::vector<std::string>{" uno", " dos"}));
  EXPECT_EQ(cabeza.lineas[0].alto, cabeza.lineas[1].alto);  // the rule did not reach " uno"
}

}  // namespace

TEST(Tablas, BorderValues) {
  // BORDER alone is 1; a number is scaled; a value that is no number leaves
  // the border as it was (none on a table, the table's on a cell).
  struct Caso { const char* tabla; const char* celda; int bordeTabla; int bordeCelda; } casos[] = {
      {"BORDER", "", 1, 1},          {"BORDER=3", "", 3, 3},       {"BORDER=ABC", "", 0, 0},
      {"", "BORDER", 0, 1},          {"BORDER=2", "BORDER=X", 2, 2}, {"BORDER=2", "BORDER=0", 2, 0},
      {"BORDER=-4", "", 0, 0},
  };
  for (const auto& c : casos) {
    Maquetado m(std::string("<TABLE ") + c.tabla + "><TR><TD " + c.celda + ">" + Img(20, 20) + "</TABLE>");
    const auto celdas = Celdas(m.html);
    ASSERT_EQ(celdas.size(), 1u) << c.tabla << " " << c.celda;
    EXPECT_EQ(m.html.Parrafos->Borde, c.bordeTabla) << c.tabla << " " << c.celda;
    EXPECT_EQ(celdas[0]->Borde, c.bordeCelda) << c.tabla << " " << c.celda;
    // Every line owns its content.
    EXPECT_GE(celdas[0]->Capacidad(), celdas[0]->Contenido.size());
  }
}

// Spacing, padding and borders as large as the markup allows, in tables
// nested in a table: the widths stay bounded (far past any page) and the
// layout and the drawing of the page stay within whole numbers.
TEST(Tablas, HugeNestedTablesStayBounded) {
  std::string interior = "<TABLE CELLSPACING=1000000 CELLPADDING=1000000 BORDER=1000000><TR>";
  for (int i = 0; i < 50; ++i) interior += "<TD>" + std::to_string(i);
  interior += "</TABLE>";
  std::string doc = "<TABLE><TR>";
  for (int i = 0; i < 4; ++i) doc += "<TD>" + interior;
  doc += "</TABLE>";
  Maquetado m(doc);
  ASSERT_TRUE(m.html.Parrafos);
  EXPECT_LE(m.html.Parrafos->Ancho, 1900);
  // The inner tables keep their size, bounded.
  int mayor = 0;
  for (const auto& l : m.lineas) {
    EXPECT_GE(l.x, 0);
    EXPECT_GE(l.ancho, 0);
    mayor = std::max(mayor, l.ancho);
  }
  EXPECT_GT(mayor, 1 << 20);
  EXPECT_LE(mayor, 1 << 24);
  EXPECT_GE(m.html.Paginas, 1);
  m.html.Visualiza(1, 0);
}
