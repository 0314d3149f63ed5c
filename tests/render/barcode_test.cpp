// The barcode painter: symbol widths, check characters, limits, and every
// symbology drawn on a raster canvas and on a PDF page, read back by zbarimg.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "platform/draw/PdfBox.h"
#include "render/barcode/Barcode.h"
#include "tests/render/PdfProbe.h"

namespace {

class Barcode : public ::testing::Test {
 protected:
  void SetUp() override {
    char tpl[] = "/tmp/barcode_XXXXXX";
    dir_ = mkdtemp(tpl);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

// What zbarimg reads in a picture file: "symbology:data" lines.
std::string Lee(const std::string& fichero) {
  return probe::Ejecuta("zbarimg -q '" + fichero + "' 2>/dev/null");
}

TEST(BarcodeSymbol, WidthsChecksAndLimits) {
  TBarcode b;
  b.Tipo = cbCODE39;
  b.SetTexto("A");
  EXPECT_EQ(b.GetAncho(), 125);

  b.Tipo = cbINTERLEAVED25CHK;
  b.SetTexto("1234");
  b.GetAncho();
  // The check digit is the text's; the leading "0" that evens the digits is
  // only encoded (zbarimg reads 012348 below).
  EXPECT_EQ(b.Texto(), "12348");
  b.GetAncho();  // preparing again starts from the text as set
  EXPECT_EQ(b.Texto(), "12348");

  b.Tipo = cbCODE39;
  b.SetTexto("a-b");
  b.GetAncho();
  EXPECT_EQ(b.Texto(), "A_B");
  // "_" has the value of "-": the same symbol as A-B.
  TBarcode guion;
  guion.Tipo = cbCODE39;
  guion.SetTexto("A-B");
  EXPECT_EQ(b.Simbolo(), guion.Simbolo());

  b.SetCodigo(42);
  b.SetLongitud(6);
  b.GetAncho();
  EXPECT_EQ(b.Texto(), "000042");
  b.SetTexto("AB");
  EXPECT_EQ(b.Codigo(), 0);
  b.SetLongitud(4);
  b.GetAncho();
  EXPECT_EQ(b.Texto(), "AB  ");
  b.SetTexto("");  // ignored
  EXPECT_EQ(b.Texto(), "AB  ");

  b.SetAlto(5);
  EXPECT_EQ(b.Altura(), 10);
  b.SetAlto(5000);
  EXPECT_EQ(b.Altura(), 2000);
  b.SetBase(0);
  EXPECT_EQ(b.Base(), 1);
  b.SetBase(101);
  EXPECT_EQ(b.Base(), 100);
  b.SetLongitud(30);
  EXPECT_EQ(b.Longitud(), 20);
  b.SetLongitud(-1);
  EXPECT_EQ(b.Longitud(), 0);
  b.SetCodigo(-5);
  EXPECT_EQ(b.Codigo(), 0);
}

TEST(BarcodeSymbol, FoldsWhatASymbologyCannotEncode) {
  struct Caso {
    tBarcodeType tipo;
    std::string texto, queda;
  } casos[] = {
      {cbCODE128B, "\xC1rbol\x01\xF1", "Arbol_N"},
      {cbCODE128A, "abc{~", "ABC__"},
      {cbCODE128C, "12a", "0120"},
      {cbCODE39, "\xE9x\xFF#", "EXY_"},
      {cbCODABAR, "12 A", "12--"},
      {cbINTERLEAVED25, "1x3", "103"},
  };
  for (const auto& c : casos) {
    TBarcode b;
    b.Tipo = c.tipo;
    b.SetTexto(c.texto);
    b.GetAncho();
    EXPECT_EQ(b.Texto(), c.queda) << c.texto;
  }
  // Arbitrary bytes of any length give a bounded symbol.
  TBarcode b;
  b.SetTexto(std::string(100000, '\x80'));
  b.Tipo = cbCODE128B;
  EXPECT_LE(b.GetAncho(), 20 * 2 + static_cast<int>(TBarcode::kMaxTexto + 3) * 11 * 2 + 4);
}

struct Lectura {
  tBarcodeType tipo;
  std::string texto;
  std::string zbar;  // what zbarimg reports
};

const Lectura kLecturas[] = {
    {cbCODABAR, "40156", "Codabar:A40156B"},
    // s = 33 + 4+0+1+5+6 = 49: check (16 - 49 mod 16) mod 16 = 15, "+".
    {cbCODABARCHK, "40156", "Codabar:A40156+B"},
    {cbCODE128A, "LAB-2024", "CODE-128:LAB-2024"},
    {cbCODE128B, "Lab 2024/x", "CODE-128:Lab 2024/x"},
    {cbCODE128C, "20240501", "CODE-128:20240501"},
    {cbCODE39, "SID 77.3", "CODE-39:SID 77.3"},
    // 28+18+13+7+7 = 73: check 73 mod 43 = 30, "U".
    {cbCODE39CHK, "SID77", "CODE-39:SID77U"},
    {cbINTERLEAVED25, "123456", "I2/5:123456"},
    {cbINTERLEAVED25CHK, "1234", "I2/5:012348"},
};

TEST_F(Barcode, EverySymbologyReadsBackFromARasterCanvas) {
  for (const auto& l : kLecturas) {
    TBarcode b;
    b.Tipo = l.tipo;
    b.SetTexto(l.texto);
    b.SetBase(3);
    b.SetAlto(120);
    const int ancho = b.GetAncho();
    TRasterCanvas lienzo(ancho + 80, 200);
    lienzo.Brush().Color = 0x00FF00;  // a green sheet shows the background
    lienzo.FillRect({0, 0, ancho + 80, 200});
    b.Draw(lienzo, 40, 40);
    // Background from (40, 40) over the symbol's width and Altura + 1.
    EXPECT_EQ(lienzo.Pixel(40, 40), clWhite);
    EXPECT_EQ(lienzo.Pixel(40 + ancho - 1, 40 + 120), clWhite);
    EXPECT_EQ(lienzo.Pixel(40 + ancho, 40), 0x00FF00);
    EXPECT_EQ(lienzo.Pixel(40, 40 + 121), 0x00FF00);
    // The first bar starts after the quiet zone and runs from y + 2 Base.
    EXPECT_EQ(lienzo.Pixel(40 + 30, 40 + 6), clBlack);
    EXPECT_EQ(lienzo.Pixel(40 + 29, 40 + 6), clWhite);
    EXPECT_EQ(lienzo.Pixel(40 + 30, 40 + 5), clWhite);
    const std::string png = dir_ + "/b" + std::to_string(l.tipo) + ".png";
    lienzo.SaveToPNG(png);
    const std::string leido = Lee(png);
    EXPECT_EQ(leido, l.zbar + "\n") << l.texto;
  }
}

TEST_F(Barcode, NoBackgroundLeavesTheSheetAndAFixedBackgroundWidthStays) {
  TBarcode b;
  b.Tipo = cbCODE39;
  b.SetTexto("A");
  b.Color = clNone;
  TRasterCanvas lienzo(200, 100);
  lienzo.Brush().Color = 0x0000FF;
  lienzo.FillRect({0, 0, 200, 100});
  b.Draw(lienzo, 0, 0);
  EXPECT_EQ(lienzo.Pixel(1, 1), 0x0000FF);
  EXPECT_EQ(lienzo.Pixel(20, 10), clBlack);

  TBarcode f;
  f.Tipo = cbCODE39;
  f.SetTexto("A");
  f.SetAncho(150);
  TRasterCanvas otro(200, 100);
  otro.Brush().Color = 0x0000FF;
  otro.FillRect({0, 0, 200, 100});
  f.Draw(otro, 0, 0);
  EXPECT_EQ(otro.Pixel(149, 10), clWhite);
  EXPECT_EQ(otro.Pixel(150, 10), 0x0000FF);
}

TEST_F(Barcode, DrawnOnThePdfCanvasReadsBackThroughPdftoppm) {
  const std::string pdf = dir_ + "/b.pdf";
  {
    TPdfBox box;
    box.FileName = pdf;
    box.BeginDoc();
    int y = 100;
    for (const auto& l : kLecturas) {
      TBarcode b;
      b.Tipo = l.tipo;
      b.SetTexto(l.texto);
      b.SetBase(4);  // tenths of a millimetre: a narrow bar of 0.4 mm
      b.SetAlto(150);
      b.Draw(box.Canvas(), 200, y);
      y += 300;
    }
    box.EndDoc();
  }
  const std::string ppm = dir_ + "/p";
  probe::Ejecuta("pdftoppm -r 200 -gray '" + pdf + "' '" + ppm + "'");
  std::string leido;
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    if (e.path().extension() == ".pgm") leido += Lee(e.path().string());
  for (const auto& l : kLecturas) EXPECT_NE(leido.find(l.zbar + "\n"), std::string::npos) << l.zbar << "\n" << leido;
}

}  // namespace
