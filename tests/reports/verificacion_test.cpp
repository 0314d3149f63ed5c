// The verification code on a report file of a loaded demo analysis: the
// CheckInfo record, the CHECK2 script, the QR code and page stamps read back
// from the PDF; and the signature of the file.
#include "reports/producer/Verificacion.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "foundation/Tipos.h"
#include "foundation/codes/Tokens.h"
#include "platform/draw/PdfBox.h"
#include "tests/platform/PdfFixtures.h"
#include "tests/reports/DemoInforme.h"

namespace {

const char kSid[] = "99101";
const char kScript[] =
    "AUXCODE0 = 'http://127.0.0.1:8080/cgi-bin/yrweb?ID=' + AUXCODE1 + '&K=';\r\n"
    "html.add('<html><body>Informe ' + SID + ' verificado</body></html>');";

class Verificacion : public informe::DemoInforme {
 protected:
  void SetUp() override {
    DemoInforme::SetUp();
    if (IsSkipped()) return;
    d_ = std::make_unique<DatosInforme>(*n_);
    n_->ACREDITADA.clear();
    for (int i = 0; i < 10; ++i) n_->Variables[80 + static_cast<std::size_t>(i)].clear();
    ASSERT_TRUE(n_->CargaAnalisis(kSid, informe::kFecha));
    // The demo's own script and records are left aside.
    n_->EjecutaQuery("DELETE FROM CheckInfo", false);
    n_->EjecutaQuery("DELETE FROM XPROCESOS WHERE PROCESO='CHECK2'", false);
    d_->ConCheck = true;
    d_->FicheroPDF = s_->folder + "informe.pdf";
    dir_ = s_->folder;
  }
  void TearDown() override {
    if (n_) {
      n_->EjecutaQuery("DELETE FROM CheckInfo", false);
      n_->EjecutaQuery("DELETE FROM XPROCESOS WHERE PROCESO='CHECK2'", false);
    }
    if (d_) files::DeleteFile(d_->FicheroPDF);
    d_.reset();
    DemoInforme::TearDown();
  }
  void Script(const std::string& s) {
    n_->EjecutaQuery("DELETE FROM XPROCESOS WHERE PROCESO='CHECK2'", false);
    n_->EjecutaQuery("INSERT INTO XPROCESOS (PROCESO, PROGRAMA1) VALUES ('CHECK2', :S)", false, {Param("S", s)});
  }
  // The report file: `pages` A4 pages written by the PDF box.
  void Pdf(int pages) {
    TPdfBox box;
    box.FileName = d_->FicheroPDF;
    box.BeginDoc();
    for (int p = 1; p <= pages; ++p) {
      if (p > 1) box.NewPage();
      box.Canvas().TextOut(200, 1000, "Resultados, hoja " + std::to_string(p));
    }
    box.EndDoc();
  }
  TStringList Filas() {
    return n_->LeeTabla("SELECT sid, fecha, guid, respuesta FROM CheckInfo ORDER BY sid", '|');
  }
  std::string Token() const { return SIDFECHACHECK(99101, 20240612); }

  std::unique_ptr<DatosInforme> d_;
  std::string dir_;  // scratch files of the readers
};

// Dark pixels of page 1 rendered at 72 dpi within 15 pixels of the box
// `cerca`: {minX, minY, maxX, maxY} from the top left.
std::array<int, 4> Oscuros(const std::string& pdf, const std::string& dir, const std::array<int, 4>& cerca) {
  fixtures::Run("pdftoppm -r 72 -gray -f 1 -l 1 -singlefile '" + pdf + "' '" + dir + "p'");
  const std::string pgm = files::ReadWhole(dir + "p.pgm");
  std::size_t at = 3;
  const int w = std::stoi(pgm.substr(at)), h = std::stoi(pgm.substr(pgm.find(' ', at) + 1));
  const std::size_t start = pgm.find("255\n") + 4;
  std::array<int, 4> box{9999, 9999, -1, -1};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x >= cerca[0] - 15 && x <= cerca[2] + 15 && y >= cerca[1] - 15 && y <= cerca[3] + 15 &&
          static_cast<unsigned char>(pgm[start + static_cast<std::size_t>(y * w + x)]) < 64) {
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
      }
  return box;
}

}  // namespace

TEST_P(Verificacion, RecordQrCodeAndPageStampsOnEveryPage) {
  Script(kScript);
  Pdf(3);
  CalculaCheck(*d_);
  TStringList filas = Filas();
  ASSERT_EQ(filas.Count(), 1u) << filas.Text();
  const std::string guid = Rutinas::Extrae(filas[0], 3, '|');
  EXPECT_TRUE(std::regex_match(guid, std::regex("\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}")))
      << guid;
  EXPECT_EQ(filas[0], "99101|20240612|" + guid + "|<html><body>Informe 99101 verificado</body></html>\r\n");
  const std::string qr = "http://127.0.0.1:8080/cgi-bin/yrweb?ID=" + guid + "&K=\"" + Token() + "\"";
  EXPECT_EQ(d_->TextoQR, qr);
  EXPECT_EQ(d_->Paginas, 3);
  for (int p = 1; p <= 3; ++p) EXPECT_EQ(fixtures::LeeQR(d_->FicheroPDF, p, dir_), qr) << p;
  // The default stamp: x 528, baseline 56 points below the top of the page
  // (841.89 points high, so 841 for the arithmetic).
  int stamps = 0;
  for (const fixtures::Palabra& w : fixtures::Palabras(d_->FicheroPDF)) {
    if (w.texto != cp1252::ToUtf8("Pág."_w)) continue;
    ++stamps;
    EXPECT_NEAR(w.xMin, 528, 1);
    EXPECT_LT(w.yMin, 841.89 - 785);
    EXPECT_GT(w.yMax, 841.89 - 785);
  }
  EXPECT_EQ(stamps, 3);
  const std::string texto = fixtures::Run("pdftotext -layout -f 2 -l 2 '" + d_->FicheroPDF + "' -");
  EXPECT_NE(texto.find(cp1252::ToUtf8("Pág. 2 de 3"_w)), std::string::npos) << texto;
  EXPECT_NE(fixtures::Run("qpdf --check '" + d_->FicheroPDF + "' 2>&1").find("No syntax or stream encoding errors"),
            std::string::npos);

  // A later report of the analysis: the same row and guid, a new answer.
  Script("AUXCODE0 = 'http://x/?ID=' + AUXCODE1 + '&K='; text.add('segunda');");
  Pdf(1);
  CalculaCheck(*d_);
  filas = Filas();
  ASSERT_EQ(filas.Count(), 1u) << filas.Text();
  EXPECT_EQ(filas[0], "99101|20240612|" + guid + "|segunda\r\n");
  EXPECT_EQ(fixtures::LeeQR(d_->FicheroPDF, 1, dir_), "http://x/?ID=" + guid + "&K=\"" + Token() + "\"");
}

TEST_P(Verificacion, StoredDocumentMergedAfterTheOwnPagesGetsItsStampsInPlace) {
  // Two pages of the PDF box, then a stored document whose page leaves
  // scaling q open: the stamps of every page stand at their place.
  Script(kScript);
  Pdf(2);
  const std::string guardado = dir_ + "guardado.pdf", unido = dir_ + "unido.pdf";
  files::WriteWhole(guardado, fixtures::PdfDosQAbiertos());
  fixtures::Run("qpdf --empty --pages '" + d_->FicheroPDF + "' '" + guardado + "' -- '" + unido + "'");
  ASSERT_TRUE(files::RenameFile(unido, d_->FicheroPDF));
  d_->PaginasPropias = 2;
  CalculaCheck(*d_);
  EXPECT_EQ(d_->Paginas, 3);
  for (int p = 1; p <= 3; ++p) EXPECT_EQ(fixtures::LeeQR(d_->FicheroPDF, p, dir_), d_->TextoQR) << p;
  int stamps = 0;
  for (const fixtures::Palabra& w : fixtures::Palabras(d_->FicheroPDF)) {
    if (w.texto != cp1252::ToUtf8("Pág."_w)) continue;
    ++stamps;
    EXPECT_NEAR(w.xMin, 528, 1) << w.pagina;
    EXPECT_LT(w.yMin, 841.89 - 785) << w.pagina;
    EXPECT_GT(w.yMax, 841.89 - 785) << w.pagina;
    EXPECT_LT(w.yMax - w.yMin, 12) << w.pagina;
  }
  EXPECT_EQ(stamps, 3);
  const std::string texto = fixtures::Run("pdftotext -layout -f 3 -l 3 '" + d_->FicheroPDF + "' -");
  EXPECT_NE(texto.find(cp1252::ToUtf8("Pág. 3 de 3"_w)), std::string::npos) << texto;
}

TEST_P(Verificacion, PositionsSizesAndStampFields) {
  struct Caso {
    const char* script;
    bool acreditado;
    std::array<int, 4> qr;  // dark pixels of page 1 from the top left, at 72 dpi
  };
  // Page height 841 (841.89 points): a QR top t is 841.89 - t from the top.
  const Caso casos[] = {
      // Defaults: left 400, top 100, size 50; the QR text has no "&K=": no token.
      {"AUXCODE0 = 'sin token'; AUXCODE6 = '-';", false, {400, 742, 449, 791}},
      // Only the integer before the '.' counts.
      {"AUXCODE0 = 'sin token'; AUXCODE3 = '120.75'; AUXCODE4 = '300.9'; AUXCODE5 = '60'; AUXCODE6 = '-';", false,
       {120, 542, 179, 601}},
      // An accredited report: left 475, 21 below the top, size 40, whatever the script says.
      {"AUXCODE0 = 'sin token'; AUXCODE3 = '120'; AUXCODE4 = '300'; AUXCODE6 = '-';", true, {475, 22, 514, 61}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.script);
    Script(c.script);
    n_->ACREDITADA = c.acreditado ? "S" : "";
    Pdf(1);
    CalculaCheck(*d_);
    EXPECT_EQ(fixtures::LeeQR(d_->FicheroPDF, 1, dir_), "sin token");
    const std::array<int, 4> b = Oscuros(d_->FicheroPDF, dir_ + "o", c.qr);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(b[i], c.qr[static_cast<std::size_t>(i)], 1) << i;
  }
  // Four stamps: a four-field stamp gets size 20, {p} and {t} replaced once,
  // missing or non-numeric positions count 0.
  n_->ACREDITADA.clear();
  Script("AUXCODE0 = 'q'; AUXCODE6 = '100|700|Hoja {p}/{t} {p}|4'; AUXCODE7 = '300|800|Fuente|12|10';"
         "AUXCODE8 = 'abc|xyz|Abajo'; AUXCODE9 = '';");
  Pdf(2);
  CalculaCheck(*d_);
  std::map<std::string, fixtures::Palabra> w;
  for (const fixtures::Palabra& p : fixtures::Palabras(d_->FicheroPDF))
    if (p.pagina == 2) w[p.texto] = p;
  ASSERT_TRUE(w.count("2/2")) << fixtures::Run("pdftotext -f 2 -l 2 '" + d_->FicheroPDF + "' -");
  EXPECT_TRUE(w.count("{p}"));
  EXPECT_NEAR(w["Hoja"].xMin, 100, 1);
  EXPECT_GT(w["Hoja"].yMax - w["Hoja"].yMin, 17);  // 20 points
  EXPECT_NEAR(w["Fuente"].xMin, 300, 1);
  EXPECT_LT(w["Fuente"].yMax - w["Fuente"].yMin, 12);
  // Font 12 (Times-Roman): its metric twin, embedded.
  bool serif = false;
  for (const fixtures::FuenteListada& f : fixtures::Fuentes(d_->FicheroPDF))
    serif |= f.nombre.find("+LiberationSerif") == 6 && f.nombre.size() == 22 && f.incrustada == "yes";
  EXPECT_TRUE(serif) << fixtures::Run("pdffonts '" + d_->FicheroPDF + "'");
  EXPECT_EQ(w.count(cp1252::ToUtf8("Pág."_w)), 0u);  // the script's stamps replace the default
}

TEST_P(Verificacion, WithoutScriptOrCheckNothingIsWritten) {
  Pdf(2);
  const std::string antes = files::ReadWhole(d_->FicheroPDF);
  CalculaCheck(*d_);  // no CHECK2 script
  Script("   \r\n");
  CalculaCheck(*d_);  // an empty one
  Script(kScript);
  d_->ConCheck = false;
  CalculaCheck(*d_);
  EXPECT_EQ(Filas().Count(), 0u);
  EXPECT_EQ(files::ReadWhole(d_->FicheroPDF), antes);
  EXPECT_EQ(d_->TextoQR, "");
}

TEST_P(Verificacion, BadScriptsTextsAndFilesKeepTheReportWhole) {
  // A script error: logged, the rest of the step runs with what it set.
  Script("AUXCODE0 = 'http://x/?ID=1&K='; html.add('antes'); AUXCODE6 = 1 +* ;");
  Pdf(1);
  CalculaCheck(*d_);
  EXPECT_NE(s_->Log().find("Error: "), std::string::npos);
  ASSERT_EQ(Filas().Count(), 1u);
  EXPECT_EQ(fixtures::LeeQR(d_->FicheroPDF, 1, dir_), "http://x/?ID=1&K=\"" + Token() + "\"");

  // A QR text too long for any symbol: logged per page, the stamps still drawn.
  std::string largo = "AUXCODE0 = 'xxxxxxxxxx';";
  for (int i = 0; i < 9; ++i) largo += " AUXCODE0 = AUXCODE0 + AUXCODE0;";  // 5120 characters
  Script(largo);
  Pdf(2);
  CalculaCheck(*d_);
  const std::string log = s_->Log();
  std::size_t n = 0;
  for (std::size_t p = 0; (p = log.find("error drawqrcode", p)) != std::string::npos; ++p) ++n;
  EXPECT_EQ(n, 2u);
  EXPECT_NE(fixtures::Run("pdftotext '" + d_->FicheroPDF + "' -").find(cp1252::ToUtf8("Pág. 2 de 2"_w)),
            std::string::npos);

  // A damaged report file: logged, left as it was.
  Script(kScript);
  files::WriteWhole(d_->FicheroPDF, "%PDF-1.4 roto");
  CalculaCheck(*d_);
  EXPECT_EQ(files::ReadWhole(d_->FicheroPDF), "%PDF-1.4 roto");
  EXPECT_NE(s_->Log().find("Error al sellar el informe"), std::string::npos);
}

TEST_P(Verificacion, FirstPrintsInParallelMakeOneRowThatBothReportsCarry) {
  Script(kScript);
  for (int ronda = 0; ronda < 3; ++ronda) {
    SCOPED_TRACE(ronda);
    n_->EjecutaQuery("DELETE FROM CheckInfo", false);
    int salida[2];
    ASSERT_EQ(pipe(salida), 0);
    pid_t hijos[2];
    for (int h = 0; h < 2; ++h) {
      hijos[h] = fork();
      ASSERT_GE(hijos[h], 0);
      if (hijos[h] == 0) {
        // Each print is a process of its own with its own connection; both
        // start when the pipe closes.
        close(salida[1]);
        char c;
        (void)!read(salida[0], &c, 1);
        TNucleus n("nucleus.ini");
        n.CargaAnalisis(kSid, informe::kFecha);
        DatosInforme d(n);
        d.ConCheck = true;
        d.FicheroPDF = s_->folder + "paralelo" + std::to_string(h) + ".pdf";
        TPdfBox box;
        box.FileName = d.FicheroPDF;
        box.BeginDoc();
        box.EndDoc();
        CalculaCheck(d);
        _exit(0);
      }
    }
    close(salida[0]);
    close(salida[1]);
    for (pid_t p : hijos) waitpid(p, nullptr, 0);
    const TStringList filas = Filas();
    ASSERT_EQ(filas.Count(), 1u) << filas.Text();
    const std::string guid = Rutinas::Extrae(filas[0], 3, '|');
    for (int h = 0; h < 2; ++h)
      EXPECT_EQ(fixtures::LeeQR(s_->folder + "paralelo" + std::to_string(h) + ".pdf", 1, dir_),
                "http://127.0.0.1:8080/cgi-bin/yrweb?ID=" + guid + "&K=\"" + Token() + "\"");
  }
}

TEST_P(Verificacion, SignatureAndAFailedSignatureThatKeepsTheReport) {
  const char clave[] = "clave-de-prueba";
  const std::string pfx = fixtures::Certificado(dir_, "lab", "-legacy -certpbe PBE-SHA1-RC2-40", clave);
  Pdf(2);
  d_->PFX = pfx;
  d_->PFXPassword = clave;
  d_->Razon = "Informe validado";
  AjustaCertificado(*d_);
  const std::string sig = fixtures::Run("pdfsig -nocert '" + d_->FicheroPDF + "' 2>&1");
  EXPECT_NE(sig.find("Signature Field Name: First Name"), std::string::npos) << sig;
  EXPECT_NE(sig.find("Signature is Valid."), std::string::npos) << sig;
  EXPECT_NE(sig.find("Total document signed"), std::string::npos) << sig;
  EXPECT_FALSE(files::FileExists(d_->FicheroPDF + ".bak"));

  Pdf(2);
  const std::string antes = files::ReadWhole(d_->FicheroPDF);
  d_->PFXPassword = "no es la clave";
  AjustaCertificado(*d_);
  EXPECT_EQ(files::ReadWhole(d_->FicheroPDF), antes);
  EXPECT_FALSE(files::FileExists(d_->FicheroPDF + ".bak"));
  const std::string log = s_->Log();
  EXPECT_NE(log.find("Error 3 en fichero " + d_->FicheroPDF + "! (" + pfx + ")"), std::string::npos) << log;
  EXPECT_EQ(log.find("no es la clave"), std::string::npos);
  EXPECT_EQ(log.find(clave), std::string::npos);

  d_->PFX.clear();  // no certificate: nothing to do
  AjustaCertificado(*d_);
  EXPECT_EQ(files::ReadWhole(d_->FicheroPDF), antes);
}

INSTANTIATE_TEST_SUITE_P(Demo, Verificacion, YR_BACKENDS);
