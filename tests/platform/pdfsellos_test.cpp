#include "platform/pdf/PdfSellos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <sstream>

#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"
#include "tests/platform/PdfFixtures.h"
#include "tests/platform/PictureFixtures.h"

using fixtures::Palabra;

namespace {

const std::string kQR = "https://lab.example/cgi-bin/yrweb?ID={0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}&K=\"Qk1+/9x=\"";

// Stamps every page as the report producer does: a QR code 100 units below
// the top and the page stamp 56 units below it, both written for a page 841
// units high.
void Sella(TPdfSellos& s, const std::string& qr) {
  for (int n = 1; n <= s.PageCount(); ++n) {
    s.SelectPage(n);
    const double h = s.PageHeight();
    EXPECT_TRUE(s.DrawQRCode(400, 741 + h - 841, 100, qr)) << n;
    s.SelectFont(4);
    s.SetTextSize(8);
    s.DrawText(300, h - (841 - 785), "Pág. "_w + std::to_string(n) + " de " + std::to_string(s.PageCount()));
  }
}

std::string Check(const std::string& file) { return fixtures::Run("qpdf --check '" + file + "' 2>&1"); }

}  // namespace

TEST(PdfSellos, StampsStandUprightAtTheirPlaceOnTurnedPagesAndDecode) {
  fixtures::TempDir dir;
  const std::string file = dir.path + "girado.pdf";
  files::WriteWhole(file, fixtures::PdfGirado());
  chmod(file.c_str(), 0600);
  {
    TPdfSellos s;
    s.LoadFromFile(file, "");
    ASSERT_EQ(s.PageCount(), 4);
    // Seen sizes: the crop box of page 2 is 555 x 782, turned.
    const double sizes[4][2] = {{595, 842}, {782, 555}, {842, 595}, {595, 842}};
    for (int n = 1; n <= 4; ++n) {
      s.SelectPage(n);
      EXPECT_DOUBLE_EQ(s.PageWidth(), sizes[n - 1][0]) << n;
      EXPECT_DOUBLE_EQ(s.PageHeight(), sizes[n - 1][1]) << n;
    }
    Sella(s, kQR);
    s.SaveToFile(file);  // over the loaded file itself
  }
  const std::string check = Check(file);
  EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // pdftotext reads pages as seen, from the top left: every stamp starts at
  // x 300 with its baseline 56 points below the top, written left to right
  // (an unclosed q of the old content would have halved it on page 1).
  int stamps = 0;
  bool viejo[4] = {};
  for (const Palabra& w : fixtures::Palabras(file, "-cropbox")) {
    const char* old[] = {"Uno", "Dos", "Tres", "Cuatro"};
    if (w.texto == old[w.pagina - 1]) viejo[w.pagina - 1] = true;
    if (w.texto != cp1252::ToUtf8("Pág."_w)) continue;
    ++stamps;
    EXPECT_NEAR(w.xMin, 300, 1) << w.pagina;
    EXPECT_LT(w.yMin, 56) << w.pagina;
    EXPECT_GT(w.yMax, 56) << w.pagina;
    EXPECT_LT(w.yMax - w.yMin, 12) << w.pagina;  // upright 8-point text, not turned
    EXPECT_GT(w.xMax - w.xMin, 12) << w.pagina;
  }
  EXPECT_EQ(stamps, 4);
  for (bool b : viejo) EXPECT_TRUE(b);
  const std::string text = fixtures::Run("pdftotext -layout -f 3 -l 3 '" + file + "' -");
  EXPECT_NE(text.find(cp1252::ToUtf8("Pág. 3 de 4"_w)), std::string::npos) << text;

  for (int n = 1; n <= 4; ++n) EXPECT_EQ(fixtures::LeeQR(file, n, dir.path), kQR) << n;
}

TEST(PdfSellos, QrCodeSitsInItsSquare) {
  // On an upright page the QR's top left corner is at (400, 741): rendered at
  // 72 dpi the dark modules lie inside x 400..500, y (from the top) 101..201.
  fixtures::TempDir dir;
  const std::string file = dir.path + "qr.pdf";
  files::WriteWhole(file, fixtures::PdfGirado());
  {
    TPdfSellos s;
    s.LoadFromFile(file, "");
    s.SelectPage(1);
    ASSERT_TRUE(s.DrawQRCode(400, 741, 100, "hola"));
    s.SaveToFile(file);
  }
  fixtures::Run("pdftoppm -r 72 -gray -f 1 -l 1 -singlefile '" + file + "' '" + dir.path + "p'");
  const std::string pgm = files::ReadWhole(dir.path + "p.pgm");
  // "P5\n595 842\n255\n" then one byte a pixel.
  const size_t start = pgm.find("255\n") + 4;
  int minX = 9999, minY = 9999, maxX = -1, maxY = -1;
  for (int y = 0; y < 842; ++y)
    for (int x = 350; x < 595; ++x)
      if (static_cast<unsigned char>(pgm[start + static_cast<size_t>(y) * 595 + static_cast<size_t>(x)]) < 64) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  EXPECT_NEAR(minX, 400, 1);
  EXPECT_NEAR(maxX, 499, 1);
  EXPECT_NEAR(minY, 101, 1);
  EXPECT_NEAR(maxY, 200, 1);
}

TEST(PdfSellos, TextsThatCannotBeDrawnAsTheyStandKeepTheFileSound) {
  fixtures::TempDir dir;
  const std::string file = dir.path + "raro.pdf";
  files::WriteWhole(file, fixtures::PdfGirado());
  {
    TPdfSellos s;
    s.LoadFromFile(file, "");
    s.SelectPage(1);
    // Too long for any QR symbol: nothing drawn, the rest goes on.
    EXPECT_FALSE(s.DrawQRCode(400, 741, 50, std::string(3000, '\xB5')));
    EXPECT_FALSE(s.DrawQRCode(400, 741, 50, ""));
    s.SelectFont(77);  // an unknown number: Helvetica
    s.SetTextSize(10);
    s.DrawText(100, 300, "a(b)c\\d) ) (" + std::string("\x81\x01\x9D") + "€ñ fin"_w);
    s.DrawText(100, 200, std::string(5000, 'x'));
    s.SelectFont(12);
    s.DrawText(100, 100, "Times");
    s.SaveToFile(file);
  }
  const std::string check = Check(file);
  EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
  const std::string text = fixtures::Run("pdftotext -layout -f 1 -l 1 '" + file + "' -");
  EXPECT_NE(text.find(cp1252::ToUtf8("a(b)c\\d) ) (???€ñ fin"_w)), std::string::npos) << text;
  EXPECT_NE(text.find(std::string(80, 'x')), std::string::npos);  // the rest runs off the page
  std::set<std::string> fonts;
  // The old content's Helvetica, and the stamps' subsets (a tag and "+").
  for (const fixtures::FuenteListada& f : fixtures::Fuentes(file))
    fonts.insert(f.nombre.find('+') == 6 ? f.nombre.substr(6) : f.nombre);
  EXPECT_EQ(fonts, (std::set<std::string>{"Helvetica", "+LiberationSans", "+LiberationSerif"}));
}

TEST(PdfSellos, DamagedOrMissingFilesRaiseAndStayAsTheyWere) {
  fixtures::TempDir dir;
  const std::string whole = fixtures::PdfGirado();
  struct Caso {
    const char* nombre;
    std::string bytes;  // empty: no file
  };
  // A page whose compressed content is not Flate data.
  std::string flate = fixtures::PdfDeObjetos({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>",
      fixtures::Stream("esto no es flate en absoluto", " /Filter /FlateDecode"),
  });
  const Caso casos[] = {
      {"falta.pdf", ""},
      {"corto.pdf", whole.substr(0, whole.size() / 2)},
      {"nopdf.pdf", "Esto no es un PDF"},
      {"flate.pdf", flate},
  };
  for (const Caso& c : casos) {
    const std::string file = dir.path + c.nombre;
    if (!c.bytes.empty()) files::WriteWhole(file, c.bytes);
    bool raised = false;
    try {
      TPdfSellos s;
      s.LoadFromFile(file, "");
      for (int n = 1; n <= s.PageCount(); ++n) {
        s.SelectPage(n);
        s.DrawText(10, 10, "x");
      }
      s.SaveToFile(file);
    } catch (const Exception& e) {
      raised = true;
      EXPECT_NE(std::string(e.what()).find(c.nombre), std::string::npos) << e.what();
    }
    EXPECT_TRUE(raised) << c.nombre;
    if (c.bytes.empty()) EXPECT_FALSE(files::FileExists(file));
    else EXPECT_EQ(files::ReadWhole(file), c.bytes) << c.nombre;
  }
  EXPECT_EQ(fixtures::Run("ls '" + dir.path + "' | grep -v pdf$"), "");  // no temporary left
}

TEST(PdfSellos, EncryptedFileStaysEncrypted) {
  fixtures::TempDir dir;
  const std::string plain = dir.path + "plano.pdf", file = dir.path + "cifrado.pdf";
  files::WriteWhole(plain, fixtures::PdfGirado());
  fixtures::Run("qpdf --encrypt usuario propietario 256 -- '" + plain + "' '" + file + "'");
  {
    TPdfSellos s;
    EXPECT_THROW(s.LoadFromFile(file, "otra"), Exception);
  }
  TPdfSellos s;
  s.LoadFromFile(file, "usuario");
  Sella(s, "cifrado");
  s.SaveToFile(file);
  int status = 0;
  fixtures::Run("pdfinfo '" + file + "' >/dev/null 2>&1", &status);
  EXPECT_NE(status, 0);  // no password, no reading
  const std::string text = fixtures::Run("pdftotext -upw usuario -layout '" + file + "' -");
  EXPECT_NE(text.find(cp1252::ToUtf8("Pág. 4 de 4"_w)), std::string::npos) << text;
  EXPECT_EQ(fixtures::LeeQR(file, 2, dir.path, "-upw usuario"), "cifrado");
}

TEST(PdfSellos, OwnPagesAreNotReadAndEveryPageShowsTheOneQrImage) {
  // Pages 1 and 2 stand for the program's own pages (balanced content); page
  // 3 is a stored document merged after them whose content leaves scaling q
  // open: it alone is read, and its stamps still stand at their place.
  fixtures::TempDir dir;
  const std::string girado = dir.path + "girado.pdf", abierto = dir.path + "abierto.pdf",
                    file = dir.path + "unido.pdf";
  files::WriteWhole(girado, fixtures::PdfGirado());
  files::WriteWhole(abierto, fixtures::PdfDosQAbiertos());
  fixtures::Run("qpdf --empty --pages '" + girado + "' 4,2 '" + abierto + "' -- '" + file + "'");
  {
    TPdfSellos s;
    s.LoadFromFile(file, "", 2);
    ASSERT_EQ(s.PageCount(), 3);
    Sella(s, kQR);
    s.SaveToFile(file);
  }
  const std::string check = Check(file);
  EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
  int stamps = 0;
  for (const Palabra& w : fixtures::Palabras(file, "-cropbox")) {
    if (w.texto != cp1252::ToUtf8("Pág."_w)) continue;
    ++stamps;
    EXPECT_NEAR(w.xMin, 300, 1) << w.pagina;
    EXPECT_LT(w.yMin, 56) << w.pagina;
    EXPECT_GT(w.yMax, 56) << w.pagina;
    EXPECT_LT(w.yMax - w.yMin, 12) << w.pagina;
  }
  EXPECT_EQ(stamps, 3);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(fixtures::LeeQR(file, n, dir.path), kQR) << n;
  // One form XObject holds the symbol; every page places it.
  const std::string qdf = dir.path + "qdf.pdf";
  fixtures::Run("qpdf --qdf --object-streams=disable '" + file + "' '" + qdf + "'");
  const std::string bytes = files::ReadWhole(qdf);
  int forms = 0;
  for (size_t at = bytes.find("/Subtype /Form"); at != std::string::npos; at = bytes.find("/Subtype /Form", at + 1))
    ++forms;
  EXPECT_EQ(forms, 1);
  int placed = 0;
  for (size_t at = bytes.find(" Do Q"); at != std::string::npos; at = bytes.find(" Do Q", at + 1)) ++placed;
  EXPECT_EQ(placed, 3);
}


// Every font number's text is drawn in an embedded subset of the Liberation
// face of the same metrics, and stands exactly where the standard font that
// the number names puts it: pdftotext finds each word at the same left and
// right edges in the stamped file as in a file that names the standard font
// (whose widths poppler takes from its built-in metrics).
TEST(PdfSellos, StampFontsAreEmbeddedSubsetsOfTheFacesOfTheStandardFontsMetrics) {
  struct Caso {
    int numero;
    const char* estandar;  // the standard font the number names
    const char* cara;      // the face's PostScript name
  };
  const Caso casos[] = {
      {0, "Courier", "LiberationMono"},
      {1, "Courier-Bold", "LiberationMono-Bold"},
      {2, "Courier-BoldOblique", "LiberationMono-BoldItalic"},
      {3, "Courier-Oblique", "LiberationMono-Italic"},
      {4, "Helvetica", "LiberationSans"},
      {5, "Helvetica-Bold", "LiberationSans-Bold"},
      {6, "Helvetica-BoldOblique", "LiberationSans-BoldItalic"},
      {7, "Helvetica-Oblique", "LiberationSans-Italic"},
      {8, "Helvetica", "LiberationSans"},
      {9, "Times-Bold", "LiberationSerif-Bold"},
      {10, "Times-BoldItalic", "LiberationSerif-BoldItalic"},
      {11, "Times-Italic", "LiberationSerif-Italic"},
      {12, "Times-Roman", "LiberationSerif"},
      {13, "Helvetica", "LiberationSans"},
      {77, "Helvetica", "LiberationSans"},
  };
  const std::string texto = "Pág. 12 de 34: «Wíj» ÑŒ€‰ (%)"_w;
  // The reference: the same texts in the standard fonts, not embedded.
  std::string recursos, contenido, literal;
  for (char c : texto) literal += (c == '(' || c == ')' ? "\\" : "") + std::string(1, c);
  int n = 0;
  for (const Caso& c : casos) {
    recursos += " /F" + std::to_string(n) + " << /Type /Font /Subtype /Type1 /BaseFont /" + c.estandar +
                " /Encoding /WinAnsiEncoding >>";
    contenido += "BT /F" + std::to_string(n) + " 11 Tf 40 " + std::to_string(800 - 45 * n) + " Td (" + literal + ") Tj ET\n";
    ++n;
  }
  fixtures::TempDir dir;
  const std::string antes = dir.path + "estandar.pdf", file = dir.path + "sellado.pdf";
  files::WriteWhole(antes, fixtures::PdfDeObjetos({
                               "<< /Type /Catalog /Pages 2 0 R >>",
                               "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font <<" +
                                   recursos + " >> >> /Contents 4 0 R >>",
                               fixtures::Stream(contenido),
                           }));
  files::WriteWhole(file, fixtures::PdfDeObjetos({
                              "<< /Type /Catalog /Pages 2 0 R >>",
                              "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>",
                              fixtures::Stream("0 g"),
                          }));
  {
    TPdfSellos s;
    s.LoadFromFile(file, "");
    s.SelectPage(1);
    s.SetTextSize(11);
    n = 0;
    for (const Caso& c : casos) {
      s.SelectFont(c.numero);
      s.DrawText(40, 800 - 45 * n++, texto);
    }
    s.SaveToFile(file);
  }
  const std::string check = Check(file);
  EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
  int status = -1;
  const std::string mu = fixtures::Run("mutool draw -o /dev/null '" + file + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << mu;
  // MuPDF draws it without a warning or an error (its build's note on ICC aside).
  std::istringstream lineas(mu);
  for (std::string linea; std::getline(lineas, linea);) {
    if (linea.rfind("page ", 0) != 0) {
      EXPECT_EQ(linea, "warning: ICC support is not available");
    }
  }

  // One embedded subset per face, named after it; the numbers that share a
  // face share its font.
  std::set<std::string> caras, listadas;
  for (const Caso& c : casos) caras.insert(c.cara);
  for (const fixtures::FuenteListada& f : fixtures::Fuentes(file)) {
    EXPECT_EQ(f.tipo, "TrueType") << f.nombre;
    EXPECT_EQ(f.incrustada, "yes") << f.nombre;
    EXPECT_EQ(f.subconjunto, "yes") << f.nombre;
    ASSERT_GT(f.nombre.size(), 7u);
    EXPECT_EQ(f.nombre[6], '+') << f.nombre;
    EXPECT_TRUE(listadas.insert(f.nombre.substr(7)).second) << f.nombre;
  }
  EXPECT_EQ(listadas, caras);
  // Subsets: a whole Liberation face is more than 100 KB.
  const std::string json = fixtures::Run("qpdf --json --json-key=qpdf '" + file + "'");
  int programas = 0;
  for (std::size_t at = json.find("\"/Length1\": "); at != std::string::npos;
       at = json.find("\"/Length1\": ", at + 1)) {
    ++programas;
    EXPECT_LT(std::stoi(json.substr(at + 12)), 20000);
  }
  EXPECT_EQ(programas, 12);

  // The same words at the same left and right edges, each on its baseline.
  const std::vector<Palabra> estandar = fixtures::Palabras(antes), sellado = fixtures::Palabras(file);
  ASSERT_EQ(sellado.size(), estandar.size());
  ASSERT_EQ(sellado.size(), 7 * std::size(casos));
  for (std::size_t i = 0; i < sellado.size(); ++i) {
    EXPECT_EQ(sellado[i].texto, estandar[i].texto) << i;
    EXPECT_NEAR(sellado[i].xMin, estandar[i].xMin, 0.01) << i << " " << sellado[i].texto;
    EXPECT_NEAR(sellado[i].xMax, estandar[i].xMax, 0.01) << i << " " << sellado[i].texto;
    // Its box (the face's own ascent and descent) spans its baseline.
    const double base = 842 - (800 - 45 * static_cast<int>(i / 7));
    EXPECT_LT(sellado[i].yMin, base - 7) << i;
    EXPECT_GT(sellado[i].yMax, base + 1) << i;
    EXPECT_LT(sellado[i].yMax - sellado[i].yMin, 15) << i;
  }
}
