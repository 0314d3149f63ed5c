// Molecular pages of the demo analysis 99301: the blocks the builder writes
// (sample filled and escaped, tab cells, the further page), the delay rule,
// the English models, and the report laid out to PDF and read back: its
// words, its query picture, its CODABAR run and its [CBID] barcode.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/draw/PdfBox.h"
#include "render/VelorHTML.h"
#include "tests/reports/DemoInforme.h"

using informe::DemoInforme;

namespace {

bool Contiene(const std::string& doc, const std::string& part) { return doc.find(part) != std::string::npos; }

struct Reloj {
  explicit Reloj(TDateTime t) {
    SetClock([t] { return t; });
  }
  ~Reloj() { ResetClock(); }
};

TDateTime Alta() { return EncodeDate(2024, 6, 12) + EncodeTime(9, 0, 0, 0); }

}  // namespace

TEST_P(DemoInforme, MolecularBlocksOfTheDemoAnalysis) {
  TDMImprime& b = Carga("99301");
  const std::string xml = b.HazGenomicas();
  EXPECT_FALSE(n_->GenReciente);
  // Two blocks: the result page and the further page.
  ASSERT_EQ(xml.rfind("<xml>pie=40\r\nmode=\r\ncbt=logo=G|60,190,80,40|", 0), 0u) << xml.substr(0, 200);
  std::size_t bloques = 0;
  for (std::size_t p = xml.find("<xml>"); p != std::string::npos; p = xml.find("<xml>", p + 1)) ++bloques;
  EXPECT_EQ(bloques, 2u);
  EXPECT_TRUE(Contiene(xml, "Muestra: Exudado nasofaríngeo</p>"_w));
  // Items separated by the byte 254, no line ends inside a key line.
  EXPECT_TRUE(Contiene(xml, "TIPO='JPG'\xFEmt=*|160,195,600,20|"));
  // The body under the common header (190) and the result header (50).
  EXPECT_TRUE(Contiene(xml, "resulta=res=*|60,250,700,60||0|#<doc tab=150><p><t w=150>Resultado</t>"));
  EXPECT_TRUE(Contiene(xml, "\r\nresulta=Man=*|60,210,700,40|"));
  EXPECT_EQ(xml.substr(xml.size() - 17), "\xFE\r\n</xml>&nbsp;\r\n");

  // Off: nothing, and nothing held back.
  AjustesProceso.GENVALORACTIVO = false;
  EXPECT_EQ(b.HazGenomicas(), "");
  AjustesProceso.GENVALORACTIVO = true;
}

TEST_P(DemoInforme, MolecularResultsRegisteredTooRecentlyAreHeldBack) {
  Abre("RETRASO=30\r\n");
  TDMImprime& b = Carga("99301");
  informe::Prepara(b);
  b.CargaSector("", "", "");
  {
    Reloj r(Alta() + 20.0 / 1440);
    EXPECT_EQ(b.HazGenomicas(), "");
    EXPECT_TRUE(n_->GenReciente);
    EXPECT_EQ(Trim(b.HazIncompleto()).rfind("Incompleto", 0), 0u);
    // The signature waits with the molecular page.
    for (char clase : {'N', 'I', 'R'}) EXPECT_EQ(b.HazFirma(clase), "") << clase;
  }
  {
    Reloj r(Alta() + 31.0 / 1440);
    EXPECT_NE(b.HazGenomicas(), "");
    EXPECT_FALSE(n_->GenReciente);
    EXPECT_EQ(b.HazFirma('N'), "Dra. Julia Núñez Ortega"_w);
    EXPECT_EQ(b.HazFirma('I'), "JNO");
  }
  {
    Reloj r(Alta() + 3);  // days later: shown
    EXPECT_NE(b.HazGenomicas(), "");
  }
}

TEST_P(DemoInforme, MolecularEnglishModelsFollowTheResult) {
  struct Restaura {
    TNucleus& n;
    std::string valor;
    ~Restaura() {
      n.EjecutaQuery("UPDATE GENVALOR SET valor=:V, MUESTRA=:M WHERE sid=99301",
                     false, {Param("V", valor), Param("M", "Exudado nasofaríngeo"_w)});
    }
  } restaura{*n_, n_->Leetexto("SELECT valor FROM GENVALOR WHERE sid=99301")};
  TDMImprime& b = Carga("99301");
  b.Encargo.Ingles = true;
  std::string xml = b.HazGenomicas();
  EXPECT_TRUE(Contiene(xml, "SARS-CoV-2 detection by RT-PCR")) << xml;
  EXPECT_TRUE(Contiene(xml, "Sample: Nasopharyngeal swab"));
  EXPECT_TRUE(Contiene(xml, "Result: <b>NEGATIVE</b> (NEGATIVO)"));
  // The signature block in place of the [FIRMA] line, the rest below it.
  EXPECT_TRUE(Contiene(xml, "piet=sig=*|400,0,360,30||0|#<doc><right>Signed: Dr. Nunez</right></doc>\xFEmet=*|60,40,700,20|"))
      << xml;
  // A positive text selects the code's model; values and samples that
  // hold markup characters are escaped.
  n_->EjecutaQuery("UPDATE GENVALOR SET valor=:V WHERE sid=99301", false,
                   {Param("V", "res=*|60,10,700,60||0|#<doc><p>POSITIVO</p></doc>")});
  n_->EjecutaQuery("UPDATE AVALOR SET VALOR='<35 & Ct' WHERE SID=99301 AND PRUEBA='COV2PCR'", false);
  Carga("99301").Encargo.Ingles = true;
  xml = b_->HazGenomicas();
  n_->EjecutaQuery("UPDATE AVALOR SET VALOR='NEGATIVO' WHERE SID=99301 AND PRUEBA='COV2PCR'", false);
  EXPECT_TRUE(Contiene(xml, "Result: <b>POSITIVE</b> (&lt;35 &amp; Ct)")) << xml;
  // Without English the stored Spanish page, its sample escaped.
  n_->EjecutaQuery("UPDATE GENVALOR SET MUESTRA='Sangre <EDTA>' WHERE sid=99301", false);
  xml = Carga("99301").HazGenomicas();
  EXPECT_TRUE(Contiene(xml, "<doc><p>POSITIVO</p></doc>"));
  EXPECT_TRUE(Contiene(xml, "Muestra: Sangre &lt;EDTA&gt;</p>"));
}

TEST_P(DemoInforme, MolecularReportLaidOutToPdf) {
  const std::string doc = Informe("99301");
  ASSERT_TRUE(Contiene(doc, "<xml>pie=40")) << doc;
  EXPECT_TRUE(Contiene(doc, "99301.bmp\" width=")) << doc;
  const std::string dir = s_->folder + "tmp/";
  files::ForceDirectories(dir);
  const std::string pdf = dir + "molecular.pdf";
  int paginas = 0;
  {
    TPdfBox box;
    box.FileName = pdf;
    TVelorHTML h;
    h.LienzoPDF = &box.Canvas();
    h.Margenes = {150, 100, 1950, 2850};
    h.Escala = 21;
    h.Divisor = 8;
    h.Documento = doc.c_str();
    h.OnLeeGrafico = [this](const std::string& f, std::string& bytes) { n_->CargaGrafico(f, bytes); };
    h.Procesa();
    box.BeginDoc();
    for (int p = 1; p <= h.Paginas; ++p) {
      if (p > 1) box.NewPage();
      h.Visualiza(p, 0);
    }
    box.EndDoc();
    paginas = h.Paginas;
  }
  EXPECT_GE(paginas, 3);  // the report lines, the molecular page, the further page
  EXPECT_EQ(testdb::Ejecuta("qpdf --check '" + pdf + "' >/dev/null 2>&1; echo $?"), "0\n");
  const std::string texto = testdb::Ejecuta("pdftotext -layout '" + pdf + "' -");
  for (const std::string& s : {"Detección de SARS-CoV-2 por RT-PCR"_w, "Muestra: Exudado nasofaríngeo"_w,
                               std::string("NEGATIVO"), std::string("Gen E: no detectado"),
                               "Control interno: válido"_w, "Facultativo: Dra. Núñez"_w, std::string("Anexo")})
    EXPECT_TRUE(Contiene(texto, cp1252::ToUtf8(s))) << cp1252::ToUtf8(s) << "\n" << texto;
  // The query picture of the header: one JPEG image.
  const std::string imgs = testdb::Ejecuta("pdfimages -list '" + pdf + "' | grep -c jpeg");
  EXPECT_EQ(Trim(imgs), "1") << imgs;
  // The CODABAR run and the [CBID sid] barcode decode.
  const std::string ppm = dir + "mol";
  testdb::Ejecuta("pdftoppm -r 300 -gray '" + pdf + "' '" + ppm + "'");
  std::string leido;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".pgm") leido += testdb::Ejecuta("zbarimg -q '" + e.path().string() + "' 2>/dev/null; true");
  EXPECT_TRUE(Contiene(leido, "Codabar:A99301B\n")) << leido;
  EXPECT_TRUE(Contiene(leido, "CODE-39:99301\n")) << leido << s_->Log();
}

TEST_P(DemoInforme, MolecularRowsWithBrokenIdsStampsAndSignatureLines) {
  // The data core is opened again below: the restorer follows it.
  struct Restaura {
    std::unique_ptr<TNucleus>& n;
    std::string valor, pie, firma;
    ~Restaura() {
      n->EjecutaQuery("UPDATE GENVALOR SET valor=:V, alta='2024-06-12 09:00:00' WHERE sid=99301", false,
                     {Param("V", valor)});
      n->EjecutaQuery("UPDATE GENMODELO SET pie=:P WHERE idmod=90", false, {Param("P", pie)});
      n->EjecutaQuery("UPDATE GENCODIGOS SET modelo=:M WHERE idcod=900", false, {Param("M", firma)});
    }
  } restaura{n_, n_->Leetexto("SELECT valor FROM GENVALOR WHERE sid=99301"),
             n_->Leetexto("SELECT pie FROM GENMODELO WHERE idmod=90"),
             n_->Leetexto("SELECT modelo FROM GENCODIGOS WHERE idcod=900")};
  auto ingles = [&](const std::string& valor) {
    if (!valor.empty()) n_->EjecutaQuery("UPDATE GENVALOR SET valor=:V WHERE sid=99301", false, {Param("V", valor)});
    TDMImprime& b = Carga("99301");
    b.Encargo.Ingles = true;
    return b.HazGenomicas();
  };
  // Id triples: ids that are no numbers name no model row (empty header and
  // footer), an id of 13 digits is no id, empty ids leave the result to its
  // texts (here AMPLIDIAG and NEGATIVO: model 90), a valor without blocks
  // keeps the Spanish page.
  struct Triple {
    const char* valor;
    std::string cabeza, cuerpo;
  } triples[] = {
      {"res=*|60,10,700,60||0|9x0,186,900#<doc><p>NEGATIVO</p></doc>", "cbt=\r\npiet=\r\n", "(NEGATIVO)"},
      {"res=*|60,10,700,60||0|1234567890123,1#<doc><p>POSITIVO</p></doc>", "cbt=\r\npiet=\r\n", "resulta=\r\n"},
      {"res=*|60,10,700,60||0|90,,#<doc><p>NEGATIVO</p></doc>", "SARS-CoV-2 detection", "NEGATIVE"},
      {"res=*|60,10,700,60||0| , , #<doc><p>NEGATIVO</p></doc>", "SARS-CoV-2 detection", "NEGATIVE"},
      {"|||||||#", "Detección de SARS-CoV-2"_w, "resulta=|"},
  };
  for (const Triple& t : triples) {
    SCOPED_TRACE(t.valor);
    const std::string xml = ingles(t.valor);
    EXPECT_TRUE(Contiene(xml, t.cabeza)) << xml;
    EXPECT_TRUE(Contiene(xml, t.cuerpo)) << xml;
    EXPECT_TRUE(Contiene(xml, "Anexo"));  // the further page stays
  }
  // Footers whose "[FIRMA]" line is broken: its position counts as 0, the
  // lines below move under the signature block; huge positions are bounded.
  struct Firma {
    const char* pie;
    std::string esperado;
  } firmas[] = {
      {"firma=*|x,y|#[FIRMA]\r\nmet=*|60,20,700,20||0|#M",
       "piet=sig=*|400,0,360,30||0|#<doc><right>Signed: Dr. Nunez</right></doc>\xFEmet=*|60,50,700,20||0|#M\xFE\r\n"},
      {"[firma]", "piet=sig=*|400,0,360,30||0|#<doc><right>Signed: Dr. Nunez</right></doc>\xFE\r\n"},
      {"firma=*|60,0,700,10||0|#[FIRMA]\r\n\r\nmet=*|60,-999999999999,700,20||0|#x", "piet=sig=*|"},
  };
  for (const Firma& f : firmas) {
    SCOPED_TRACE(f.pie);
    n_->EjecutaQuery("UPDATE GENMODELO SET pie=:P WHERE idmod=90", false, {Param("P", f.pie)});
    const std::string xml = ingles(restaura.valor);
    EXPECT_TRUE(Contiene(xml, f.esperado)) << xml;
    EXPECT_FALSE(Contiene(UpperCase(xml), "[FIRMA]"));
    EXPECT_FALSE(Contiene(xml, "999999999999"));
  }
  // No signature block at all: the footer's own lines only, moved up by the
  // marker line's fourth number (10).
  n_->EjecutaQuery("UPDATE GENCODIGOS SET modelo='' WHERE idcod=900", false);
  n_->EjecutaQuery("UPDATE GENMODELO SET pie=:P WHERE idmod=90", false, {Param("P", restaura.pie)});
  const std::string sinFirma = ingles(restaura.valor);
  EXPECT_TRUE(Contiene(sinFirma, "piet=met=*|60,10,700,20||0|#<doc><p>Method: real-time RT-PCR")) << sinFirma;

  // Registration stamps the delay cannot be told from (none, or later than
  // now): held back while a delay is set.
  Abre("RETRASO=30\r\n");
  const Reloj reloj(Alta() + 1.0 / 24);
  for (const char* alta : {"NULL", "'2024-06-12 23:00:00'"}) {
    SCOPED_TRACE(alta);
    n_->EjecutaQuery(std::string("UPDATE GENVALOR SET alta=") + alta + " WHERE sid=99301", false);
    EXPECT_EQ(Carga("99301").HazGenomicas(), "");
    EXPECT_TRUE(n_->GenReciente);
  }
  n_->EjecutaQuery("UPDATE GENVALOR SET alta='2024-06-12 09:00:00' WHERE sid=99301", false);
  EXPECT_NE(Carga("99301").HazGenomicas(), "");
  EXPECT_FALSE(n_->GenReciente);
}
