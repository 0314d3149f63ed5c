#include "platform/draw/Canvas.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/text/Cp1252.h"
#include "platform/draw/Fonts.h"
#include "platform/draw/PdfBox.h"
#include "platform/draw/Picture.h"
#include "platform/draw/SymbolFont.h"
#include "platform/base/SysUtils.h"
#include "tests/platform/PictureFixtures.h"

namespace {

// Arial 10 pt on the PDF canvas (tenths of a millimetre): the advance of
// "Hello" is 80.39 units, ascent 31.94 and descent 7.48, as the layout reads them.
TEST(Canvas, Arial10MetricsOnThePdfCanvas) {
  TPdfBox box;
  TCanvas& c = box.Canvas();
  c.Font().Name = "Arial";
  c.Font().Size = 10;
  EXPECT_NEAR(c.TextWidthF("Hello"), 80.39, 0.05);
  EXPECT_EQ(c.TextWidth("Hello"), 80);
  EXPECT_EQ(c.TextHeight("H"), 39);
  c.Font().Style = fsBold;
  EXPECT_GT(c.TextWidthF("Hello"), 80.39 + 2);
  c.Font().Style = 0;
  c.Font().Size = 20;
  EXPECT_NEAR(c.TextWidthF("Hello"), 2 * 80.39, 0.1);
}

TEST(Canvas, RasterCanvasInPdfUnitsMeasuresLikeThePdf) {
  TRasterCanvas r(794, 1123, 254);
  TPdfBox box;
  for (const char* face : {"Arial", "Times New Roman", "Courier New"}) {
    r.Font().Name = box.Canvas().Font().Name = face;
    r.Font().Size = box.Canvas().Font().Size = 12;
    const std::string text = "Hemoglobina glicosilada 6,5 % (ñ)"_w;
    EXPECT_DOUBLE_EQ(r.TextWidthF(text), box.Canvas().TextWidthF(text)) << face;
    EXPECT_EQ(r.TextHeight("H"), box.Canvas().TextHeight("H")) << face;
  }
  // A pixel canvas measures in pixels: 96/254 of the same widths.
  TRasterCanvas px(100, 100);
  px.Font().Size = 10;
  EXPECT_NEAR(px.TextWidthF("Hello"), 80.39 * 96 / 254, 0.05);
}

// The layout adds up widths a great many times; the canvas works them out
// from each byte's glyph advance. They must be cairo's own measure of the
// whole text, for every byte of the code page, in every face and size form.
class Medidor : public TRasterCanvas {
 public:
  Medidor() : TRasterCanvas(200, 100, 254) {}
  double Cairo(std::string_view text1252) {
    TextHeight("");  // applies the current font
    const std::string utf8 = EsSymbol(Font().Name) ? symbolfont::ToUtf8(text1252) : cp1252::ToUtf8(text1252);
    cairo_text_extents_t te;
    cairo_text_extents(Context(), utf8.c_str(), &te);
    return te.x_advance;
  }
  static bool EsSymbol(const std::string& n) { return symbolfont::EsSymbol(n); }
};

TEST(Canvas, WidthsAddUpAsCairoMeasuresTheWholeText) {
  std::string todos;
  for (int b = 1; b < 256; ++b) todos += static_cast<char>(b);
  const std::vector<std::string> textos{
      "Hemoglobina glicosilada 6,5 % (ñ)"_w, "  \tAV  To WA.", todos, "x", "",
      "Valor\xA0modificado \x80 \x81 \x9F \xFF"};
  const struct {
    const char* face;
    int size, height;
    unsigned style;
  } fuentes[] = {{"Arial", 10, 0, 0},          {"Arial", 10, 0, fsBold},  {"Arial", 7, 0, fsItalic | fsUnderline},
                 {"Times New Roman", 12, 0, 0}, {"Courier New", 9, 0, 0}, {"Symbol", 11, 0, 0},
                 {"Arial", 10, 50, 0},          {"Arial", 10, -40, fsBold}, {"Fuente Que No Existe", 8, 0, 0}};
  Medidor m;
  for (const auto& f : fuentes) {
    m.Font().Name = f.face;
    m.Font().Size = f.size;
    m.Font().Height = f.height;
    m.Font().Style = f.style;
    for (const std::string& t : textos) {
      const double cairo = m.Cairo(t);
      EXPECT_NEAR(m.TextWidthF(t), cairo, 1e-9) << f.face << " " << f.size << "/" << f.height << " " << t;
      EXPECT_EQ(m.TextWidth(t), static_cast<int>(std::lround(cairo))) << f.face;
    }
  }
  // A NUL byte ends the text, as it ends cairo's.
  m.Font() = TFont{};
  EXPECT_DOUBLE_EQ(m.TextWidthF(std::string("ab\0cd", 5)), m.TextWidthF("ab"));
}

TEST(Canvas, MissingFamilyFallsBackOnceAndIsReported) {
  EXPECT_EQ(fonts::NumFuentes("Arial"), 1);
  EXPECT_EQ(fonts::NumFuentes("Courier New"), 1);
  EXPECT_EQ(fonts::NumFuentes("Fuente Que No Existe"), 0);
  EXPECT_GT(fonts::NumFuentes(""), 3);
  TPdfBox box;
  TCanvas& c = box.Canvas();
  std::vector<std::string> avisos;
  c.OnAviso = [&](const std::string& m) { avisos.push_back(m); };
  c.Font().Name = "Fuente Que No Existe";
  const double w = c.TextWidthF("Hello");
  c.Font().Size = 12;
  c.TextWidthF("Hello");
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_NE(avisos[0].find("Fuente Que No Existe"), std::string::npos);
  EXPECT_NE(avisos[0].find(fonts::FuenteReserva()), std::string::npos);
  EXPECT_NEAR(w, 80.39, 0.05);  // the fallback has Arial's widths
}

TEST(Canvas, RasterDrawsRectanglesPicturesAndText) {
  TRasterCanvas r(200, 100);
  r.Brush().Color = 0x0000FF;  // red
  r.FillRect({10, 10, 30, 30});
  EXPECT_EQ(r.Pixel(20, 20), 0x0000FF);
  EXPECT_EQ(r.Pixel(31, 20), clWhite);  // right edge excluded

  r.Brush().Style = bsClear;
  r.Pen().Color = 0xFF0000;
  r.Pen().Width = 2;
  r.Pen().Style = psInsideFrame;
  r.Rectangle(40, 10, 60, 30);
  EXPECT_EQ(r.Pixel(40, 20), 0xFF0000);
  EXPECT_EQ(r.Pixel(50, 20), clWhite);  // clear brush leaves the inside

  const TPicture pic = TPicture::LoadGIF(fixtures::MakeGif(4, 1));
  r.StretchDraw({70, 10, 110, 20}, pic);  // four stripes 10 pixels wide
  EXPECT_EQ(r.Pixel(85, 15), 0x0000FF);
  EXPECT_EQ(r.Pixel(105, 15), 0xFF0000);

  r.Brush().Style = bsSolid;
  r.Brush().Color = 0x00FFFF;  // yellow cell behind the text
  r.Font().Color = clBlack;
  r.Font().Size = 14;
  r.TextOut(10, 50, "Wg");
  EXPECT_EQ(r.Pixel(10 + r.TextWidth("Wg") - 1, 51), 0x00FFFF);
  int dark = 0;
  for (int x = 10; x < 10 + r.TextWidth("Wg"); ++x)
    for (int y = 50; y < 50 + r.TextHeight("Wg"); ++y) dark += (r.Pixel(x, y) & 0xFF) < 80;
  EXPECT_GT(dark, 20);
}

// Plain texts are drawn together, later than they are written: whatever is
// drawn after them must still cover them, a clip must still cut them, and
// every way out of the canvas must show them.
TEST(Canvas, TextsHeldBackAreDrawnBeforeWhatComesAfterThem) {
  auto oscuros = [](const TRasterCanvas& r, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int x = x1; x < x2; ++x)
      for (int y = y1; y < y2; ++y) n += (r.Pixel(x, y) & 0xFF) < 80;
    return n;
  };
  TRasterCanvas r(300, 120);
  r.Brush().Style = bsClear;
  r.Font().Size = 20;
  r.Font().Color = clBlack;
  r.TextOut(10, 10, "MMMM");
  r.TextOut(10, 60, "MMMM");  // the same run
  const int w = r.TextWidth("MMMM"), h = r.TextHeight("M");
  r.Brush().Style = bsSolid;
  r.Brush().Color = clWhite;
  r.FillRect({0, 0, 300, 10 + h});  // covers the first line
  EXPECT_EQ(oscuros(r, 10, 10, 10 + w, 10 + h), 0);
  EXPECT_GT(oscuros(r, 10, 60, 10 + w, 60 + h), 20);

  // A text in a box is cut by the box.
  r.Brush().Style = bsClear;
  r.TextRect({150, 10, 170, 10 + h}, 150, 10, "MMMM");
  EXPECT_GT(oscuros(r, 150, 10, 170, 10 + h), 5);
  EXPECT_EQ(oscuros(r, 171, 10, 150 + w, 10 + h), 0);

  // Another colour ends the run; a line drawn after a text lies over it.
  r.Font().Color = 0x0000FF;
  r.TextOut(150, 60, "MMMM");
  r.Pen().Color = 0xFF0000;
  r.Pen().Width = 3;
  r.Pen().Style = psSolid;
  r.MoveTo(150, 60 + h / 2);
  r.LineTo(150 + w, 60 + h / 2);
  EXPECT_EQ(r.Pixel(150 + w / 2, 60 + h / 2), 0xFF0000);
  int rojos = 0;
  for (int x = 150; x < 150 + w; ++x)
    for (int y = 60; y < 60 + h / 2 - 3; ++y) {
      const TColor c = r.Pixel(x, y);
      rojos += (c & 0xFF) > 200 && ((c >> 16) & 0xFF) < 80;
    }
  EXPECT_GT(rojos, 5);

  // The picture's bytes carry a text written last.
  TRasterCanvas solo(300, 120), blanco(300, 120);
  solo.Brush().Style = bsClear;
  solo.Font().Size = 20;
  solo.TextOut(10, 10, "MMMM");
  EXPECT_NE(solo.BMPBytes(), blanco.BMPBytes());
}

}  // namespace
