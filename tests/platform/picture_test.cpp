/*
 * Checks the JPEG, GIF and BMP loaders of TPicture, and the PictureSize query, on small images
 * that the fixtures build in memory. Good images must give the expected size and pixels; empty,
 * cut, foreign or oversized bytes must raise Exception. Pixel values carry blue in the high byte
 * and red in the low one. The cases share only the colour constants and Near, so they can run in
 * any order.
 */
#include "platform/draw/Picture.h"

#include <gtest/gtest.h>

#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"
#include "tests/platform/PictureFixtures.h"

namespace {

constexpr int kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00, kWhite = 0xFFFFFF;

// Compares the three colour bytes one by one, since JPEG is lossy. With the default tolerance
// 0x0A05F0 passes for red (off by 10, 5 and 15), while 0x0000E0 fails, its red being 31 too low.
bool Near(int a, int b, int tol = 24) {
  for (int s = 0; s < 24; s += 8)
    if (std::abs(((a >> s) & 0xFF) - ((b >> s) & 0xFF)) > tol) return false;
  return true;
}

TEST(Picture, JpegDecodesWithItsSize) {
  const std::string bytes = fixtures::MakeJpeg(64, 16);
  const TPicture p = TPicture::LoadJPEG(bytes);
  EXPECT_EQ(p.Width(), 64);
  EXPECT_EQ(p.Height(), 16);
  EXPECT_TRUE(Near(p.Pixel(5, 8), kRed)) << std::hex << p.Pixel(5, 8);
  EXPECT_TRUE(Near(p.Pixel(60, 8), kBlue)) << std::hex << p.Pixel(60, 8);
  int w = 0, h = 0;
  ASSERT_TRUE(PictureSize(bytes, TPictureKind::JPEG, w, h));
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 16);
}

TEST(Picture, CorruptJpegRaisesInsteadOfEndingTheProcess) {
  std::string bytes = fixtures::MakeJpeg(32, 32);
  const std::vector<std::string> bad = {
      "", "not a jpeg at all", bytes.substr(0, 20),
      // start-of-image followed by a marker segment whose length runs past the data
      std::string("\xFF\xD8\xFF\xC0\xFF\xFF\x08", 7),
  };
  for (const auto& b : bad) EXPECT_THROW(TPicture::LoadJPEG(b), Exception) << b.size();
  // A frame header that claims an absurd size is refused before decoding.
  std::string huge = bytes;
  // After the two marker bytes come a two-byte length and one byte of precision, so the height
  // starts at offset 5 and the width at 7. Both go from 0x0020 (32) to 0x7F20 (32544).
  const size_t sof = huge.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  huge[sof + 5] = '\x7F';  // height high byte
  huge[sof + 7] = '\x7F';  // width high byte
  EXPECT_THROW(TPicture::LoadJPEG(huge), Exception);
}

TEST(Picture, GifFirstFrameWithPaletteAndTransparency) {
  const TPicture p = TPicture::LoadGIF(fixtures::MakeGif(8, 3));
  EXPECT_EQ(p.Width(), 8);
  EXPECT_EQ(p.Height(), 3);
  EXPECT_EQ(p.Pixel(0, 0), kWhite);
  EXPECT_EQ(p.Pixel(1, 1), kRed);
  EXPECT_EQ(p.Pixel(2, 2), kGreen);
  EXPECT_EQ(p.Pixel(3, 0), kBlue);
  const std::string clear = fixtures::MakeGif(4, 1, true);
  EXPECT_EQ(TPicture::LoadGIF(clear).Pixel(0, 0), kWhite);  // transparent shows white
  int w = 0, h = 0;
  ASSERT_TRUE(PictureSize(clear, TPictureKind::GIF, w, h));
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 1);
}

TEST(Picture, CorruptGifRaises) {
  const std::string good = fixtures::MakeGif(8, 8);
  EXPECT_THROW(TPicture::LoadGIF("GIF89a"), Exception);
  // 13 bytes are just the signature (6) and the screen descriptor (7); the palette and the frame
  // are gone.
  EXPECT_THROW(TPicture::LoadGIF(good.substr(0, 13)), Exception);
  EXPECT_THROW(TPicture::LoadGIF("PNG not a gif"), Exception);
}

TEST(Picture, BmpReadsPalettedAndRoundTrips24Bits) {
  // The fixture takes RRGGBB but Pixel returns BBGGRR, so 0xFF0000 here is read back as kRed,
  // 0x0000FF.
  const std::string b8 = fixtures::MakeBmp8(5, 3, 0xFF0000, 0x00FF00);  // red, green (RRGGBB)
  const TPicture p = TPicture::LoadBMP(b8);
  ASSERT_EQ(p.Width(), 5);
  ASSERT_EQ(p.Height(), 3);
  EXPECT_EQ(p.Pixel(0, 0), kRed);
  EXPECT_EQ(p.Pixel(1, 0), kGreen);
  EXPECT_EQ(p.Pixel(0, 1), kGreen);
  int w = 0, h = 0;
  ASSERT_TRUE(PictureSize(b8, TPictureKind::BMP, w, h));
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 3);

  TPicture q(3, 2);
  q.SetPixel(0, 0, kBlue);
  // Its three bytes differ, so a misplaced channel shows. Three pixels take 9 bytes, which BMP
  // pads to 12, so the second row also tests the padding.
  q.SetPixel(2, 1, 0x123456);
  const TPicture r = TPicture::LoadBMP(q.SaveToBMP());
  EXPECT_EQ(r.Width(), 3);
  EXPECT_EQ(r.Pixel(0, 0), kBlue);
  EXPECT_EQ(r.Pixel(2, 1), 0x123456);
  EXPECT_EQ(r.Pixel(1, 0), kWhite);
}

TEST(Picture, BadBmpRaises) {
  std::string b = fixtures::MakeBmp8(4, 4, 0, 0xFFFFFF);
  EXPECT_THROW(TPicture::LoadBMP(b.substr(0, b.size() - 3)), Exception);  // truncated pixels
  std::string huge = b;
  // Width and height are little-endian at bytes 18 and 22. They become 32516 and 32512, over a
  // thousand million pixels.
  huge[19] = '\x7F';  // width 0x7F04 and height below stay in range, area too large
  huge[21] = '\x00';
  huge[22] = '\x00';
  huge[23] = '\x7F';
  EXPECT_THROW(TPicture::LoadBMP(huge), Exception);
  std::string rle = b;
  rle[30] = 1;  // RLE8
  EXPECT_THROW(TPicture::LoadBMP(rle), Exception);
  EXPECT_THROW(TPicture::LoadBMP("BM"), Exception);
}

TEST(Picture, MissingFileRaisesWithItsName) {
  try {
    TPicture::LoadFromFile("/nonexistent/logo.gif", TPictureKind::GIF);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("/nonexistent/logo.gif"), std::string::npos);
  }
}

}  // namespace
