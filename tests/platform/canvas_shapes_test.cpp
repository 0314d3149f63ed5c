/*
 * Draws on small white raster canvases and reads single pixels back, which pins the edge rules of
 * lines, filled shapes and text boxes. Drawing goes by state: a test sets the pen, brush or font
 * first, and later calls use it until it changes. Two scan helpers find how far text reaches, and
 * the last test takes a raster out to BMP and JPEG and back through TPicture.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/draw/Canvas.h"
#include "platform/base/Files.h"
#include "platform/draw/Picture.h"
#include "platform/base/SysUtils.h"

namespace {

constexpr TColor kRed = 0x0000FF, kGreen = 0x008000, kBlue = 0xFF0000, kGrey = 0x999999;

TEST(CanvasShapes, LinesCoverWholePixelsUpToTheirEnd) {
  TRasterCanvas c(40, 30);
  c.Pen().Color = kRed;
  c.MoveTo(5, 10);
  c.LineTo(20, 10);  // pixels 5..19 of row 10
  c.Pen().Color = kBlue;
  // The first line left the pen at (20, 10) without painting that pixel, so this line owns the
  // corner: the joint is blue and no pixel is drawn twice.
  c.LineTo(20, 25);  // pixels 10..24 of column 20, starting at the pen position
  EXPECT_EQ(c.PenPos().X, 20);
  EXPECT_EQ(c.PenPos().Y, 25);
  EXPECT_EQ(c.Pixel(5, 10), kRed);
  EXPECT_EQ(c.Pixel(19, 10), kRed);
  EXPECT_EQ(c.Pixel(4, 10), clWhite);
  EXPECT_EQ(c.Pixel(12, 9), clWhite);
  EXPECT_EQ(c.Pixel(12, 11), clWhite);
  EXPECT_EQ(c.Pixel(20, 10), kBlue);
  EXPECT_EQ(c.Pixel(20, 24), kBlue);
  EXPECT_EQ(c.Pixel(20, 25), clWhite);
  // Backwards: from the start pixel towards the end, the end left out.
  c.Pen().Color = kGreen;
  c.MoveTo(30, 2);
  c.LineTo(25, 2);
  EXPECT_EQ(c.Pixel(30, 2), kGreen);
  EXPECT_EQ(c.Pixel(26, 2), kGreen);
  EXPECT_EQ(c.Pixel(25, 2), clWhite);
}

TEST(CanvasShapes, DottedPenLeavesGapsAndAClearPenDrawsNothing) {
  TRasterCanvas c(60, 10);
  c.Pen().Color = kRed;
  c.Pen().Style = psDot;
  c.MoveTo(0, 5);
  c.LineTo(60, 5);
  int red = 0, white = 0;
  for (int x = 0; x < 60; ++x) {
    red += c.Pixel(x, 5) == kRed;
    white += c.Pixel(x, 5) == clWhite;
  }
  // The two counts add up to the whole row of 60, so no pixel may be a blend of red and white.
  EXPECT_EQ(red, 30);
  EXPECT_EQ(white, 30);
  EXPECT_EQ(c.Pixel(0, 5), kRed);
  EXPECT_EQ(c.Pixel(3, 5), clWhite);
  c.Pen().Style = psClear;
  c.MoveTo(0, 8);
  c.LineTo(60, 8);
  for (int x = 0; x < 60; ++x) ASSERT_EQ(c.Pixel(x, 8), clWhite) << x;
}

TEST(CanvasShapes, PolygonEllipseAndWedgesFillWithTheBrush) {
  TRasterCanvas c(120, 120);
  c.Pen().Style = psClear;
  c.Brush().Color = kGreen;
  // The long side is x + y = 60: (15, 15) adds up to 30 and lies inside, (45, 45) to 90 and lies
  // beyond.
  c.Polygon({{10, 10}, {50, 10}, {10, 50}});  // a right triangle
  EXPECT_EQ(c.Pixel(15, 15), kGreen);
  EXPECT_EQ(c.Pixel(45, 45), clWhite);

  c.Brush().Color = kGrey;
  c.Ellipse(60, 60, 100, 100);
  EXPECT_EQ(c.Pixel(80, 80), kGrey);
  EXPECT_EQ(c.Pixel(62, 62), clWhite);  // corner of the box, outside the disc

  // Wedge counter-clockwise from the ray to the top to the ray to the left:
  // the top left quarter of the disc.
  c.Brush().Color = kRed;
  // The box gives centre (20, 80) and radius 20, and the rays end at (20, 60) and (0, 80). The
  // four pixels read are 8 off the centre both ways, one in each quarter.
  c.Pie(0, 60, 40, 100, 20, 60, 0, 80);
  EXPECT_EQ(c.Pixel(12, 72), kRed);
  EXPECT_EQ(c.Pixel(28, 72), clWhite);
  EXPECT_EQ(c.Pixel(12, 88), clWhite);
  EXPECT_EQ(c.Pixel(28, 88), clWhite);
  // The same ray twice: the whole disc.
  c.Brush().Color = kBlue;
  c.Pie(60, 0, 100, 40, 100, 20, 100, 20);
  EXPECT_EQ(c.Pixel(70, 10 + 10), kBlue);
  EXPECT_EQ(c.Pixel(90, 30), kBlue);
}

// Goes column by column and stops at the first x where a pixel in rows y0 to y1 - 1 has a low byte
// under 0x80. That byte is the red part of the colour, so black text counts and red text would
// not. Gives -1 when nothing is dark.
int LeftmostDark(TRasterCanvas& c, int y0, int y1) {
  for (int x = 0; x < c.WidthPx(); ++x)
    for (int y = y0; y < y1; ++y)
      if ((c.Pixel(x, y) & 0xFF) < 0x80) return x;
  return -1;
}

int RightmostDark(TRasterCanvas& c, int y0, int y1) {
  for (int x = c.WidthPx() - 1; x >= 0; --x)
    for (int y = y0; y < y1; ++y)
      if ((c.Pixel(x, y) & 0xFF) < 0x80) return x;
  return -1;
}

TEST(CanvasShapes, TextInABoxIsAlignedClippedAndShortened) {
  TRasterCanvas c(200, 90);
  c.Brush().Style = bsClear;
  c.Font().Size = 10;
  const int w = c.TextWidth("WWW");
  c.TextRect({0, 0, 200, 30}, "WWW", tfCenter | tfVerticalCenter);
  EXPECT_NEAR(LeftmostDark(c, 0, 30), (200 - w) / 2, 2);
  c.TextRect({0, 30, 200, 60}, "WWW", tfRight);
  EXPECT_NEAR(RightmostDark(c, 30, 60), 199, 3);
  // Too long for 60 pixels: cut with "...", nothing beyond the box.
  c.TextRect({0, 60, 60, 90}, "Tiempo de protrombina", tfEndEllipsis);
  // The lower bound also rules out the -1 of an empty box, which the next check alone would let
  // pass.
  EXPECT_GE(RightmostDark(c, 60, 90), 40);
  EXPECT_LT(RightmostDark(c, 60, 90), 60);
  // Height in pixels: negative is the em size, positive the whole cell.
  c.Font().Height = -20;
  const int em20 = c.TextHeight("H");
  c.Font().Height = 0;
  c.Font().Size = 15;  // 15 pt at 96 units an inch = 20 pixels
  EXPECT_EQ(c.TextHeight("H"), em20);
  c.Font().Height = 12;
  EXPECT_EQ(c.TextHeight("jl"), 12);
}

TEST(CanvasShapes, RasterSavedAsBmpAndJpegReadsBack) {
  TRasterCanvas c(302, 42);
  c.Brush().Color = 0xDDDDDD;
  c.FillRect({50, 1, 250, 41});
  c.Pen().Color = kRed;
  c.MoveTo(0, 0);
  c.LineTo(301, 0);
  const TPicture bmp = TPicture::LoadBMP(c.BMPBytes());
  ASSERT_EQ(bmp.Width(), 302);
  ASSERT_EQ(bmp.Height(), 42);
  EXPECT_EQ(bmp.Pixel(100, 20), 0xDDDDDD);
  EXPECT_EQ(bmp.Pixel(10, 0), kRed);
  EXPECT_EQ(bmp.Pixel(10, 20), clWhite);

  const std::string jpeg = c.JPEGBytes();
  int w = 0, h = 0;
  ASSERT_TRUE(PictureSize(jpeg, TPictureKind::JPEG, w, h));
  EXPECT_EQ(w, 302);
  EXPECT_EQ(h, 42);
  const TPicture back = TPicture::LoadJPEG(jpeg);
  // JPEG is lossy, so the grey is compared within 6 steps and well inside the filled box, while
  // the BMP pixels above must match exactly.
  EXPECT_NEAR(back.Pixel(100, 20) & 0xFF, 0xDD, 6);
  EXPECT_GT(c.JPEGBytes(95).size(), c.JPEGBytes(10).size());

  const std::string dir = "/tmp/canvas_shapes_test_" + IntToStr(getpid());
  files::ForceDirectories(dir);
  c.SaveToBMP(dir + "/a.bmp");
  c.SaveToJPEG(dir + "/a.jpg");
  EXPECT_EQ(files::ReadWhole(dir + "/a.bmp"), c.BMPBytes());
  EXPECT_EQ(files::ReadWhole(dir + "/a.jpg").substr(0, 3), "\xFF\xD8\xFF");
  std::filesystem::remove_all(dir);
}

}  // namespace
