#include "platform/PdfBox.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cstdio>

#include "platform/Cp1252.h"
#include "platform/Files.h"
#include "platform/Picture.h"
#include "platform/SysUtils.h"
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

// The page object (by object number) that a named destination points to.
int DestinationPage(QPDF& pdf, const std::string& name) {
  QPDFObjectHandle dests = pdf.getRoot().getKey("/Names").getKey("/Dests");
  if (!dests.isDictionary()) return -1;
  QPDFNameTreeObjectHelper tree(dests, pdf);
  QPDFObjectHandle d;
  if (!tree.findObject(name, d)) return -1;
  if (d.isDictionary()) d = d.getKey("/D");
  return d.isArray() ? d.getArrayItem(0).getObjectID() : -1;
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

  QPDF pdf;
  pdf.processFile(box.FileName.c_str());
  EXPECT_EQ(pdf.numWarnings(), 0u);
  auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
  ASSERT_EQ(pages.size(), 2u);
  QPDFObjectHandle annots = pages[0].getObjectHandle().getKey("/Annots");
  ASSERT_TRUE(annots.isArray());
  ASSERT_EQ(annots.getArrayNItems(), 1);
  QPDFObjectHandle link = annots.getArrayItem(0);
  EXPECT_EQ(link.getKey("/Subtype").getName(), "/Link");
  QPDFObjectHandle dest = link.getKey("/Dest");
  if (dest.isNull()) dest = link.getKey("/A").getKey("/D");
  ASSERT_TRUE(dest.isString());
  EXPECT_EQ(dest.getUTF8Value(), "R7");
  EXPECT_EQ(DestinationPage(pdf, "R7"), pages[1].getObjectHandle().getObjectID());
  // The link rectangle: 100..400 by 100..140 tenths of a millimetre from the top left.
  QPDFObjectHandle rect = link.getKey("/Rect");
  ASSERT_TRUE(rect.isArray());
  EXPECT_NEAR(rect.getArrayItem(0).getNumericValue(), 100 * 72.0 / 254, 0.5);
  EXPECT_NEAR(rect.getArrayItem(1).getNumericValue(), (2970 - 140) * 72.0 / 254, 0.5);

  const std::string check = RunCommand("qpdf --check '" + box.FileName + "' 2>&1");
  EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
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

TEST(PdfBox, UserPasswordAllowsPrintAndCopyOnly) {
  fixtures::TempDir dir;
  TPdfBox box;
  box.FileName = dir.path + "clave.pdf";
  box.SetUserPassword("p4ss");
  box.BeginDoc();
  box.Canvas().TextOut(100, 100, "Informe");
  box.EndDoc();
  QPDF locked;
  locked.setSuppressWarnings(true);
  EXPECT_ANY_THROW(locked.processFile(box.FileName.c_str()));
  QPDF pdf;
  pdf.processFile(box.FileName.c_str(), "p4ss");
  EXPECT_TRUE(pdf.isEncrypted());
  EXPECT_FALSE(pdf.ownerPasswordMatched());
  EXPECT_TRUE(pdf.allowPrintHighRes());
  EXPECT_TRUE(pdf.allowExtractAll());
  EXPECT_FALSE(pdf.allowModifyOther());
  EXPECT_FALSE(pdf.allowModifyAnnotation());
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
