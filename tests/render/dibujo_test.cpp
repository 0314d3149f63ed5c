// Drawing pages, checked on the produced PDF files: page fields with a
// numbering restart, the running sum in footers, internal links, cell fills,
// XML block slots and the sample laboratory report.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/base/Files.h"
#include "tests/render/PdfProbe.h"
#include "tests/render/RenderMarkup.h"

namespace {

class Dibujo : public ::testing::Test {
 protected:
  void SetUp() override {
    char tpl[] = "/tmp/dibujo_XXXXXX";
    dir_ = mkdtemp(tpl);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Pdf(const std::string& nombre) const { return dir_ + "/" + nombre; }
  std::string dir_;
};

std::vector<std::string> Textos(const std::vector<probe::Palabra>& ps, int pagina) {
  std::vector<std::string> out;
  for (const auto& p : ps)
    if (p.pagina == pagina) out.push_back(p.texto);
  return out;
}

TEST_F(Dibujo, PageFieldsRestartAfterAResetBreak) {
  const std::string doc =
      "<!--ZENTA PIE-->pie {NP}/{PT}<!--ZENTA /PIE-->a<!--ZENTA PAG-->b<!--ZENTA PAG RESET-->c"
      "<!--ZENTA PAG-->d<!--ZENTA PAG-->e";
  ASSERT_EQ(harness::RenderizaPdf(doc, Pdf("np.pdf")), 5);
  const auto ps = probe::Palabras(Pdf("np.pdf"));
  const std::vector<std::string> esperado = {"1/2", "2/2", "1/3", "2/3", "3/3"};
  const std::string cuerpo = "abcde";
  for (int p = 1; p <= 5; ++p) {
    EXPECT_EQ(Textos(ps, p), (std::vector<std::string>{cuerpo.substr(p - 1, 1), "pie", esperado[p - 1]}))
        << "page " << p;
  }
  // The footer sits at the bottom of the page body: 2850 tenths of a millimetre less its height.
  for (const auto& w : ps)
    if (w.texto == "pie") {
      EXPECT_GT(w.y0, 780.0);
    }
}

TEST_F(Dibujo, RunningSumOfEachPageInItsFooter) {
  const std::string doc =
      "<!--ZENTA PIE-->Total {SUMA}<!--ZENTA /PIE-->"
      "<TABLE><TR><TD><!-- SUMA=\"1,000.00\"-->uno</TD></TR></TABLE>x<!--ZENTA PAG-->"
      "<TABLE><TR><TD><!-- SUMA=\"1,250.50\"-->dos</TD></TR></TABLE>y<!-- SUMA=\"9\"-->z";
  TPdfBox box;
  box.FileName = Pdf("suma.pdf");
  TVelorHTML h;
  h.LienzoPDF = &box.Canvas();
  std::string copia = doc;
  harness::Configura(h, {}, copia);
  h.Procesa();
  ASSERT_EQ(h.Paginas, 2);
  box.BeginDoc();
  const double s1 = h.Visualiza(1, 0);
  box.NewPage();
  const double s2 = h.Visualiza(2, s1);
  box.EndDoc();
  EXPECT_DOUBLE_EQ(s1, 1000.0);
  EXPECT_DOUBLE_EQ(s2, 1250.5);  // lines outside tables do not count
  EXPECT_NE(probe::TextoPagina(Pdf("suma.pdf"), 1).find("Total 1,000.00"), std::string::npos);
  // From page 2 on, the page's part of the sum.
  EXPECT_NE(probe::TextoPagina(Pdf("suma.pdf"), 2).find("Total 250.50"), std::string::npos);
  EXPECT_EQ(FormatoNumeroF(2, 1234567.005), "1,234,567.01");
}

TEST_F(Dibujo, ASumThatIsNoNumberLeavesItsPieceOut) {
  const std::string doc = "<!--ZENTA PIE-->Total <B>{SUMA}</B> fin<!--ZENTA /PIE-->"
                          "<TABLE><TR><TD><!-- SUMA=\"#n\"-->uno</TD></TR></TABLE>";
  harness::RenderizaPdf(doc, Pdf("hash.pdf"));
  const auto t = Textos(probe::Palabras(Pdf("hash.pdf")), 1);
  EXPECT_EQ(t, (std::vector<std::string>{"uno", "Total", "fin"}));
}

TEST_F(Dibujo, InternalLinksAndNamedDestinations) {
  const std::string doc = "<A HREF=\"#res\">ver</A> <A HREF=\"#nada\">roto</A><!--ZENTA PAG-->x"
                          "<!--ZENTA PAG-->y <A NAME=\"res\">aqui</A>";
  ASSERT_EQ(harness::RenderizaPdf(doc, Pdf("l.pdf")), 3);
  const std::string dests = probe::Ejecuta("pdfinfo -dests '" + Pdf("l.pdf") + "'");
  // The anchor's index in the names table is 3 (after the three fonts): its
  // destination is on page 3 at the anchor's place; the undefined one points
  // at (10, 10) of the last page.
  EXPECT_NE(dests.find("   3 [ XYZ   53  814 null      ] \"R3\""), std::string::npos) << dests;
  EXPECT_NE(dests.find("\"R4\""), std::string::npos) << dests;
  const std::string qdf = probe::Ejecuta("qpdf --qdf --object-streams=disable '" + Pdf("l.pdf") + "' -");
  EXPECT_NE(qdf.find("/Dest (R3)"), std::string::npos);
  EXPECT_NE(qdf.find("/Dest (R4)"), std::string::npos);
  EXPECT_EQ(probe::Ejecuta("qpdf --check '" + Pdf("l.pdf") + "' >/dev/null 2>&1; echo $?"), "0\n");
}

TEST_F(Dibujo, CellFillsFramesAndRulesOnThePdfPage) {
  const std::string doc =
      "<TABLE BORDER=2 BORDERCOLOR=\"#0000FF\" CELLPADDING=10><TR><TD BGCOLOR=\"#00C000\" WIDTH=300>"
      "celda</TD><TD BGCOLOR=\"#FFFFFF\" WIDTH=300>blanca</TD></TR></TABLE><HR COLOR=\"#0000FF\" SIZE=8>";
  harness::RenderizaPdf(doc, Pdf("c.pdf"));
  const probe::Imagen im = probe::Pinta(Pdf("c.pdf"), 1);
  ASSERT_GT(im.ancho, 0);
  const auto ps = probe::Palabras(Pdf("c.pdf"));
  ASSERT_EQ(ps.size(), 2u);
  // Green inside the first cell, right of its word; the white one draws no fill.
  const int y = static_cast<int>((ps[0].y0 + ps[0].y1) / 2);
  EXPECT_EQ(im.Pixel(static_cast<int>(ps[0].x1) + 20, y), 0x00C000u);
  EXPECT_EQ(im.Pixel(static_cast<int>(ps[1].x1) + 20, y), 0xFFFFFFu);
  // BORDERCOLOR is the platform colour number: "#0000FF" is red.
  int rojos = 0, azules = 0;
  for (int yy = 0; yy < im.alto; ++yy)
    for (int xx = 0; xx < im.ancho; ++xx) {
      const unsigned px = im.Pixel(xx, yy);
      if (px == 0xFF0000u) ++rojos;
      if ((px & 0xFF) > 200 && (px >> 16) < 60) ++azules;
    }
  EXPECT_GT(rojos, 100);
  EXPECT_EQ(azules, 0);
}

TEST_F(Dibujo, CellFillOnTheRasterCanvas) {
  TRasterCanvas lienzo(794, 400, 254);
  TVelorHTML h;
  h.Lienzo = &lienzo;
  std::string doc = "<TABLE><TR><TD BGCOLOR=\"#FF8000\" WIDTH=300>x</TD></TR></TABLE>";
  harness::Configura(h, {}, doc);
  h.Procesa();
  h.Visualiza(1, 0);
  const tHTMLParrafo& celda = *h.Parrafos->Hijos;
  const int x = (150 + celda.CajaX + celda.CajaAncho - 10) * 96 / 254;
  const int y = (100 + celda.CajaY + celda.CajaAlto / 2) * 96 / 254;
  EXPECT_EQ(lienzo.Pixel(x, y), 0x0080FF);  // platform order: red in the lowest byte
}

TEST_F(Dibujo, XmlBlocksAreDrawnThroughTheirSlotOnTheirPage) {
  std::string doc = "<!--ZENTA CAB-->cabecera<!--ZENTA /CAB-->a<xml><item/></xml>b";
  TPdfBox box;
  TVelorHTML h;
  h.LienzoPDF = &box.Canvas();
  harness::Configura(h, {}, doc);
  std::vector<std::pair<std::string, int>> llamadas;
  h.DibujaXML = [&](TVelorHTML&, TCanvas&, const tHTMLParrafo& b, int dy) {
    llamadas.push_back({b.TextoXML, dy});
  };
  h.Procesa();
  ASSERT_EQ(h.Paginas, 2);
  h.Visualiza(1, 0);
  EXPECT_TRUE(llamadas.empty());
  h.Visualiza(2, 0);
  ASSERT_EQ(llamadas.size(), 1u);
  EXPECT_EQ(llamadas[0].first, "<item/>");
  EXPECT_EQ(llamadas[0].second, h.AltoCabecera + 100);
  // Without a drawer the block draws nothing and the page still draws.
  h.DibujaXML = nullptr;
  EXPECT_EQ(h.Visualiza(2, 0), 0);
}

TEST_F(Dibujo, SampleLaboratoryReport) {
  const std::string dir = std::string(YR_SOURCE_DIR) + "/tests/render/data/";
  harness::TOpciones o;
  o.dirImagenes = dir;
  const int paginas = harness::RenderizaPdf(files::ReadWhole(dir + "informe.html"), Pdf("i.pdf"), o);
  ASSERT_EQ(paginas, 3);
  EXPECT_EQ(probe::Ejecuta("qpdf --check '" + Pdf("i.pdf") + "' >/dev/null 2>&1; echo $?"), "0\n");
  // The letterhead logo on every page, embedded once.
  const std::string imgs = probe::Ejecuta("pdfimages -list '" + Pdf("i.pdf") + "'");
  EXPECT_EQ(std::count(imgs.begin(), imgs.end(), '\n'), 2 + 3) << imgs;
  const auto ps = probe::Palabras(Pdf("i.pdf"));
  for (int p = 1; p <= paginas; ++p) {
    const std::string t = probe::TextoPagina(Pdf("i.pdf"), p);
    EXPECT_NE(t.find("Laboratorio Cl\xC3\xADnico Central"), std::string::npos) << p;
    EXPECT_NE(t.find("P\xC3\xA1gina " + std::to_string(p) + " de 3"), std::string::npos) << p;
    EXPECT_EQ(t.find("Fin del informe") != std::string::npos, p == 3) << p;
  }
  // Split tables repeat their header row: "Prueba" opens every page after the first.
  for (int p = 2; p <= paginas; ++p) {
    const auto t = Textos(ps, p);
    const auto cab = std::find(t.begin(), t.end(), "Prueba");
    EXPECT_NE(cab, t.end()) << p;
  }
  // Nothing overlaps and nothing leaves the page.
  for (size_t i = 0; i < ps.size(); ++i) {
    const auto& a = ps[i];
    EXPECT_GE(a.x0, 0);
    EXPECT_LE(a.x1, 595.3);
    EXPECT_LE(a.y1, 841.9);
    for (size_t j = i + 1; j < ps.size() && ps[j].pagina == a.pagina; ++j) {
      const auto& b = ps[j];
      const bool cruza = a.x0 < b.x1 - 0.5 && b.x0 < a.x1 - 0.5 && a.y0 < b.y1 - 0.5 && b.y0 < a.y1 - 0.5;
      EXPECT_FALSE(cruza) << a.texto << " / " << b.texto << " on page " << a.pagina;
    }
  }
}

TEST_F(Dibujo, MissingPicturesDrawNothingAndDoNotStopThePage) {
  const std::string doc = "<IMG SRC=\"/no/hay.gif\" WIDTH=100 HEIGHT=100>texto"
                          "<IMG SRC=\"/no/hay.jpg\" WIDTH=100 HEIGHT=100>";
  harness::RenderizaPdf(doc, Pdf("p.pdf"));
  EXPECT_EQ(Textos(probe::Palabras(Pdf("p.pdf")), 1), (std::vector<std::string>{"texto"}));
}

}  // namespace

namespace {

// Sorted words of each page of a produced PDF.
std::vector<std::vector<std::string>> PalabrasPorPagina(const std::string& pdf, int paginas) {
  const auto ps = probe::Palabras(pdf);
  std::vector<std::vector<std::string>> out;
  for (int p = 1; p <= paginas; ++p) {
    auto t = Textos(ps, p);
    std::sort(t.begin(), t.end());
    out.push_back(t);
  }
  return out;
}

using Paginas = std::vector<std::vector<std::string>>;

}  // namespace

TEST_F(Dibujo, AlternativeHeaderFromThePageWhereItIsMet) {
  struct Caso { std::string doc; Paginas paginas; } casos[] = {
      {"<!--ZENTA CAB-->cabecera<!--ZENTA /CAB-->a<!--ZENTA PAG-->b<!--ZENTA NCAB-->otra<!--ZENTA /NCAB-->c"
       "<!--ZENTA PAG-->d",
       {{"a", "cabecera"}, {"b", "c", "otra"}, {"d", "otra"}}},
      // A later run replaces the earlier one from its own page on.
      {"<!--ZENTA CAB-->cabecera<!--ZENTA /CAB--><!--ZENTA NCAB-->uno<!--ZENTA /NCAB-->a<!--ZENTA PAG-->b"
       "<!--ZENTA PAG--><!--ZENTA NCAB-->dos<!--ZENTA /NCAB-->c",
       {{"a", "uno"}, {"b", "uno"}, {"c", "dos"}}},
      // Without one, the ordinary header on every page.
      {"<!--ZENTA CAB-->cabecera<!--ZENTA /CAB-->a<!--ZENTA PAG-->b",
       {{"a", "cabecera"}, {"b", "cabecera"}}},
  };
  int n = 0;
  for (const auto& c : casos) {
    const std::string f = Pdf("ncab" + std::to_string(++n) + ".pdf");
    ASSERT_EQ(harness::RenderizaPdf(c.doc, f), static_cast<int>(c.paginas.size())) << c.doc;
    EXPECT_EQ(PalabrasPorPagina(f, static_cast<int>(c.paginas.size())), c.paginas) << c.doc;
  }
}

TEST_F(Dibujo, BackgroundDocumentsUnderThePages) {
  // Fondo: its page 1 under every page; FondoUnico: under the next page
  // drawn only. Only on the PDF canvas.
  struct Caso { bool fondo, unico; int desde; Paginas paginas; } casos[] = {
      {true, false, 1, {{"a", "marca"}, {"b", "marca"}, {"c", "marca"}}},
      {false, true, 1, {{"a", "primera"}, {"b"}, {"c"}}},
      {true, true, 1, {{"a", "marca", "primera"}, {"b", "marca"}, {"c", "marca"}}},
      {false, true, 2, {{"a"}, {"b", "primera"}, {"c"}}},  // set after page 1: under page 2 only
      {false, false, 1, {{"a"}, {"b"}, {"c"}}},
  };
  const std::string doc = "a<!--ZENTA PAG-->b<!--ZENTA PAG-->c";
  const std::string docFondo = "<P ALIGN=RIGHT>marca</P>";
  const std::string docUnico = "<BR><BR><BR>primera";
  int n = 0;
  for (const auto& c : casos) {
    const std::string f = Pdf("fondo" + std::to_string(++n) + ".pdf");
    TPdfBox box;
    box.FileName = f;
    TVelorHTML fondo, unico, h;
    for (TVelorHTML* x : {&fondo, &unico, &h}) x->LienzoPDF = &box.Canvas();
    harness::Configura(fondo, {}, docFondo);
    harness::Configura(unico, {}, docUnico);
    harness::Configura(h, {}, doc);
    fondo.Procesa();
    unico.Procesa();
    h.Procesa();
    ASSERT_EQ(h.Paginas, 3);
    if (c.fondo) h.Fondo = &fondo;
    box.BeginDoc();
    for (int p = 1; p <= 3; ++p) {
      if (p > 1) box.NewPage();
      if (c.unico && p == c.desde) h.FondoUnico = &unico;
      h.Visualiza(p, 0);
      EXPECT_EQ(h.FondoUnico, nullptr) << "cleared once drawn";
    }
    box.EndDoc();
    EXPECT_EQ(PalabrasPorPagina(f, 3), c.paginas) << n;
  }
}

TEST_F(Dibujo, LinksGoThroughEachLinesHandler) {
  // Drawing reports every link start, anchor start and line end through the
  // line's OnEnlace; a line whose handler is replaced reports to it instead.
  TPdfBox box;
  box.FileName = Pdf("enlace.pdf");
  TVelorHTML h;
  h.LienzoPDF = &box.Canvas();
  const std::string doc = "<A HREF=\"#r\">ver</A> texto<BR><A NAME=\"r\">aqui</A>";
  harness::Configura(h, {}, doc);
  h.Procesa();
  std::vector<std::string> vistos;
  int lineas = 0;
  for (tHTMLParrafo* p = h.Parrafos.get(); p; p = p->Siguiente.get()) {
    ASSERT_TRUE(p->OnEnlace) << "every line starts with the component's handler";
    ++lineas;
    p->OnEnlace = [&vistos](int, int, int tipo, int, int indice, int) {
      vistos.push_back(std::to_string(tipo) + ":" + std::to_string(indice));
    };
  }
  box.BeginDoc();
  h.Visualiza(1, 0);
  box.EndDoc();
  // A link start (kind 0) and its end, a line end, an anchor start (kind 1)
  // and the last line's end; none of them reached the PDF as a link.
  ASSERT_EQ(lineas, 2);
  ASSERT_EQ(vistos.size(), 5u);
  EXPECT_EQ(vistos[0].substr(0, 2), "0:");
  EXPECT_EQ(vistos[1], "0:-1");
  EXPECT_EQ(vistos[2], "0:-1");
  EXPECT_EQ(vistos[3].substr(0, 2), "1:");
  EXPECT_EQ(vistos[4], "0:-1");
  const std::string qdf = probe::Ejecuta("qpdf --qdf --object-streams=disable '" + Pdf("enlace.pdf") + "' -");
  EXPECT_EQ(qdf.find("/Dest (R"), std::string::npos);
}

TEST_F(Dibujo, AFieldOpensTheRunThatFollowsIt) {
  // In a justified cell the page number and the text after it are one run:
  // the blank after the number is a gap point like the others.
  std::string texto;
  for (int i = 0; i < 40; ++i) texto += " palabra";
  const std::string doc = "<TABLE><TR><TD WIDTH=500 ALIGN=JUSTIFY><B>Inicio</B>{NP}" + texto + "</TD></TR></TABLE>";
  ASSERT_EQ(harness::RenderizaPdf(doc, Pdf("campo.pdf")), 1);
  std::vector<std::vector<probe::Palabra>> filas;
  for (const auto& w : probe::Palabras(Pdf("campo.pdf"))) {
    if (filas.empty() || std::abs(filas.back()[0].y0 - w.y0) > 1) filas.emplace_back();
    filas.back().push_back(w);
  }
  ASSERT_GE(filas.size(), 2u);
  const auto& fila = filas[0];
  ASSERT_GE(fila.size(), 3u);
  ASSERT_EQ(fila[0].texto, "Inicio1");  // the number follows the bold word without a blank
  const double primero = fila[1].x0 - fila[0].x1, segundo = fila[2].x0 - fila[1].x1;
  // The natural blank, from the same words left-aligned.
  ASSERT_EQ(harness::RenderizaPdf("<TABLE><TR><TD WIDTH=500>palabra palabra</TD></TR></TABLE>", Pdf("n.pdf")), 1);
  const auto ns = probe::Palabras(Pdf("n.pdf"));
  ASSERT_EQ(ns.size(), 2u);
  const double natural = ns[1].x0 - ns[0].x1;
  EXPECT_NEAR(primero, segundo, 0.6);
  EXPECT_GT(primero, natural + 0.3);
}

TEST_F(Dibujo, JustifiedRowsStretchOnlyTheirLastRun) {
  // Each wrapped row of a justified cell ends at the cell's right edge: its
  // last run takes the spare room. Runs before a style change in the row
  // keep their natural blanks (they would otherwise run over what follows),
  // and the paragraph's last row is not spread.
  std::string texto = "uno dos <B>tres</B>";
  for (int i = 0; i < 40; ++i) texto += " palabra";
  const std::string doc = "<TABLE><TR><TD WIDTH=500 ALIGN=JUSTIFY>" + texto + "</TD></TR></TABLE>";
  ASSERT_EQ(harness::RenderizaPdf(doc, Pdf("just.pdf")), 1);
  std::vector<std::vector<probe::Palabra>> filas;
  for (const auto& w : probe::Palabras(Pdf("just.pdf"))) {
    if (filas.empty() || std::abs(filas.back()[0].y0 - w.y0) > 1) filas.emplace_back();
    filas.back().push_back(w);
  }
  ASSERT_GE(filas.size(), 3u);
  const auto& ultima = filas.back();
  ASSERT_GE(ultima.size(), 2u);
  const double natural = ultima[1].x0 - ultima[0].x1;
  const auto& primera = filas[0];
  ASSERT_GE(primera.size(), 5u);
  EXPECT_NEAR(primera[1].x0 - primera[0].x1, natural, 0.3);  // "uno dos" before the bold word
  EXPECT_GT(primera[4].x0 - primera[3].x1, natural + 0.3);    // the row's last run is spread
  for (std::size_t f = 1; f + 1 < filas.size(); ++f)
    EXPECT_NEAR(filas[f].back().x1, primera.back().x1, 1.0) << "row " << f;
}
