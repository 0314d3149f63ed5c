// Charts in PDF reports through yrweb: the demo's chart tokens as JPEG
// pictures of their sizes, and the history graph pages of mode G (head,
// title, link table, one picture per numeric test, links and destinations
// that pair, the 30 newest earlier analyses, no picture file left behind; a
// test without an earlier value says so instead of a picture of one point).
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include "platform/base/SysUtils.h"
#include "tests/cgi/CgiHarness.h"
#include "tests/cgi/Lectura.h"
#include "tests/platform/PdfFixtures.h"

using cgi::Answer;
using cgi::Base;
using cgi::Site;
using cgi::Hoy;

namespace {


class Graficos : public testing::TestWithParam<Base> {
 protected:
  void SetUp() override {
    if (!cgi::BaseDisponible(GetParam())) GTEST_SKIP() << "no PostgreSQL test cluster";
    site = std::make_unique<Site>(GetParam());
    site->SinVerificacion();
    site->Sesion("MED1", 0);
  }
  // The report of the analysis as a PDF saved in the site; "" when the answer is no PDF.
  std::string Informe(const std::string& sid, const std::string& tipo = "") {
    const std::string fecha = Sql("SELECT FECHA FROM ADATOS WHERE SID=" + sid);
    const Answer a = site->Get("ACCION=INFORME&XSID=" + sid + "&XFECHA=" + fecha + "&TIPO=" + tipo +
                                   "&SESIONID=" + cgi::SesionId("MED1"),
                               {{"YRWEB_NOW", Hoy("%Y-%m-%d %H:%M:%S")}});
    if (a.Header("content-type") != "application/pdf" || a.body.compare(0, 5, "%PDF-") != 0) {
      ADD_FAILURE() << a.body.substr(0, 3000);
      return "";
    }
    site->Write("descarga" + sid + tipo + ".pdf", a.body);
    return site->Path("descarga" + sid + tipo + ".pdf");
  }
  std::string Sql(const std::string& sql) {
    std::string r = site->Sql(sql);
    while (!r.empty() && (r.back() == '\n' || r.back() == '\r')) r.pop_back();
    return r;
  }
  // "type width height" of each picture of the file, as pdfimages lists them.
  static std::multiset<std::string> Imagenes(const std::string& pdf) {
    std::multiset<std::string> r;
    const std::string lista = fixtures::Run("pdfimages -list '" + pdf + "' 2>&1");
    static const std::regex fila(R"(^\s*\d+\s+\d+\s+image\s+(\d+)\s+(\d+)\s+\S+\s+\d+\s+\d+\s+(\S+))");
    std::smatch m;
    for (std::size_t p = 0, q; p < lista.size(); p = q + 1) {
      q = lista.find('\n', p);
      if (q == std::string::npos) q = lista.size();
      const std::string linea = lista.substr(p, q - p);
      if (std::regex_search(linea, m, fila)) r.insert(std::string(m[3]) + " " + std::string(m[1]) + "x" + std::string(m[2]));
    }
    return r;
  }
  static std::string Texto(const std::string& pdf) { return fixtures::Run("pdftotext -layout '" + pdf + "' - 2>&1"); }
  static bool Limpio(const std::string& pdf) {
    return std::system(("qpdf --check '" + pdf + "' >/dev/null 2>&1").c_str()) == 0;
  }
  std::unique_ptr<Site> site;
};

TEST_P(Graficos, ChartTokensBecomeJpegPicturesOfTheirSize) {
  const std::string pdf = Informe("99601");
  ASSERT_FALSE(pdf.empty());
  EXPECT_TRUE(Limpio(pdf));
  // GRAFICO at the default 600 x 400, GRAFICO2 and GRAFICO3 at ANCHO=500
  // ALTO=300, GRAFICO4 at 500 x 260; the chart whose EXISTE matches nothing
  // leaves nothing.
  EXPECT_EQ(Imagenes(pdf), (std::multiset<std::string>{"jpeg 600x400", "jpeg 500x300", "jpeg 500x300",
                                                       "jpeg 500x260"}));
  const std::string t = Texto(pdf);
  EXPECT_NE(t.find("Gr\xc3\xa1" "ficos del an\xc3\xa1" "lisis"), std::string::npos) << t;
  EXPECT_EQ(t.find("[GRAFICO"), std::string::npos);
  EXPECT_EQ(t.find("PUNTOS:"), std::string::npos);
}

TEST_P(Graficos, HistoryGraphPagesOfModeG) {
  // The root header as a page header block: the graph pages keep it as their head.
  site->Sql("UPDATE SECCION SET CABECERA='<!--ZENTA CAB-->'||CABECERA||'<!--ZENTA /CAB--><P>Cuerpo</P>' WHERE "
            "SECCION1='' AND SECCION2='-' AND SECCION3='-'");
  const std::string pdf = Informe("99610", "G");
  ASSERT_FALSE(pdf.empty());
  EXPECT_TRUE(Limpio(pdf));
  const std::string t = Texto(pdf);
  EXPECT_NE(t.find("HISTORIA DEMO, JULIO"), std::string::npos) << t;  // the head of the report, not its body
  EXPECT_EQ(t.find("Cuerpo"), std::string::npos);
  EXPECT_NE(t.find("Gr\xc3\xa1" "ficos de las pruebas"), std::string::npos) << t;
  EXPECT_NE(t.find("Glucosa (historial)"), std::string::npos);
  EXPECT_NE(t.find("Hemoglobina (historial)"), std::string::npos);
  EXPECT_EQ(t.find("Orina (aspecto)"), std::string::npos);  // a textual value has no graph
  // One 640 x 480 picture per printed numeric test.
  EXPECT_EQ(Imagenes(pdf), (std::multiset<std::string>{"image 640x480", "image 640x480"}));
  // The two anchors are destinations, and every link goes to one of them.
  const std::string dests = fixtures::Run("pdfinfo -dests '" + pdf + "' 2>&1");
  std::set<std::string> nombres, destinos;
  for (const std::string& n : cgi::Entre(dests, "\"R", cgi::Digito, "\"", 1)) nombres.insert("R" + n);
  EXPECT_EQ(nombres.size(), 2u) << dests;
  const std::string qdf = fixtures::Run("qpdf --qdf --object-streams=disable '" + pdf + "' - 2>/dev/null");
  // Every "/Dest (R<digits>)", blanks allowed before the parenthesis.
  const std::size_t enlaces = cgi::CadaLectura(qdf, "/Dest", [&](cgi::Lectura& l) {
    std::string n;
    if (!l.Serie(cgi::Blanco, 0) || !l.Texto("(R") || !l.Serie(cgi::Digito, 1, &n) || !l.Texto(")")) return false;
    destinos.insert("R" + n);
    return true;
  });
  EXPECT_EQ(enlaces, 2u);
  EXPECT_EQ(destinos, nombres);
  // This analysis and the 30 newest of the 40 earlier ones.
  const std::string log = site->Logs();
  EXPECT_NE(log.find("Grafico del historial GRGLU: 31 valores"), std::string::npos);
  EXPECT_NE(log.find("Grafico del historial GRHB: 31 valores"), std::string::npos);
  // No picture file is left anywhere in the site.
  EXPECT_EQ(fixtures::Run("find '" + site->Dir() + "' -iname '*.bmp' | wc -l"), "0\n");
}

TEST_P(Graficos, HistoryPagesInEnglishAndWithoutNumericTests) {
  site->Sql("UPDATE ADATOS SET DEMOS='IDIOMA=INGLES' WHERE SID=99610");
  std::string pdf = Informe("99610", "G");
  ASSERT_FALSE(pdf.empty());
  std::string t = Texto(pdf);
  EXPECT_NE(t.find("Tests Graphics"), std::string::npos) << t;
  EXPECT_NE(t.find("Glucose (history)"), std::string::npos) << t;
  // Only a textual result printed: the head, the title and an empty table; no picture.
  site->Sql("UPDATE AVALOR SET VALOR='Alto' WHERE SID=99610 AND PRUEBA IN ('GRGLU','GRHB')");
  site->Sql("UPDATE ADATOS SET DEMOS='' WHERE SID=99610");
  pdf = Informe("99610", "G");
  ASSERT_FALSE(pdf.empty());
  EXPECT_TRUE(Limpio(pdf));
  t = Texto(pdf);
  EXPECT_NE(t.find("Gr\xc3\xa1" "ficos de las pruebas"), std::string::npos) << t;
  EXPECT_EQ(t.find("Glucosa (historial)"), std::string::npos);
  EXPECT_TRUE(Imagenes(pdf).empty());
}

TEST_P(Graficos, ATestWithoutEarlierValuesSaysSoInPlaceOfAOnePointPicture) {
  // The haemoglobin of the earlier analyses is not a value: only today's is left.
  site->Sql("UPDATE AVALOR SET VALOR='-' WHERE PRUEBA='GRHB' AND SID<>99610");
  const struct {
    const char* demos;
    const char* sinAnteriores;
  } casos[] = {{"", "Hemoglobina (historial): sin resultados anteriores"},
               {"IDIOMA=INGLES", "Hemoglobina (historial): no earlier results"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.demos);
    site->Sql(std::string("UPDATE ADATOS SET DEMOS='") + c.demos + "' WHERE SID=99610");
    const std::string pdf = Informe("99610", "G");
    ASSERT_FALSE(pdf.empty());
    const std::string t = Texto(pdf);
    EXPECT_NE(t.find(c.sinAnteriores), std::string::npos) << t;
    // The glucose, with 30 earlier values, keeps its picture; it alone.
    EXPECT_EQ(Imagenes(pdf), (std::multiset<std::string>{"image 640x480"}));
  }
  EXPECT_NE(site->Logs().find("Grafico del historial GRHB: 1 valores"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Bases, Graficos, testing::Values(Base::SQLite, Base::PostgreSQL),
                         [](const testing::TestParamInfo<Base>& i) { return cgi::NombreBase(i.param); });

}  // namespace
