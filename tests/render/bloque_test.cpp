// XML page blocks: the item helpers, re-stacking of the top items, and
// blocks drawn on PDF pages through the layout component: positions read
// with pdftotext -bbox, pictures counted with pdfimages, rectangles by the
// pixels of pdftoppm; bad items leave the rest of the page drawn.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/base/Files.h"
#include "render/xml/BloqueXML.h"
#include "tests/platform/PictureFixtures.h"
#include "tests/render/PdfProbe.h"
#include "tests/render/RenderMarkup.h"

namespace {

using fixtures::MakeBmp8;
using fixtures::MakeJpeg;
using fixtures::TempDir;

TEST(BloqueXML, ItemHelpers) {
  EXPECT_EQ(XmlAlturaMaxima(""), 0);
  EXPECT_EQ(Inicial(""), 10000);
  EXPECT_EQ(Inicial("a=*|x,y,1,1|"), 10000);
  const std::string items = "a=*|10,50,100,20||0|#<p>x</p>\r\nb=r,|10,90,100,5|\r\n";
  EXPECT_EQ(XmlAlturaMaxima(items), 95);
  EXPECT_EQ(Inicial(items), 50);
  EXPECT_EQ(xmlSumata(items, "M", 64), "Ma=*|10,114,100,20||0|#<p>x</p>\r\nMb=r,|10,154,100,5|\r\n");
  // Items separated by the byte 254 read the same; huge or broken
  // coordinates are bounded and count as 0.
  EXPECT_EQ(XmlAlturaMaxima("a=r,|1,2,3,4\xFE" "b=r,|1,99999999999,3,4"), 100004);
  EXPECT_EQ(XmlAlturaMaxima("a=r,|1,x,3,4|"), 4);
  EXPECT_EQ(LimpiaTexto("<doc><p> </p><p>Uno</p><p><b></b></p></doc>"), "<DOC><P>Uno</P></DOC>");
  EXPECT_EQ(LimpiaTexto("<doc><p></p></doc>"), "");
}

TEST(BloqueXML, TopItemsAreRestackedUnderTheHeaderOnlyWhenTheyStartAboveIt) {
  const std::string arriba = "e=*|10,300,100,20||0|#<doc><p></p></doc>\xFE" "t=*|10,300,200,20||0|#<doc><p>T</p></doc>";
  EXPECT_EQ(AjustaCabecera(arriba, 100), arriba);
  const std::string bajo = "e=*|10,10,100,20||0|#<doc><p></p></doc>\xFE"
                           "t=*|10,20,200,20||0|#<doc><p>Uno</p><p> </p></doc>\xFE"
                           "g=G|10,30,50,50|logo.bmp\xFE"
                           "u=*|15,60,300,40||0|#<doc><p>Dos</p></doc>";
  EXPECT_EQ(AjustaCabecera(bajo, 100),
            "t=*,0|10,102,200,20||0|#<DOC><P>Uno</P></DOC>\xFEu=*,0|15,122,300,20||0|#<DOC><P>Dos</P></DOC>");
}

class BloquePdf : public ::testing::Test {
 protected:
  std::string Pdf() const { return dir_.path + "b.pdf"; }
  int Render(const std::string& bloque) {
    harness::TOpciones o;
    o.dirImagenes = dir_.path;
    return harness::RenderizaPdf("<xml>" + bloque + "</xml>", Pdf(), o);
  }
  const probe::Palabra* Busca(const std::vector<probe::Palabra>& ps, const std::string& t) {
    for (const auto& p : ps)
      if (p.texto == t) return &p;
    return nullptr;
  }
  int Imagenes() {
    const std::string l = probe::Ejecuta("pdfimages -list '" + Pdf() + "'");
    return static_cast<int>(std::count(l.begin(), l.end(), '\n')) - 2;
  }
  TempDir dir_;
};

// Block units to PDF points: 1200 units for the 841.89-point page.
double Pt(int v) { return EscalaPDF(v) * 72.0 / 254; }

TEST_F(BloquePdf, GroupsArePlacedAsTheirRulesSay) {
  // Middle items starting at 50 under top items ending at 110 move by 64;
  // bottom items spanning 1000 to 1050 with pie 30 move by 120.
  const std::string b =
      "pie=30\r\n"
      "cbt=c=*|100,60,500,20||0|#<doc><p>Cabecera</p></doc>\xFE" "r1=r,|100,90,400,20|\r\n"
      "mode=m=*|100,50,500,20||0|#<doc><p>Medio</p></doc>\xFE" "m2=*|100,80,500,20||0|#<doc><p>Segundo</p></doc>\r\n"
      "resulta=v=*|100,500,600,40||0|#<doc><p>Resultado <b>NEGATIVO</b></p></doc>\r\n"
      "piet=p=*|100,1000,500,20||0|#<doc><p>Pie</p></doc>\xFE" "p2=r,|100,1040,300,10|\r\n";
  ASSERT_EQ(Render(b), 1);
  const auto ps = probe::Palabras(Pdf());
  struct Caso {
    const char* texto;
    int y;
  } casos[] = {{"Cabecera", 60}, {"Medio", 50 + 64}, {"Segundo", 80 + 64}, {"Resultado", 500}, {"Pie", 1120}};
  for (const auto& c : casos) {
    const probe::Palabra* p = Busca(ps, c.texto);
    ASSERT_TRUE(p) << c.texto;
    EXPECT_NEAR(p->x0, Pt(100), 1.5) << c.texto;
    EXPECT_NEAR(p->y0, Pt(c.y), 4.0) << c.texto;  // the text cell's top against the glyphs' top
  }
  // Rectangles: black inside, white beyond; the height of "r" is in canvas units.
  const probe::Imagen im = probe::Pinta(Pdf(), 1);
  const int x = static_cast<int>(Pt(100)) + 3;
  EXPECT_EQ(im.Pixel(x, static_cast<int>(Pt(90)) + 2), 0x000000u);
  EXPECT_EQ(im.Pixel(x, static_cast<int>(Pt(90) + 20 * 72.0 / 254) + 2), 0xFFFFFFu);
  EXPECT_EQ(im.Pixel(x, static_cast<int>(Pt(1160)) + 1), 0x000000u);
  EXPECT_EQ(im.Pixel(static_cast<int>(Pt(100 + 300)) + 2, static_cast<int>(Pt(1160)) + 1), 0xFFFFFFu);
  EXPECT_EQ(probe::Ejecuta("qpdf --check '" + Pdf() + "' >/dev/null 2>&1; echo $?"), "0\n");
}

TEST_F(BloquePdf, TopItemsAboveThePageHeaderAreRestackedUnderIt) {
  const std::string doc =
      "<!--ZENTA CAB--><H1>Cabecera del informe</H1><!--ZENTA /CAB-->a<xml>"
      "cbt=e=*|100,10,500,20||0|#<doc><p> </p></doc>\xFEt=*|100,20,500,20||0|#<doc><p>Uno</p><p></p></doc>\xFE"
      "g=G|100,30,50,50|logo.bmp\xFEu=*|100,40,500,40||0|#<doc><p>Dos</p></doc>\r\n</xml>";
  files::WriteWhole(dir_.path + "logo.bmp", MakeBmp8(20, 20, 0x000000, 0xFFFFFF));
  TPdfBox box;
  box.FileName = Pdf();
  TVelorHTML h;
  h.LienzoPDF = &box.Canvas();
  harness::TOpciones o;
  o.dirImagenes = dir_.path;
  harness::Configura(h, o, doc);
  h.Procesa();
  ASSERT_EQ(h.Paginas, 2);
  box.BeginDoc();
  h.Visualiza(1, 0);
  box.NewPage();
  h.Visualiza(2, 0);
  box.EndDoc();
  const int t = rEscalaPDF(h.AltoCabecera + 100);
  ASSERT_GT(t, 45);
  const auto ps = probe::Palabras(Pdf());
  const probe::Palabra* uno = Busca(ps, "Uno");
  const probe::Palabra* dos = Busca(ps, "Dos");
  ASSERT_TRUE(uno && dos);
  EXPECT_NEAR(uno->y0, Pt(t + 2), 4.0);
  EXPECT_NEAR(dos->y0, Pt(t + 22), 4.0);
  EXPECT_EQ(Imagenes(), 0);  // the picture is dropped
}

TEST_F(BloquePdf, RasterCanvasPlacesItemsByTheMarginsAndTheScale) {
  const std::string doc = "<xml>resulta=r=r,|400,300,200,50|\xFE"
                          "t=*|400,600,400,40||0|#<doc><p><b>TEXTO</b></p></doc>\r\n</xml>";
  TRasterCanvas lienzo(794, 1123, 254);
  TVelorHTML h;
  h.Lienzo = &lienzo;
  harness::Configura(h, {}, doc);
  h.Procesa();
  ASSERT_EQ(h.Paginas, 1);
  h.Visualiza(1, 0);
  // Rectangle: x from (400 - 150) x 21/8, y from 100 + 300 x 21/8, 200 x
  // 21/8 wide and 50 - 1 units high (tenths of a millimetre, 96 pixels to the inch).
  auto px = [](int v) { return v * 96 / 254; };
  const int x0 = (400 - 150) * 21 / 8, y0 = 100 + 300 * 21 / 8;
  EXPECT_EQ(lienzo.Pixel(px(x0 + 5), px(y0 + 5)), clBlack);
  EXPECT_EQ(lienzo.Pixel(px(x0 + 200 * 21 / 8 - 5), px(y0 + 44)), clBlack);
  EXPECT_EQ(lienzo.Pixel(px(x0 - 5), px(y0 + 5)), clWhite);
  EXPECT_EQ(lienzo.Pixel(px(x0 + 5), px(y0 + 55)), clWhite);
  // The rich text paints dark pixels in its box.
  int oscuros = 0;
  const int tx = px((400 - 150) * 21 / 8), ty = px(100 + 600 * 21 / 8);
  for (int y = ty; y < ty + 20; ++y)
    for (int x = tx; x < tx + 80; ++x) oscuros += lienzo.Pixel(x, y) == clBlack ? 1 : 0;
  EXPECT_GT(oscuros, 20);
}

TEST_F(BloquePdf, RasterBottomItemsEndAtTheComponentsPageLength) {
  // A page 1100 units long with a usable height of 900: a bottom item at y 50,
  // 50 high, with pie 0 moves by 1100 - 100 to start at 1050 (not at 850).
  const std::string doc = "<xml>pie=0\r\npiet=b=r,|400,50,200,50|\r\n</xml>";
  TRasterCanvas lienzo(794, 1123, 254);
  TVelorHTML h;
  h.Lienzo = &lienzo;
  harness::TOpciones o;
  o.margenes = {150, 100, 1950, 1000};
  harness::Configura(h, o, doc);
  h.LargoTotal = 1100;
  h.Procesa();
  ASSERT_EQ(h.Paginas, 1);
  h.Visualiza(1, 0);
  auto px = [](int v) { return v * 96 / 254; };
  const int x = px((400 - 150) * 21 / 8 + 20);
  const int y = 100 + 1050 * 21 / 8;
  EXPECT_EQ(lienzo.Pixel(x, px(y + 20)), clBlack);
  EXPECT_EQ(lienzo.Pixel(x, px(y - 20)), clWhite);
  EXPECT_EQ(lienzo.Pixel(x, px(100 + 850 * 21 / 8 + 20)), clWhite);  // not against the usable height
}

TEST_F(BloquePdf, PicturesFromFilesAndQueries) {
  files::WriteWhole(dir_.path + "foto.jpg", MakeJpeg(40, 30));
  files::WriteWhole(dir_.path + "logo.bmp", MakeBmp8(20, 20, 0x000000, 0xFFFFFF));
  // No hook: the query picture draws nothing.
  ASSERT_EQ(Render("resulta=q=G|100,100,100,100|#SELECT FOTO FROM X\r\n"), 1);
  EXPECT_EQ(Imagenes(), 0);

  const std::string b =
      "resulta=a=G|100,100,100,100|foto.jpg\xFE" "b=G|300,100,100,100|LOGO.BMP\xFE"
      "f=G|100,600,100,100|#SELECT FOTO FROM X\xFE" "v=G|300,600,100,100|#SELECT NADA FROM X\xFE"
      "g=*|100,800,500,40||0|#<doc><p>Sigue</p></doc>\r\n";
  std::vector<std::string> fuentes;
  std::string jpeg = MakeJpeg(16, 16);
  harness::TOpciones o;
  o.dirImagenes = dir_.path;
  TPdfBox box;
  box.FileName = Pdf();
  TVelorHTML h;
  h.LienzoPDF = &box.Canvas();
  const std::string doc = "<xml>" + b + "</xml>";
  harness::Configura(h, o, doc);
  h.OnLeeGrafico = [&](const std::string& f, std::string& bytes) {
    fuentes.push_back(f);
    bytes = f.find("NADA") == std::string::npos ? jpeg : "";
  };
  // A component made afterwards (as a page background is) has no reader of
  // its own and leaves this one's alone.
  TVelorHTML otro;
  EXPECT_FALSE(otro.OnLeeGrafico);
  h.Procesa();
  box.BeginDoc();
  h.Visualiza(1, 0);
  box.EndDoc();
  EXPECT_EQ(fuentes, (std::vector<std::string>{"#SELECT FOTO FROM X", "#SELECT NADA FROM X"}));
  // The JPEG file, the bitmap found ignoring case and the query's picture; a
  // query without bytes draws nothing.
  EXPECT_EQ(Imagenes(), 3);
  const auto ps = probe::Palabras(Pdf());
  EXPECT_TRUE(Busca(ps, "Sigue"));
}

// A picture of the page must not vanish from it: one named that cannot be
// loaded stops the page, and the caller hears of it.
TEST_F(BloquePdf, PictureThatCannotBeLoadedStopsThePage) {
  files::WriteWhole(dir_.path + "rota.jpg", MakeJpeg(40, 30).substr(0, 40));
  files::WriteWhole(dir_.path + "rota.bmp", "BM no es un mapa de bits");
  files::WriteWhole(dir_.path + "foto.jpg", MakeJpeg(40, 30));
  std::string jpeg = MakeJpeg(16, 16);
  for (const char* fuente : {"no-hay.bmp", "rota.jpg", "rota.bmp", "../etc/foto.jpg", "#SELECT ROTA FROM X"}) {
    SCOPED_TRACE(fuente);
    TPdfBox box;
    box.FileName = Pdf();
    TVelorHTML h;
    h.LienzoPDF = &box.Canvas();
    harness::TOpciones o;
    o.dirImagenes = dir_.path;
    const std::string doc = std::string("<xml>resulta=g=*|100,100,500,40||0|#<doc><p>Bien</p></doc>\xFE"
                                        "i=G|100,400,100,100|") + fuente + "\r\n</xml>";
    harness::Configura(h, o, doc);
    h.OnLeeGrafico = [&](const std::string&, std::string& bytes) { bytes = jpeg.substr(0, 30); };
    h.Procesa();
    box.BeginDoc();
    EXPECT_THROW(h.Visualiza(1, 0), EImagenXML);
  }
}

TEST_F(BloquePdf, RichTextThatDoesNotReadStopsThePage) {
  // A text of a result must not vanish from the page: the caller hears of it.
  for (const char* texto : {"<doc><p>Mal</b></p></doc>", "<doc><p>Mal</doc>"}) {
    TPdfBox box;
    box.FileName = Pdf();
    TVelorHTML h;
    h.LienzoPDF = &box.Canvas();
    const std::string doc = std::string("<xml>resulta=g=*|100,100,500,40||0|#<doc><p>Bien</p></doc>\xFE"
                                        "e=*|100,400,500,40||0|#") + texto + "\r\n</xml>";
    harness::Configura(h, {}, doc);
    h.Procesa();
    box.BeginDoc();
    EXPECT_THROW(h.Visualiza(1, 0), ETextoXML) << texto;
  }
}

}  // namespace
