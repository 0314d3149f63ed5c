#include "platform/draw/PdfBox.h"

#include <gtest/gtest.h>
#include <qpdf/qpdf-c.h>

#include <cstdio>

#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "platform/draw/Picture.h"
#include "platform/base/SysUtils.h"
#include "tests/platform/PictureFixtures.h"

namespace {

std::string RunCommand(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// A PDF opened with qpdf's C interface (its C++ headers need C++17 with Clang 14).
struct Pdf {
  qpdf_data q = qpdf_init();
  Pdf(const std::string& file, const char* password = nullptr) {
    qpdf_set_suppress_warnings(q, QPDF_TRUE);
    code = qpdf_read(q, file.c_str(), password);
  }
  ~Pdf() { qpdf_cleanup(&q); }
  QPDF_ERROR_CODE code;
};

// The value of a name in a name tree (flat /Names or /Kids), or null.
qpdf_oh FindInNameTree(qpdf_data q, qpdf_oh node, const std::string& name) {
  qpdf_oh names = qpdf_oh_get_key(q, node, "/Names");
  if (qpdf_oh_is_array(q, names))
    for (int i = 0; i + 1 < qpdf_oh_get_array_n_items(q, names); i += 2)
      if (qpdf_oh_get_utf8_value(q, qpdf_oh_get_array_item(q, names, i)) == name)
        return qpdf_oh_get_array_item(q, names, i + 1);
  qpdf_oh kids = qpdf_oh_get_key(q, node, "/Kids");
  if (qpdf_oh_is_array(q, kids))
    for (int i = 0; i < qpdf_oh_get_array_n_items(q, kids); ++i) {
      qpdf_oh found = FindInNameTree(q, qpdf_oh_get_array_item(q, kids, i), name);
      if (!qpdf_oh_is_null(q, found)) return found;
    }
  return qpdf_oh_new_null(q);
}

// The page object (by object number) that a named destination points to.
int DestinationPage(qpdf_data q, const std::string& name) {
  qpdf_oh dests = qpdf_oh_get_key(q, qpdf_oh_get_key(q, qpdf_get_root(q), "/Names"), "/Dests");
  if (!qpdf_oh_is_dictionary(q, dests)) return -1;
  qpdf_oh d = FindInNameTree(q, dests, name);
  if (qpdf_oh_is_dictionary(q, d)) d = qpdf_oh_get_key(q, d, "/D");
  return qpdf_oh_is_array(q, d) ? qpdf_oh_get_object_id(q, qpdf_oh_get_array_item(q, d, 0)) : -1;
}

TEST(PdfBox, LinkOnPageOneResolvesToDestinationOnPageTwo) {
  fixtures::TempDir dir;
  TPdfBox box;
  box.FileName = dir.path + "enlace.pdf";
  box.BeginDoc();
  TCanvas& c = box.Canvas();
  c.TextOut(100, 100, "Ir a resultados");
  c.SetLink(100, 100, 400, 140, "R7");
  box.NewPage();
  c.TextOut(100, 1500, "Resultados");
  c.DefineName(100, 1500, "R7");
  c.DefineName(100, 1600, "R7");  // a second definition keeps the first
  box.EndDoc();

  Pdf pdf(box.FileName);
  ASSERT_EQ(pdf.code, QPDF_SUCCESS);
  qpdf_data q = pdf.q;
  ASSERT_EQ(qpdf_get_num_pages(q), 2);
  qpdf_oh annots = qpdf_oh_get_key(q, qpdf_get_page_n(q, 0), "/Annots");
  ASSERT_TRUE(qpdf_oh_is_array(q, annots));
  ASSERT_EQ(qpdf_oh_get_array_n_items(q, annots), 1);
  qpdf_oh link = qpdf_oh_get_array_item(q, annots, 0);
  EXPECT_STREQ(qpdf_oh_get_name(q, qpdf_oh_get_key(q, link, "/Subtype")), "/Link");
  qpdf_oh dest = qpdf_oh_get_key(q, link, "/Dest");
  if (qpdf_oh_is_null(q, dest)) dest = qpdf_oh_get_key(q, qpdf_oh_get_key(q, link, "/A"), "/D");
  ASSERT_TRUE(qpdf_oh_is_string(q, dest));
  EXPECT_STREQ(qpdf_oh_get_utf8_value(q, dest), "R7");
  EXPECT_EQ(DestinationPage(q, "R7"), qpdf_oh_get_object_id(q, qpdf_get_page_n(q, 1)));
  // The link rectangle: 100..400 by 100..140 tenths of a millimetre from the top left.
  qpdf_oh rect = qpdf_oh_get_key(q, link, "/Rect");
  ASSERT_TRUE(qpdf_oh_is_array(q, rect));
  EXPECT_NEAR(qpdf_oh_get_numeric_value(q, qpdf_oh_get_array_item(q, rect, 0)), 100 * 72.0 / 254, 0.5);
  EXPECT_NEAR(qpdf_oh_get_numeric_value(q, qpdf_oh_get_array_item(q, rect, 1)),
              (2970 - 140) * 72.0 / 254, 0.5);

  const std::string check = RunCommand("qpdf --check '" + box.FileName + "' 2>&1");
  EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
}

TEST(PdfBox, FirstPageWithNothingDrawnStillEnds) {
  // A report whose first page draws nothing (a page block alone, for one):
  // text on page 2 only, and the same with a link and its destination.
  for (const bool enlace : {false, true}) {
    SCOPED_TRACE(enlace ? "with a link" : "text only");
    fixtures::TempDir dir;
    TPdfBox box;
    box.FileName = dir.path + "blanca.pdf";
    box.BeginDoc();
    box.NewPage();
    TCanvas& c = box.Canvas();
    c.TextOut(100, 100, "Resultado molecular");
    if (enlace) {
      c.SetLink(100, 100, 400, 140, "R1");
      box.NewPage();
      c.TextOut(100, 1500, "Interpretación"_w);
      c.DefineName(100, 1500, "R1");
    }
    box.EndDoc();
    Pdf pdf(box.FileName);
    ASSERT_EQ(pdf.code, QPDF_SUCCESS);
    EXPECT_EQ(qpdf_get_num_pages(pdf.q), enlace ? 3 : 2);
    if (enlace) {
      EXPECT_EQ(DestinationPage(pdf.q, "R1"), qpdf_oh_get_object_id(pdf.q, qpdf_get_page_n(pdf.q, 2)));
    }
    EXPECT_NE(RunCommand("pdftotext '" + box.FileName + "' -").find("Resultado molecular"), std::string::npos);
    const std::string check = RunCommand("qpdf --check '" + box.FileName + "' 2>&1");
    EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
    EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
  }
}

TEST(PdfBox, TextWithAccentsAndBulletExtracts) {
  const std::string kLinea = "• Análisis: ñandú, pingüino, 5 µg/dl, 37 ºC, 10 €"_w;
  ASSERT_EQ(static_cast<unsigned char>(kLinea[0]), 149);
  fixtures::TempDir dir;
  TPdfBox box;
  box.FileName = dir.path + "texto.pdf";
  box.BeginDoc();
  box.Canvas().Font().Size = 12;
  box.Canvas().TextOut(200, 200, kLinea);
  box.Canvas().Font().Name = "Courier New";
  box.Canvas().Font().Style = fsBold | fsItalic | fsUnderline;
  box.Canvas().TextOut(200, 300, "ÁÉÍÓÚ Ñ"_w);
  box.EndDoc();
  const std::string text = RunCommand("pdftotext -layout '" + box.FileName + "' -");
  EXPECT_NE(text.find(cp1252::ToUtf8(kLinea)), std::string::npos) << text;
  EXPECT_NE(text.find(cp1252::ToUtf8("ÁÉÍÓÚ Ñ"_w)), std::string::npos) << text;
  const std::string fonts = RunCommand("pdffonts '" + box.FileName + "'");
  EXPECT_NE(fonts.find("LiberationSans"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("LiberationMono-BoldItalic"), std::string::npos) << fonts;
}

TEST(PdfBox, SymbolFontLettersComeOutAsGreekAndSigns) {
  // Symbol-coded bytes: letters are Greek, 0xB1 plus-minus, 0xA3 less or
  // equal, 0xB0 degree; a face change back to Arial reads bytes as usual.
  const struct {
    std::string symbol;
    const char* utf8;
  } kCasos[] = {
      {"ab-g", "\u03B1\u03B2\u2212\u03B3"},
      {"m\xB1\xA3\xB0", "\u03BC\u00B1\u2264\u00B0"},
      {"WQ", "\u03A9\u0398"},
  };
  fixtures::TempDir dir;
  TPdfBox box;
  box.FileName = dir.path + "symbol.pdf";
  box.BeginDoc();
  int y = 200;
  for (const auto& c : kCasos) {
    box.Canvas().Font().Name = "Symbol";
    box.Canvas().TextOut(200, y, c.symbol);
    box.Canvas().Font().Name = "Arial";
    box.Canvas().TextOut(1200, y, "ab");
    y += 100;
  }
  box.EndDoc();
  const std::string text = RunCommand("pdftotext -layout '" + box.FileName + "' -");
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.utf8);
    EXPECT_NE(text.find(std::string(c.utf8) + " "), std::string::npos) << text;
  }
  EXPECT_NE(text.find("ab"), std::string::npos) << text;
  // The Greek letters are drawn from a face that has them, not the fallback.
  const std::string fonts = RunCommand("pdffonts '" + box.FileName + "'");
  EXPECT_NE(fonts.find("LiberationSerif"), std::string::npos) << fonts;
}

TEST(PdfBox, UserPasswordAllowsPrintAndCopyOnly) {
  fixtures::TempDir dir;
  TPdfBox box;
  box.FileName = dir.path + "clave.pdf";
  box.SetUserPassword("p4ss");
  box.BeginDoc();
  box.Canvas().TextOut(100, 100, "Informe");
  box.EndDoc();
  EXPECT_NE(Pdf(box.FileName).code & QPDF_ERRORS, 0);  // no password, no document
  Pdf pdf(box.FileName, "p4ss");
  ASSERT_EQ(pdf.code & QPDF_ERRORS, 0);
  EXPECT_TRUE(qpdf_is_encrypted(pdf.q));
  EXPECT_TRUE(qpdf_allow_print_high_res(pdf.q));
  EXPECT_TRUE(qpdf_allow_extract_all(pdf.q));
  EXPECT_FALSE(qpdf_allow_modify_other(pdf.q));
  EXPECT_FALSE(qpdf_allow_modify_annotation(pdf.q));
  const std::string info = RunCommand("pdfinfo -upw p4ss '" + box.FileName + "'");
  EXPECT_NE(info.find("print:yes copy:yes change:no addNotes:no"), std::string::npos) << info;
}

TEST(PdfBox, JpegIsEmbeddedAsItIs) {
  fixtures::TempDir dir;
  const std::string jpeg = fixtures::MakeJpeg(40, 20);
  TPdfBox box;
  box.FileName = dir.path + "foto.pdf";
  box.BeginDoc();
  box.Canvas().StretchDraw({100, 100, 500, 300}, TPicture::LoadJPEG(jpeg));
  box.EndDoc();
  EXPECT_NE(files::ReadWhole(box.FileName).find(jpeg), std::string::npos);
  const std::string list = RunCommand("pdfimages -list '" + box.FileName + "'");
  EXPECT_NE(list.find("jpeg"), std::string::npos) << list;
}

TEST(PdfBox, FailuresRaiseAndLeaveNoFile) {
  fixtures::TempDir dir;
  TPdfBox box;
  EXPECT_THROW(box.NewPage(), Exception);
  EXPECT_THROW(box.EndDoc(), Exception);
  EXPECT_THROW(box.BeginDoc(), Exception);  // no file name
  box.FileName = dir.path + "no/existe/informe.pdf";
  box.BeginDoc();
  box.Canvas().TextOut(10, 10, "x");
  EXPECT_THROW(box.EndDoc(), Exception);
  EXPECT_FALSE(files::FileExists(box.FileName));
  // A text with a byte that Windows-1252 leaves undefined still draws.
  box.FileName = dir.path + "bien.pdf";
  box.BeginDoc();
  box.Canvas().TextOut(10, 10, "a\x81z");
  box.EndDoc();
  EXPECT_TRUE(files::FileExists(box.FileName));
}

}  // namespace

namespace {

// The rectangles the page's content paints ("re" operators), the document's
// white corner point included.
int Rectangulos(const std::string& file) {
  const std::string qdf = RunCommand("qpdf --qdf --object-streams=disable '" + file + "' - 2>/dev/null");
  int n = 0;
  for (std::size_t at = qdf.find(" re\n"); at != std::string::npos; at = qdf.find(" re\n", at + 1)) ++n;
  for (std::size_t at = qdf.find(" re f\n"); at != std::string::npos; at = qdf.find(" re f\n", at + 1)) ++n;
  return n;
}

}  // namespace

// A text's cell that the fill just made covers, a point clear of its edges,
// is not painted again; any other cell is, and on a raster canvas both leave
// the pixels they would.
TEST(PdfBox, ATextCellInsideTheFillJustMadeIsNotPaintedAgain) {
  constexpr TColor gris = 0xDDDDDD;
  const struct {
    const char* caso;
    TColor celda;
    int x, y;       // the text's top left corner; the fill is 100..900 by 100..300
    bool entre;     // a line drawn between the fill and the text
    int pintadas;   // rectangles the page paints besides the white point
  } casos[] = {
      {"inside", gris, 200, 150, false, 1},
      {"another colour", 0xCCCCCC, 200, 150, false, 2},
      {"on the left edge", gris, 100, 150, false, 2},
      {"past the bottom", gris, 200, 280, false, 2},
      {"a line between", gris, 200, 150, true, 2},
  };
  fixtures::TempDir dir;
  for (const auto& c : casos) {
    auto dibuja = [&](TCanvas& k, bool celda) {
      k.Brush().Style = bsSolid;
      k.Brush().Color = gris;
      k.FillRect({100, 100, 900, 300});
      if (c.entre) {
        k.Pen().Color = gris;
        k.MoveTo(950, 10);
        k.LineTo(990, 10);
      }
      k.Brush().Color = c.celda;
      k.Brush().Style = celda ? bsSolid : bsClear;
      k.Font().Size = 10;
      k.TextOut(c.x, c.y, "Resultado");
    };
    TPdfBox box;
    box.FileName = dir.path + "celda.pdf";
    box.BeginDoc();
    dibuja(box.Canvas(), true);
    box.EndDoc();
    EXPECT_EQ(Rectangulos(box.FileName), 1 + c.pintadas) << c.caso;
    // The raster canvas in PDF units: the cell shows only where the fill
    // does not paint it already.
    TRasterCanvas con(400, 150, 254), sin(400, 150, 254);
    dibuja(con, true);
    dibuja(sin, false);
    const bool igual = con.BMPBytes() == sin.BMPBytes();
    EXPECT_EQ(igual, c.pintadas == 1 || c.entre) << c.caso;
  }
}
