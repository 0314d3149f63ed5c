// Pagination: lines that fit or not, page breaks, kept-together groups,
// bottom blocks, two columns, split tables, headers and footers, bad input.
#include <gtest/gtest.h>

#include "tests/render/LayoutFixture.h"

namespace {

using fixtures::Maquetado;

// A line of exactly h canvas units (a picture at four fifths of its markup size).
std::string Linea(int h, const std::string& texto = "") {
  return texto + "<IMG SRC=\"nada.gif\" WIDTH=20 HEIGHT=" + std::to_string(h * 5 / 4) + "><BR>";
}

std::vector<std::pair<int, int>> PaginaY(const Maquetado& m) {
  std::vector<std::pair<int, int>> out;
  for (const tHTMLParrafo* p = m.html.Parrafos.get(); p; p = p->Siguiente.get())
    out.push_back({p->Pagina, p->Y});
  return out;
}

using PY = std::vector<std::pair<int, int>>;

TEST(Paginacion, ALineThatEndsThreeUnitsPastStaysFivePastMoves) {
  const std::string doc = Linea(100) + Linea(100) + Linea(100);
  Maquetado cabe(doc, 1000, 297);  // the third line ends at 300: 3 past the page body
  EXPECT_EQ(PaginaY(cabe), (PY{{1, 0}, {1, 100}, {1, 200}}));
  EXPECT_EQ(cabe.html.Paginas, 1);
  Maquetado no(doc, 1000, 295);  // 5 past
  EXPECT_EQ(PaginaY(no), (PY{{1, 0}, {1, 100}, {2, 0}}));
  EXPECT_EQ(no.html.Paginas, 2);
}

TEST(Paginacion, PageBreaks) {
  // A break as the first body content makes no empty page.
  Maquetado primero("<!--ZENTA PAG-->" + Linea(100), 1000, 500);
  EXPECT_EQ(primero.html.Paginas, 1);
  EXPECT_EQ(PaginaY(primero), (PY{{1, 0}, {1, 0}}));
  Maquetado dos(Linea(100) + "<!--ZENTA PAG-->" + Linea(100) + "<!--ZENTA PAG-->", 1000, 500);
  // A break after content always begins a page, even as the last line.
  EXPECT_EQ(dos.html.Paginas, 3);
  EXPECT_EQ(PaginaY(dos), (PY{{1, 0}, {2, 0}, {2, 0}, {3, 0}}));
  Maquetado reinicio(Linea(100) + "<!--ZENTA PAG RESET-->" + Linea(100), 1000, 500);
  EXPECT_EQ(reinicio.html.PaginaReinicio, 1);
  EXPECT_EQ(reinicio.html.Paginas, 2);
}

TEST(Paginacion, ParagraphGroupsMoveWholeToTheNextPage) {
  const std::string grupo = "<!--ZENTA PARRAFO-->" + Linea(100) + Linea(100) + "<!--ZENTA /PARRAFO-->";
  Maquetado m(Linea(100) + Linea(100) + grupo, 1000, 350);
  EXPECT_EQ(PaginaY(m), (PY{{1, 0}, {1, 100}, {2, 0}, {2, 100}}));
  // Without the group the first of the two lines stays on page 1.
  Maquetado sin(Linea(100) + Linea(100) + Linea(100) + Linea(100), 1000, 350);
  EXPECT_EQ(PaginaY(sin), (PY{{1, 0}, {1, 100}, {1, 200}, {2, 0}}));
  // A group on an empty page stays there, however tall.
  Maquetado alto(grupo + grupo, 1000, 150);
  EXPECT_EQ(PaginaY(alto), (PY{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
}

std::vector<int> Paginas(const Maquetado& m) {
  std::vector<int> out;
  for (const tHTMLParrafo* p = m.html.Parrafos.get(); p; p = p->Siguiente.get()) out.push_back(p->Pagina);
  return out;
}

TEST(Paginacion, AHeadingIsNeverLeftAloneAtAPagesFoot) {
  // The line after the heading does not fit: the heading goes with it.
  Maquetado falta(Linea(100) + "<H3>Orina</H3>" + Linea(100), 1000, 180);
  EXPECT_EQ(Paginas(falta), (std::vector<int>{1, 2, 2}));
  const tHTMLParrafo* h = falta.html.Parrafos->Siguiente.get();
  EXPECT_EQ(h->Y, 0);
  EXPECT_EQ(h->Siguiente->Y, h->Alto);
  // A page break after the heading (a page per line), with an empty line between.
  Maquetado salto(Linea(100) + "<H3>Orina</H3><BR><!--ZENTA PAG-->" + Linea(100), 1000, 1000);
  EXPECT_EQ(Paginas(salto), (std::vector<int>{1, 2, 2, 2, 2}));
  // A heading at the top of its page stays there, whatever follows.
  Maquetado arriba("<H3>Orina</H3>" + Linea(300), 1000, 200);
  EXPECT_EQ(Paginas(arriba), (std::vector<int>{1, 2}));
  // Other lines are not kept with the next one.
  Maquetado texto(Linea(100) + "<B>Orina</B><BR>" + Linea(100), 1000, 180);
  EXPECT_EQ(Paginas(texto), (std::vector<int>{1, 1, 2}));
}

TEST(Paginacion, BottomBlockEndsAtTheBottomOfThePageBody) {
  Maquetado m(Linea(100) + "<FONT VALIGN=BOTTOM>" + Linea(100) + Linea(48), 1000, 1000);
  // moved by 1000 - 248 - 1
  EXPECT_EQ(PaginaY(m), (PY{{1, 0}, {1, 100 + 751}, {1, 200 + 751}}));
}

TEST(Paginacion, TwoColumns) {
  Maquetado m("<!--ZENTA DOBLE WIDTH=\"20\"-->" + Linea(100) + Linea(100) + Linea(100) + Linea(100) +
                  Linea(100) + Linea(100) + Linea(100),
              1900, 300);
  EXPECT_EQ(m.html.AnchoUtil, 950 - 20);
  std::vector<std::tuple<int, int, int>> got;
  for (const tHTMLParrafo* p = m.html.Parrafos.get(); p; p = p->Siguiente.get())
    got.push_back({p->Pagina, p->X, p->Y});
  const int der = 930 + 40;
  EXPECT_EQ(got, (std::vector<std::tuple<int, int, int>>{
                     {1, 0, 0}, {1, 0, 100}, {1, 0, 200}, {1, der, 0}, {1, der, 100}, {1, der, 200},
                     {2, 0, 0}}));
  EXPECT_EQ(m.html.Paginas, 2);
}

// A table of a header row and ten rows 100 high: inset 4, pitch 6.
std::string TablaLarga(const std::string& atributos) {
  std::string t = "<TABLE" + atributos + "><TR><TD>Cabecera</TD></TR>";
  for (int i = 0; i < 10; ++i)
    t += "<TR><TD>fila" + std::to_string(i) + "<IMG SRC=\"n.gif\" WIDTH=20 HEIGHT=125></TD></TR>";
  return t + "</TABLE>";
}

std::vector<std::string> Primeros(const tHTMLParrafo* t) {
  std::vector<std::string> out;
  for (const tHTMLParrafo* q = t->Hijos.get(); q; q = q->Siguiente.get())
    out.push_back(fixtures::Legible(q->Contenido).substr(0, 9));
  return out;
}

TEST(Paginacion, SplitTableRepeatsItsHeaderRow) {
  Maquetado m(TablaLarga(""), 1000, 500);
  std::vector<const tHTMLParrafo*> tablas;
  for (const tHTMLParrafo* p = m.html.Parrafos.get(); p; p = p->Siguiente.get()) tablas.push_back(p);
  ASSERT_EQ(tablas.size(), 3u);
  EXPECT_EQ(m.html.Paginas, 3);
  for (size_t i = 0; i < tablas.size(); ++i) {
    EXPECT_EQ(tablas[i]->Pagina, static_cast<int>(i) + 1);
    EXPECT_LE(tablas[i]->Y + tablas[i]->Alto, 500) << i;
    EXPECT_EQ(Primeros(tablas[i])[0], " Cabecera");
  }
  EXPECT_EQ(Primeros(tablas[1])[1], " fila4<2>");
  EXPECT_EQ(Primeros(tablas[2])[1], " fila8<2>");
  EXPECT_EQ(Primeros(tablas[2]).size(), 3u);
  // The moved rows follow the repeated header row.
  const tHTMLParrafo* cab = tablas[1]->Hijos.get();
  const tHTMLParrafo* fila = cab->Siguiente.get();
  EXPECT_EQ(fila->FilaY, cab->FilaY + cab->FilaAlto + 6);
}

// The bottom of each row of a laid-out table, from the table's top.
std::vector<int> FondosDeFilas(const tHTMLParrafo* t) {
  std::vector<const tHTMLParrafo*> filas;
  for (const tHTMLParrafo* q = t->Hijos.get(); q; q = q->Siguiente.get())
    if (q->Marcas & kMarcaFila) filas.push_back(q);
  const int inset = t->Alto - filas.back()->FilaY - filas.back()->FilaAlto;
  std::vector<int> fondos;
  for (const tHTMLParrafo* f : filas) fondos.push_back(f->FilaY + f->FilaAlto + inset);
  return fondos;
}

TEST(Paginacion, ATableThatFitsExactlyStaysWhole) {
  const std::string tabla = TablaLarga("");
  const Maquetado medida(tabla, 1000, 100000);
  ASSERT_FALSE(medida.html.Parrafos->Siguiente);
  const int alto = medida.html.Parrafos->Alto;
  const std::vector<int> fondos = FondosDeFilas(medida.html.Parrafos.get());
  ASSERT_EQ(fondos.size(), 11u);
  ASSERT_EQ(fondos.back(), alto);
  // Alone, and below a line: the table ends on the page body's last unit.
  const Maquetado sola(tabla, 1000, alto);
  EXPECT_EQ(PaginaY(sola), (PY{{1, 0}}));
  EXPECT_EQ(sola.html.Paginas, 1);
  const Maquetado debajo(Linea(100) + tabla, 1000, 100 + alto);
  EXPECT_EQ(PaginaY(debajo), (PY{{1, 0}, {1, 100}}));
  EXPECT_EQ(debajo.html.Parrafos->Siguiente->Alto, alto);
  // A page body that ends exactly at a row's bottom keeps that row: the header
  // and fila0 to fila4 on page 1, the header and fila5 to fila9, as tall, on page 2.
  const Maquetado corte(tabla, 1000, fondos[5]);
  EXPECT_EQ(PaginaY(corte), (PY{{1, 0}, {2, 0}}));
  const tHTMLParrafo* primera = corte.html.Parrafos.get();
  EXPECT_EQ(primera->Alto, fondos[5]);
  EXPECT_EQ(Primeros(primera).back(), " fila4<2>");
  EXPECT_EQ(Primeros(primera->Siguiente.get())[1], " fila5<2>");
  EXPECT_EQ(primera->Siguiente->Alto, fondos[5]);
  // One unit less and fila4 goes to the next page.
  const Maquetado menos(tabla, 1000, fondos[5] - 1);
  EXPECT_EQ(Primeros(menos.html.Parrafos.get()).back(), " fila3<2>");
  EXPECT_EQ(Primeros(menos.html.Parrafos->Siguiente.get())[1], " fila4<2>");
}

TEST(Paginacion, TablesWithoutRepeatedHeaderOrNeverSplit) {
  Maquetado sin("<!--ZENTA TABLA CABECERA=\"0\"-->" + TablaLarga(""), 1000, 500);
  const tHTMLParrafo* segunda = sin.html.Parrafos->Siguiente.get();
  ASSERT_TRUE(segunda);
  EXPECT_EQ(Primeros(segunda)[0], " fila4<2>");  // no header row before the moved rows
  // MINIMOTABLA 0: not split; it goes whole to the next page when it fits there.
  Maquetado entera(Linea(100) + "<TABLE MINIMOTABLA=0><TR><TD>" + Linea(150) + Linea(150) + "</TABLE>",
                   1000, 400);
  const tHTMLParrafo* t = entera.html.Parrafos->Siguiente.get();
  EXPECT_EQ(t->Pagina, 2);
  EXPECT_EQ(t->Y, 0);
  EXPECT_FALSE(t->Siguiente);
}

TEST(Paginacion, RowTallerThanAPageIsSplitInsideTheRow) {
  std::string celda;
  for (int i = 0; i < 12; ++i) celda += Linea(100);
  Maquetado m("<TABLE><TR><TD>Cabecera</TD></TR><TR><TD>" + celda + "</TD></TR></TABLE>", 1000, 500);
  int lineas = 0;
  for (const tHTMLParrafo* t = m.html.Parrafos.get(); t; t = t->Siguiente.get()) {
    EXPECT_LE(t->Y + t->Alto, 500);
    EXPECT_EQ(Primeros(t)[0], " Cabecera");
    for (const tHTMLParrafo* q = t->Hijos.get(); q; q = q->Siguiente.get())
      if (q->Contenido.find('\x02') != std::string::npos) ++lineas;
  }
  EXPECT_EQ(lineas, 12);  // every line of the row is on some page
  EXPECT_GE(m.html.Paginas, 3);
}

TEST(Paginacion, HeadersAndFooters) {
  const std::string cab = "<!--ZENTA CAB ULTIMO=\"NO\"-->" + Linea(40) + "<!--ZENTA /CAB-->";
  const std::string pie = "<!--ZENTA PIE-->" + Linea(30) + "<!--ZENTA /PIE-->" +
                          "<!--ZENTA PIE ULTIMO=\"FINAL\"-->" + Linea(60) + "<!--ZENTA /PIE-->" +
                          "<!--ZENTA PIE ULTIMO=\"K3\"-->" + Linea(50) + "<!--ZENTA /PIE-->";
  Maquetado m(cab + pie + Linea(100) + Linea(100) + Linea(100), 1000, 400);
  EXPECT_EQ(m.html.AltoCabecera, 40);
  EXPECT_EQ(m.html.AltoUtil, 400 - 60);
  EXPECT_EQ(m.html.Paginas, 3);  // two pages of body, raised to the group footer's page
  const PY got = PaginaY(m);
  EXPECT_EQ(got[0], std::make_pair(-1, 0));
  EXPECT_EQ(got[1], std::make_pair(-2, 340));   // footers from the end of the page body
  EXPECT_EQ(got[2], std::make_pair(-8, 340));
  EXPECT_EQ(got[3], std::make_pair(-103, 340));
  EXPECT_EQ(got[4], std::make_pair(1, 40));
  EXPECT_EQ(got[5], std::make_pair(1, 140));
  EXPECT_EQ(got[6], std::make_pair(1, 240));  // 340 exactly
  // Not on the last page: the lines of the last page move up by the header.
  Maquetado dos(cab + Linea(200) + Linea(200), 1000, 400);
  EXPECT_EQ(PaginaY(dos), (PY{{-1, 0}, {1, 40}, {2, 0}}));
}

TEST(Paginacion, AFirstPageWithoutTheHeaderStartsAtTheTop) {
  const std::string cab = "<!--ZENTA CAB PRIMERO=\"NO\"-->" + Linea(40) + "<!--ZENTA /CAB-->";
  // Page 1 holds 200 + 200 + 100 (4 units to spare); page 2 starts below the header.
  Maquetado m(cab + Linea(200) + Linea(200) + Linea(100) + Linea(200), 1000, 496);
  EXPECT_FALSE(m.html.CabeceraPrimera);
  EXPECT_EQ(m.html.AltoCabecera, 40);
  EXPECT_EQ(PaginaY(m), (PY{{-1, 0}, {1, 0}, {1, 200}, {1, 400}, {2, 40}}));
  // A break and a group on that page's top: no empty page before them.
  Maquetado salto(cab + "<!--ZENTA PAG-->" + Linea(100), 1000, 496);
  EXPECT_EQ(salto.html.Paginas, 1);
  EXPECT_EQ(PaginaY(salto), (PY{{-1, 0}, {1, 0}, {1, 0}}));
  // A table that fits exactly from the top of that page stays whole there.
  const Maquetado medida(TablaLarga(""), 1000, 100000);
  const int alto = medida.html.Parrafos->Alto;
  Maquetado tabla(cab + TablaLarga(""), 1000, alto);
  EXPECT_EQ(PaginaY(tabla), (PY{{-1, 0}, {1, 0}}));
}

TEST(Paginacion, BadInputStaysBounded) {
  // Footers taller than the page: every line gets its page, nothing loops.
  Maquetado pies("<!--ZENTA PIE-->" + Linea(900) + "<!--ZENTA /PIE-->" + Linea(10) + Linea(10), 1000, 500);
  EXPECT_LE(pies.html.Paginas, 3);
  // A group footer on a huge page number is bounded.
  Maquetado k("<!--ZENTA PIE ULTIMO=\"K999999\"-->x<!--ZENTA /PIE-->y", 1000, 500);
  EXPECT_EQ(k.html.Paginas, 10000);
  // A line taller than the page stays on its page without an empty one before it.
  Maquetado alta(Linea(900), 1000, 500);
  EXPECT_EQ(PaginaY(alta), (PY{{1, 0}}));
  // Huge and negative sizes.
  Maquetado raro("<TABLE WIDTH=99999999 CELLPADDING=-5 BORDER=999999><TR HEIGHT=99999999><TD COLSPAN=999 "
                 "ROWSPAN=-3>x<TD WIDTH=-7>y</TABLE>" + Linea(10), 1000, 500);
  EXPECT_GE(raro.html.Paginas, 1);
  EXPECT_LE(raro.html.Paginas, 3);
}

}  // namespace
