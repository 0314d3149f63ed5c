// The demo's block and molecular reports downloaded through yrweb and read
// back with poppler and qpdf: germs, sensitivity texts, curves, conclusions,
// signatures and footnotes with their pictures; molecular pages with their
// sample and further page, held back with their signature while the result
// is younger than the configured delay.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "platform/text/Cp1252.h"
#include "tests/cgi/CgiHarness.h"
#include "tests/platform/PdfFixtures.h"

using cgi::Answer;
using cgi::Base;
using cgi::Site;

namespace {

class InformeBloques : public testing::TestWithParam<Base> {
 protected:
  void SetUp() override {
    if (!cgi::BaseDisponible(GetParam())) GTEST_SKIP() << "no PostgreSQL test cluster";
    site = std::make_unique<Site>(GetParam());
    // The verification code is not what these reports show.
    site->SinVerificacion();
  }
  std::string Sql(const std::string& sql) {
    std::string r = site->Sql(sql);
    while (!r.empty() && (r.back() == '\n' || r.back() == '\r')) r.pop_back();
    return r;
  }
  // The report of an analysis for MED1 with the clock at "yyyy-mm-dd hh:mm:ss"
  // (a session opened at that moment), saved as a file; "" when no PDF came.
  std::string Informe(const std::string& sid, const std::string& reloj, const std::string& nombre) {
    const std::string dia = reloj.substr(0, 4) + reloj.substr(5, 2) + reloj.substr(8, 2);
    const std::string hora = reloj.substr(11, 2) + reloj.substr(14, 2) + reloj.substr(17, 2);
    const std::string id = site->Sesion("MED1", 0, "", dia, hora);
    const std::string fecha = Sql("SELECT FECHA FROM ADATOS WHERE SID=" + sid);
    const Answer a = site->Get("ACCION=INFORME&XSID=" + sid + "&XFECHA=" + fecha + "&SESIONID=" + id,
                               {{"YRWEB_NOW", reloj}});
    if (a.Header("content-type") != "application/pdf" || a.body.compare(0, 5, "%PDF-") != 0) {
      ADD_FAILURE() << sid << " gave no PDF: " << a.body.substr(0, 1500);
      return "";
    }
    site->Write(nombre, a.body);
    return site->Path(nombre);
  }
  static std::string Texto(const std::string& pdf, const std::string& opciones = "") {
    return fixtures::Run("pdftotext -layout " + opciones + " '" + pdf + "' - 2>&1");
  }
  static int Paginas(const std::string& pdf) {
    const std::string info = fixtures::Run("pdfinfo '" + pdf + "' 2>&1");
    const std::size_t p = info.find("Pages:");
    return p == std::string::npos ? -1 : std::stoi(info.substr(p + 6));
  }
  static std::string Qpdf(const std::string& pdf) { return fixtures::Run("qpdf --check '" + pdf + "' 2>&1"); }
  // Width x height of every picture of a PDF, with how often it occurs, and
  // the horizontal resolution each size is drawn at.
  static std::map<std::string, int> Imagenes(const std::string& pdf, std::map<std::string, int>* ppi = nullptr) {
    std::istringstream in(fixtures::Run("pdfimages -list '" + pdf + "' 2>&1"));
    std::map<std::string, int> r;
    std::string linea;
    for (int n = 0; std::getline(in, linea); ++n) {
      if (n < 2) continue;  // the two header lines
      std::istringstream campos(linea);
      std::string pagina, num, tipo, ancho, alto, color, comp, bpc, enc, interp, objeto, id, xppi;
      campos >> pagina >> num >> tipo >> ancho >> alto >> color >> comp >> bpc >> enc >> interp >> objeto >> id >>
          xppi;
      if (tipo != "image") continue;
      ++r[ancho + "x" + alto];
      if (ppi) (*ppi)[ancho + "x" + alto] = std::stoi(xppi);
    }
    return r;
  }
  std::string Hoy() { return Sql("SELECT ALTA FROM ADATOS WHERE SID=99401").substr(0, 10) + " 18:00:00"; }

  std::unique_ptr<Site> site;
};

bool Tiene(const std::string& texto, const std::string& w1252) {
  return texto.find(cp1252::ToUtf8(w1252)) != std::string::npos;
}

TEST_P(InformeBloques, ReportBlocksShowcaseReadBack) {
  // The demo database keeps the older layout, whose results carry no
  // centre: no result is marked as done by an external laboratory.
  const std::string antes = Texto(Informe("99402", Hoy(), "capa2.pdf"));
  EXPECT_TRUE(Tiene(antes, "Zinc")) << antes;
  EXPECT_FALSE(Tiene(antes, "Determinación realizada"_w)) << antes;
  // A site of the newer layout reads each result's centre.
  site->Sql("UPDATE LOCAL SET LIBRE=REPLACE(LIBRE,'VERSION=2','VERSION=3') WHERE BLOQUE='SISTEMA' AND "
            "ITEMS='GENERAL'");
  std::string texto;
  std::map<std::string, int> imagenes, ppi;
  for (const char* sid : {"99401", "99402"}) {
    const std::string pdf = Informe(sid, Hoy(), std::string("bloques") + sid + ".pdf");
    ASSERT_FALSE(pdf.empty());
    EXPECT_NE(Qpdf(pdf).find("No syntax or stream encoding errors found"), std::string::npos) << Qpdf(pdf);
    texto += Texto(pdf);
    for (const auto& [tam, n] : Imagenes(pdf, &ppi)) imagenes[tam] += n;
  }
  const std::string esperados[] = {
      // Germs, sensitivity texts and MIC columns of both layouts.
      "Germen aislado 1: Staphylococcus aureus - 10000 ufc/ml", "Enterobacteria aislada 2: Escherichia coli - Escaso",
      "- Comprobar sensibilidad a meticilina", "Germen aislado 2: Streptococcus pyogenes - Abundante",
      "Sensible", "Resistente", "Intermedio", "CMI", "Eritromicina Resistente", "Ceftazidima Sensible",
      // Curves of 8 and 9 times, the checklist and the anticoagulation control.
      "-15m Basal 30m 60m 90m 120m 150m 180m Unidades", "180m", "Ayuno de 8 horas", "Muestra hemolizada",
      "Fármaco: Acenocumarol (Sintrom). Rango: 2,0 - 3,0. Diagnóstico: Fibrilación"_w,
      // Marks and footnotes of the external laboratories.
      "(1) Determinación realizada por Laboratorio Genético Sur"_w,
      "(2) Determinación realizada por Laboratorio de Referencia Norte"_w,
      // Conclusions and signatures.
      "Glucemia: glucemia de 132 mg/dL, compatible con diabetes.",
      "Lípidos: colesterol total elevado (245 mg/dL); colesterol HDL bajo (38 mg/dL). Valorar el riesgo"_w,
      "Validado por: Dra. Lucía Suárez Gil, Dr. Ramón Jiménez Ferrer (LSG, RJF)"_w,
      "Observaciones: Paciente anticoagulada", "Alergia a penicilina"};
  for (const std::string& s : esperados) EXPECT_TRUE(Tiene(texto, s)) << cp1252::ToUtf8(s) << "\n" << texto;
  // The curve of 9 times goes down the page; its time with only "-" is left out.
  EXPECT_FALSE(Tiene(texto, "240m"));
  // The pending thyroid group prints nothing; no marker or token is left.
  EXPECT_FALSE(Tiene(texto, "Tiroides"));
  for (const char* resto : {"<X", "[$", "[FIRMA", "[EXTERNO", "[HAZ@"}) EXPECT_FALSE(Tiene(texto, resto)) << resto;
  // Two signature pictures in each report, the logo in each header, CIERTO
  // twice and FALSO once in the checklist, the two GIF graphs and the JPEG.
  const std::map<std::string, int> cuenta = {{"160x40", 4}, {"200x101", 2}, {"16x16", 3},
                                              {"800x60", 1}, {"600x60", 1}, {"320x240", 1}};
  EXPECT_EQ(imagenes, cuenta);
  // The 600-pixel graph is drawn at its size, as the signatures are; the
  // 800-pixel one is shrunk to 95 % of the text width, narrower than its size.
  EXPECT_EQ(ppi["600x60"], ppi["160x40"]);
  EXPECT_GT(ppi["800x60"], ppi["600x60"]);
  const double ancho800 = 800.0 * 72 / ppi["800x60"], ancho600 = 600.0 * 72 / ppi["600x60"];
  EXPECT_GT(ancho800, ancho600);
  EXPECT_LT(ancho800, 800.0 / 600 * ancho600 - 5);
}

TEST_P(InformeBloques, MolecularReportHeldBackWhileRecentThenShownWithItsSignature) {
  site->Write("nucleus.ini", site->Read("nucleus.ini") + "RETRASO=30\r\n");
  const std::string alta = Sql("SELECT alta FROM GENVALOR WHERE sid=99301");
  ASSERT_EQ(alta.substr(10, 9), " 09:00:00") << alta;
  const std::string dia = alta.substr(0, 10);
  // 20 minutes after the molecular result came in: the report lines only,
  // no molecular page and no signature.
  const std::string pronto = Informe("99301", dia + " 09:20:00", "mol20.pdf");
  ASSERT_FALSE(pronto.empty());
  EXPECT_NE(Qpdf(pronto).find("No syntax or stream encoding errors found"), std::string::npos);
  EXPECT_EQ(Paginas(pronto), 1);
  const std::string t20 = Texto(pronto);
  EXPECT_TRUE(Tiene(t20, "SARS-CoV-2 (PCR)")) << t20;
  EXPECT_FALSE(Tiene(t20, "Detección de SARS-CoV-2"_w));
  EXPECT_FALSE(Tiene(t20, "Anexo"));
  EXPECT_FALSE(Tiene(t20, "Núñez"_w));
  EXPECT_TRUE(Tiene(t20, "Validado por:"));
  EXPECT_EQ(Imagenes(pronto).count("32x16"), 0u);
  // 31 minutes after: the molecular page with its sample and picture, the
  // further page, and the signature.
  const std::string luego = Informe("99301", dia + " 09:31:00", "mol31.pdf");
  ASSERT_FALSE(luego.empty());
  EXPECT_NE(Qpdf(luego).find("No syntax or stream encoding errors found"), std::string::npos);
  ASSERT_EQ(Paginas(luego), 3);
  EXPECT_TRUE(Tiene(Texto(luego, "-f 1 -l 1"), "Validado por: Dra. Julia Núñez Ortega"_w));
  const std::string p2 = Texto(luego, "-f 2 -l 2");
  for (const std::string& s : {"Detección de SARS-CoV-2 por RT-PCR"_w, "Muestra: Exudado nasofaríngeo"_w,
                               std::string("NEGATIVO"), std::string("Gen RdRp: no detectado"),
                               "Método: RT-PCR en tiempo real (AMPLIDIAG)"_w, "Facultativo: Dra. Núñez"_w})
    EXPECT_TRUE(Tiene(p2, s)) << cp1252::ToUtf8(s) << "\n" << p2;
  EXPECT_FALSE(Tiene(p2, "[MUESTRA]"));
  EXPECT_TRUE(Tiene(Texto(luego, "-f 3 -l 3"), "Anexo: interpretación del resultado de la PCR"_w));
  EXPECT_EQ(Imagenes(luego).count("32x16"), 1u);
  // The [CBID] barcode of the report lines and the CODABAR run of the
  // molecular page read back from the rendered pages.
  fixtures::Run("pdftoppm -r 300 -gray '" + luego + "' '" + site->Path("mol31") + "'");
  const std::string leido = fixtures::Run("zbarimg -q '" + site->Path("mol31") + "'-*.pgm 2>/dev/null; true");
  EXPECT_TRUE(Tiene(leido, "CODE-39:99301\n")) << leido;
  EXPECT_TRUE(Tiene(leido, "Codabar:A99301B\n")) << leido;
}

TEST_P(InformeBloques, AnalysisWithOnlyAMolecularResultDownloadsWithIt) {
  // The PCR result alone, under a root section and destination without
  // header or footer (the molecular pages carry their own): the report's
  // own first page holds next to nothing, the molecular pages follow.
  Sql("UPDATE AVALOR SET BAJA=ALTA WHERE SID=99301 AND PRUEBA='MOLCB'");
  Sql("UPDATE PRUEBAS SET IMPRESO='0' WHERE CODIGO='COV2PCR'");
  Sql("UPDATE SECCION SET CABECERA='', PIE='' WHERE SECCION1='' AND SECCION2='-' AND SECCION3='-'");
  Sql("UPDATE CABECERAS SET CABECERA='', PIE=''");
  const std::string alta = Sql("SELECT alta FROM GENVALOR WHERE sid=99301");
  const std::string pdf = Informe("99301", alta.substr(0, 10) + " 18:00:00", "solomol.pdf");
  ASSERT_FALSE(pdf.empty()) << site->Logs().substr(0, 3000);
  EXPECT_NE(Qpdf(pdf).find("No syntax or stream encoding errors found"), std::string::npos) << Qpdf(pdf);
  const std::string t = Texto(pdf);
  EXPECT_TRUE(Tiene(t, "Detección de SARS-CoV-2 por RT-PCR"_w)) << t;
  EXPECT_TRUE(Tiene(t, "NEGATIVO")) << t;
}

// A rich text of the result page that does not read, or a picture of the
// page header that cannot be loaded (a file that is not there, a damaged
// file, damaged bytes of its query): the user is told, and nothing is marked
// as reported or logged as printed.
TEST_P(InformeBloques, MolecularPageThatCannotBeDrawnEndsTheReportUnrecorded) {
  const std::string logo = "'#SELECT ANAGRAMA FROM ANAGRAMAS WHERE CODIGO=''MOLLOGO'' AND TIPO=''JPG'''";
  const std::string texto = "El informe tiene un texto que no se puede leer: avise al laboratorio.";
  const std::string imagen = "El informe tiene una imagen que no se puede cargar: avise al laboratorio.";
  struct Caso {
    const char* que;
    std::string sql;  // what breaks the molecular page ("" for nothing)
    std::string aviso;
  } casos[] = {
      {"nothing", "", ""},
      {"text", "UPDATE GENVALOR SET valor='res=*|60,10,700,60||0|#<doc><p>Resultado <b>NEGATIVO</p></b></doc>' "
               "WHERE sid=99301", texto},
      {"missing picture", "UPDATE GENVALOR SET cabeza=REPLACE(cabeza, " + logo + ", 'no-hay.jpg') WHERE sid=99301",
       imagen},
      {"damaged picture file", "UPDATE GENVALOR SET cabeza=REPLACE(cabeza, " + logo + ", 'rota.jpg') WHERE sid=99301",
       imagen},
      {"damaged picture bytes", "UPDATE ANAGRAMAS SET ANAGRAMA=SUBSTR(ANAGRAMA, 1, 24) WHERE CODIGO='MOLLOGO'",
       imagen},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    site = std::make_unique<Site>(GetParam());
    site->SinVerificacion();
    site->Write("rota.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10", 6) + "JFIF no es un JPEG");
    if (!c.sql.empty()) Sql(c.sql);
    const std::string alta = Sql("SELECT alta FROM GENVALOR WHERE sid=99301");
    const std::string reloj = alta.substr(0, 10) + " 18:00:00";
    if (c.aviso.empty()) {
      // The page as it stands draws, its picture with it.
      const std::string pdf = Informe("99301", reloj, "sano.pdf");
      ASSERT_FALSE(pdf.empty());
      EXPECT_EQ(Imagenes(pdf).count("32x16"), 1u);
      EXPECT_NE(Sql("SELECT COUNT(*) FROM LOPD2 WHERE SID=99301"), "0");
      continue;
    }
    const std::string id = site->Sesion("MED1", 0, "", reloj.substr(0, 4) + reloj.substr(5, 2) + reloj.substr(8, 2),
                                        "180000");
    const std::string fecha = Sql("SELECT FECHA FROM ADATOS WHERE SID=99301");
    const Answer a =
        site->Get("ACCION=INFORME&XSID=99301&XFECHA=" + fecha + "&SESIONID=" + id, {{"YRWEB_NOW", reloj}});
    EXPECT_NE(a.Header("content-type"), "application/pdf");
    EXPECT_TRUE(Tiene(a.body, c.aviso)) << a.body.substr(0, 2000);
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM AVALOR WHERE SID=99301 AND STATUS<>'V' AND BAJA='3000-01-01 00:00:00'"),
              "0");
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM LOPD2 WHERE SID=99301"), "0");
  }
}

INSTANTIATE_TEST_SUITE_P(Bases, InformeBloques, testing::Values(Base::SQLite, Base::PostgreSQL),
                         [](const testing::TestParamInfo<Base>& i) { return cgi::NombreBase(i.param); });

}  // namespace
