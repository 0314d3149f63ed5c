// Rich-text documents: reading (entities, quoting, closing errors, nesting),
// styles, word flow and block flow, painting on a PDF page read back with
// pdftotext -bbox and pdffonts, CODABAR runs read back by zbarimg.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "platform/text/Cp1252.h"
#include "platform/draw/PdfBox.h"
#include "platform/base/SysUtils.h"
#include "render/xml/XmlDocumento.h"
#include "tests/render/PdfProbe.h"

namespace {

TEST(XmlLectura, EntitiesAndTextHelpers) {
  struct Caso {
    std::string in, out;
  } casos[] = {
      {"a &lt;b&gt; &amp; &quot;", "a <b> & \""},
      {"&65;&#65;", "A&#65;"},
      {"&ntilde;&Ntilde;&ordm;&nbsp;", "\xF1\xD1\xBA\xA0"},
      {"&NTILDE;", "&NTILDE;"},  // names keep their case
      {"&300; &0;", "&300; &0;"},  // bytes only
      {"AT&T", "AT&T;"},           // without ";" up to the end, kept as written
  };
  for (const auto& c : casos) EXPECT_EQ(PasaAnd(c.in), c.out) << c.in;

  std::string r;
  EXPECT_EQ(AjustaTW("<T 150>x<t 250>y<T 100><T a>", "<t w=40>", 100, r, 200), "<t w=40>x<t 250>y<t w=40><T a>");
  EXPECT_EQ(r, "<t w=40>x<t 250>y<t w=40><T a>");
  EXPECT_EQ(SacaTab("<doc tab=\"40\"><p>x</p></doc>"), "40");
  EXPECT_EQ(SacaTab("<DOC TAB=40>"), "40");
  EXPECT_EQ(SacaTab("<doc>"), "");
  EXPECT_EQ(Escala(818), 2100);
}

TEST(XmlLectura, TreeQuotingAndClosingErrors) {
  TXmlDocumento d("<?xml version=1?><!-- model --><doc tab=40><p>Uno <b>dos</b> tres\r\n</p><font size=\"20\"/>"
                  "<t w=\"100\" x=\"5\">c</t></doc>");
  const TXmlElemento* doc = d.Raiz();
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->Nombre, "doc");
  EXPECT_EQ(doc->Atributos.Values("tab"), "40");
  ASSERT_EQ(doc->Hijos.size(), 3u);
  const TXmlElemento& p = *doc->Hijos[0];
  EXPECT_EQ(p.Texto, "Uno ");
  ASSERT_EQ(p.Hijos.size(), 2u);
  EXPECT_EQ(p.Hijos[0]->Nombre, "b");
  EXPECT_EQ(p.Hijos[1]->Nombre, "#PCDATA");
  EXPECT_EQ(p.Hijos[1]->Texto, " tres");  // the trailing CR LF removed
  EXPECT_TRUE(doc->Hijos[1]->Vacio);
  EXPECT_EQ(doc->Hijos[1]->Atributos.Values("size"), "20");  // the last attribute loses its quotes
  // A quoted value followed by another attribute swallows it up to its quote.
  EXPECT_EQ(doc->Hijos[2]->Atributos[0], "w=\"100\" x=\"");

  try {
    TXmlDocumento bad("<doc><p>x</b></p></doc>");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), "¡Error cierre /B sin estar abierta!"_w);
  }
  // Unclosed tags end with the text; deep nesting is refused, not recursed.
  EXPECT_NO_THROW(TXmlDocumento("<doc><p>abierto <b>sin cerrar"));
  std::string hondo;
  for (int i = 0; i < 5000; ++i) hondo += "<b>";
  EXPECT_THROW(TXmlDocumento{hondo}, Exception);
  EXPECT_FALSE(TXmlDocumento("sin etiquetas").Raiz());
}

TEST(XmlEstilo, SizesBulletsAndWidths) {
  TXmlDocumento d("<doc><font size=20>a<font size=+4>b</font></font><bullet>punto</bullet><t w=818>c</t></doc>");
  EstilosBloqueXML(d.Estilos);
  TFont f;
  f.Size = 10;
  TXmlElemento& font = *d.Raiz()->Hijos[0];
  d.TrataEstilo(font, f, false);
  EXPECT_EQ(f.Size, 10);
  TFont g = f;
  d.TrataEstilo(*font.Hijos[0], g, false);
  EXPECT_EQ(g.Size, 12);
  TFont h;
  d.TrataEstilo(*d.Raiz()->Hijos[1], h, false);
  EXPECT_EQ(d.Raiz()->Hijos[1]->Texto, " \xBA punto");
  d.TrataEstilo(*d.Raiz()->Hijos[1], h, false);  // once only
  EXPECT_EQ(d.Raiz()->Hijos[1]->Texto, " \xBA punto");
  TFont t;
  d.TrataEstilo(*d.Raiz()->Hijos[2], t, false);
  EXPECT_EQ(d.W, 2100);
  EXPECT_EQ(d.R, 8);
  d.TrataEstilo(*d.Raiz()->Hijos[2], t, true);
  EXPECT_EQ(d.W, 818);
  d.Escalador = [](int v) { return v / 2; };
  d.TrataEstilo(*d.Raiz()->Hijos[2], t, true);
  EXPECT_EQ(d.W, 409);
  // Absurd sizes stay drawable.
  TXmlDocumento z("<font size=99999999999>x</font>");
  EstilosBloqueXML(z.Estilos);
  TFont fz;
  z.TrataEstilo(*z.Raiz(), fz, false);
  EXPECT_LE(fz.Size, 200);
}

class XmlPdf : public ::testing::Test {
 protected:
  void SetUp() override {
    char tpl[] = "/tmp/xmlpdf_XXXXXX";
    dir_ = mkdtemp(tpl);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Lays each text out at (x, y) within width w and paints it on one page.
  struct Bloque {
    std::string texto;
    int x, y, w;
  };
  std::string Pinta(const std::vector<Bloque>& bloques, std::vector<std::vector<TXMlLinea>>* runs = nullptr) {
    const std::string pdf = dir_ + "/x.pdf";
    TPdfBox box;
    box.FileName = pdf;
    box.BeginDoc();
    for (const auto& b : bloques) {
      TXmlDocumento d(b.texto);
      EstilosBloqueXML(d.Estilos);
      d.Formatea(box.Canvas(), b.w, false);
      d.Suma(b.x, b.y);
      d.Paint(box.Canvas(), false);
      if (runs) runs->push_back(d.Lineas());
    }
    box.EndDoc();
    return pdf;
  }
  std::string dir_;
};

constexpr double kPt = 72.0 / 254;  // tenths of a millimetre to PDF points

TEST_F(XmlPdf, WordFlowJustifiesWrappedLinesToTheWidth) {
  const std::string texto =
      "<doc><p>El resultado de la prueba molecular no detecta material genetico del virus en la muestra "
      "remitida al laboratorio para su estudio.</p><p>Fin</p></doc>";
  std::vector<std::vector<TXMlLinea>> runs;
  const std::string pdf = Pinta({{texto, 200, 300, 800}}, &runs);
  const auto& r = runs[0];
  ASSERT_GT(r.size(), 10u);
  int lineas = 0;
  for (const auto& x : r) lineas = std::max(lineas, x.Linea);
  ASSERT_GE(lineas, 3);  // wrapped lines, then "Fin" on a line of its own
  // Every wrapped line but the paragraph's last ends at the width.
  for (std::size_t i = 0; i + 1 < r.size(); ++i)
    if (r[i + 1].Linea != r[i].Linea && r[i + 1].Texto != "Fin" && r[i].Texto.back() != '.') {
      EXPECT_EQ(r[i].X + r[i].Ancho, 200 + 800) << r[i].Texto;
    }
  EXPECT_EQ(r.front().AltoBloque > 0, true);
  // Read back: the words in the PDF at the runs' places.
  const auto ps = probe::Palabras(pdf);
  ASSERT_FALSE(ps.empty());
  EXPECT_EQ(ps.front().texto, "El");
  EXPECT_NEAR(ps.front().x0, 200 * kPt, 1.0);
  bool fin = false;
  for (const auto& p : ps)
    if (p.texto == "Fin") {
      fin = true;
      EXPECT_NEAR(p.x0, 200 * kPt, 1.0);
    }
  EXPECT_TRUE(fin);
}

TEST_F(XmlPdf, BoldFontsBulletsAndTabColumns) {
  const std::string texto =
      "<doc><p>Normal <b>Negrita</b></p><bullet>Vi\xF1\x65ta</bullet><br/>"
      "<p><t w=200>Nombre</t><t w=300>Valor</t></p></doc>";
  std::vector<std::vector<TXMlLinea>> runs;
  const std::string pdf = Pinta({{texto, 100, 100, 1500}}, &runs);
  const std::string fuentes = probe::Ejecuta("pdffonts '" + pdf + "'");
  EXPECT_NE(fuentes.find("LiberationSans-Bold"), std::string::npos) << fuentes;
  EXPECT_NE(fuentes.find("LiberationSans "), std::string::npos) << fuentes;
  const auto ps = probe::Palabras(pdf);
  double xNombre = -1, xValor = -1, yBala = -1, yVineta = -1;
  for (const auto& p : ps) {
    if (p.texto == "Nombre") xNombre = p.x0;
    if (p.texto == "Valor") xValor = p.x0;
    if (p.texto == cp1252::ToUtf8("º"_w)) yBala = p.y0;
    if (p.texto == cp1252::ToUtf8("Viñeta"_w)) yVineta = p.y0;
  }
  // Columns: the second starts at the first's x + W (scaled) + the gap 8.
  EXPECT_NEAR(xNombre, 100 * kPt, 1.0);
  EXPECT_NEAR(xValor, (100 + Escala(200) + 8) * kPt, 1.0);
  // The bullet is painted half a font size lower than its text.
  EXPECT_GT(yBala, yVineta + 2);
}

TEST_F(XmlPdf, CentredAndRightBlocksAndWordsWiderThanTheirBox) {
  std::vector<std::vector<TXMlLinea>> runs;
  Pinta({{"<center>Centro</center>", 0, 100, 1000},
         {"<right>Derecha</right>", 0, 300, 1000},
         {"<doc><p><center>Unapalabramuchisimomaslargaquesucaja y otra</center></p></doc>", 0, 500, 100}},
        &runs);
  const TXMlLinea& c = runs[0].front();
  EXPECT_NEAR(c.X + c.Ancho / 2.0, 500, 1.0);
  const TXMlLinea& r = runs[1].front();
  EXPECT_EQ(r.X + r.Ancho, 1000);
  // Block flow places a too-wide word in pieces and ends.
  std::string junto;
  for (const auto& x : runs[2]) {
    junto += x.Texto + "|";
    EXPECT_LE(x.X + x.Ancho, 100) << x.Texto;
  }
  EXPECT_EQ(junto, "Unap|alabra|muchi|simo|masla|rgaqu|esuca|ja y|otra|");
  EXPECT_GT(runs[2].size(), 2u);
}

TEST_F(XmlPdf, CodabarRunsPaintAsBarcodes) {
  const std::string pdf = Pinta({{"<doc><p>Muestra <name name=CODABAR>123456</name></p></doc>", 200, 200, 1500}});
  probe::Ejecuta("pdftoppm -r 300 -gray '" + pdf + "' '" + dir_ + "/p'");
  std::string leido;
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    if (e.path().extension() == ".pgm") leido += probe::Ejecuta("zbarimg -q '" + e.path().string() + "' 2>/dev/null");
  EXPECT_EQ(leido, "Codabar:A123456B\n");
}

}  // namespace
