// The evolution report (INFORME with TIPO "E") downloaded through yrweb and
// read back with poppler: the earlier dates and values after the report
// lines, the range bars and dose pictures in the PDF, and a patient whose
// id is "-" without evolution.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>

#include "tests/cgi/CgiHarness.h"
#include "tests/platform/PdfFixtures.h"

using cgi::Answer;
using cgi::Base;
using cgi::Site;

namespace {


// yyyymmdd as the evolution table prints it ("13/May/2024").
std::string Fecha(const std::string& f) {
  static const char* const meses[] = {"Ene", "Feb", "Mar", "Abr", "May", "Jun",
                                      "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"};
  return f.substr(6, 2) + "/" + meses[std::stoi(f.substr(4, 2)) - 1] + "/" + f.substr(0, 4);
}

class Evolucion : public testing::TestWithParam<Base> {
 protected:
  void SetUp() override {
    if (!cgi::BaseDisponible(GetParam())) GTEST_SKIP() << "no PostgreSQL test cluster";
    site = std::make_unique<Site>(GetParam());
    site->SinVerificacion();
    sesion = site->Sesion("MED1", 0);
  }
  std::string Sql(const std::string& sql) {
    std::string r = site->Sql(sql);
    while (!r.empty() && (r.back() == '\n' || r.back() == '\r')) r.pop_back();
    return r;
  }
  // The PDF of the evolution report of the analysis, saved in the site; "" when the answer is no PDF.
  std::string Informe(const std::string& sid) {
    const std::string fecha = Sql("SELECT FECHA FROM ADATOS WHERE SID=" + sid);
    const Answer a = site->Get("ACCION=INFORME&TIPO=E&XSID=" + sid + "&XFECHA=" + fecha + "&SESIONID=" + sesion);
    if (a.Header("content-type") != "application/pdf" || a.body.compare(0, 5, "%PDF-") != 0) {
      ADD_FAILURE() << a.body.substr(0, 2000) << site->Logs();
      return "";
    }
    site->Write(sid + ".pdf", a.body);
    return site->Path(sid + ".pdf");
  }
  // Width x height of each picture drawn in the PDF.
  static std::vector<std::string> Imagenes(const std::string& pdf) {
    std::istringstream in(fixtures::Run("pdfimages -list '" + pdf + "' 2>&1"));
    std::vector<std::string> out;
    std::string linea;
    for (int n = 0; std::getline(in, linea); ++n) {
      if (n < 2) continue;  // the heading lines
      std::istringstream campos(linea);
      std::string page, num, type, w, h;
      campos >> page >> num >> type >> w >> h;
      out.push_back(w + "x" + h);
    }
    return out;
  }

  std::unique_ptr<Site> site;
  std::string sesion;
};

TEST_P(Evolucion, EvolutionReportShowsTheFiveNewestEarlierAnalysesWithValues) {
  const std::string pdf = Informe("99501");
  ASSERT_FALSE(pdf.empty());
  EXPECT_EQ(std::system(("qpdf --check '" + pdf + "' >/dev/null 2>&1").c_str()), 0);
  const std::string t = fixtures::Run("pdftotext -layout '" + pdf + "' - 2>&1");
  // 99503 to 99508 in date order, without 99504 (pending values only);
  // 99509 is the sixth and 99502 is of the report's own day.
  auto fecha = [&](const char* sid) { return Fecha(Sql(std::string("SELECT FECHA FROM ADATOS WHERE SID=") + sid)); };
  const std::string evolucion = t.substr(t.rfind("Seguimiento"));
  std::size_t antes = 0;
  for (const char* sid : {"99503", "99505", "99506", "99507", "99508"}) {
    const std::size_t p = evolucion.find(fecha(sid));
    ASSERT_NE(p, std::string::npos) << sid << "\n" << evolucion;
    EXPECT_GT(p, antes) << sid;  // newest first
    antes = p;
  }
  EXPECT_EQ(evolucion.find(fecha("99504")), std::string::npos) << "pending analysis 99504";
  EXPECT_EQ(evolucion.find(fecha("99509")), std::string::npos) << "sixth earlier analysis 99509";
  // Each test's row: this report's value, then the earlier values.
  for (const char* fila : {"132", "230", "238", "250", "260", "140", "150", "145", "160", "7.0", "7.4", "2.2"})
    EXPECT_NE(evolucion.find(fila), std::string::npos) << fila;
  for (const char* nunca : {"999", "171", "271", "128"}) EXPECT_EQ(evolucion.find(nunca), std::string::npos) << nunca;

  // Five range bars of 302 x 42, and the dose pictures of the calendar:
  // 2.5, 2, 1+0.5, 1, 1.5, 0.75 and 1 give 3, 2, 2, 1, 2, 1 and 1 tablets.
  const std::vector<std::string> imagenes = Imagenes(pdf);
  EXPECT_EQ(std::count(imagenes.begin(), imagenes.end(), "302x42"), 5) << fixtures::Run("pdfimages -list '" + pdf + "'");
  EXPECT_EQ(std::count(imagenes.begin(), imagenes.end(), "64x64"), 12) << fixtures::Run("pdfimages -list '" + pdf + "'");
}

TEST_P(Evolucion, PatientWhoseIdIsDashGetsNoEvolution) {
  // Patient 900051's two analyses moved to the patient "-".
  site->Sql("INSERT INTO PACIENTE (PID, APE1, APE2, NOMBRE, SEXO, FNAC, CENTRO, ALTA, BAJA) SELECT '-', APE1, "
            "APE2, NOMBRE, SEXO, FNAC, CENTRO, ALTA, BAJA FROM PACIENTE WHERE PID='900051'");
  site->Sql("UPDATE ADATOS SET PID='-' WHERE PID='900051'");
  const std::string pdf = Informe("99510");
  ASSERT_FALSE(pdf.empty());
  const std::string t = fixtures::Run("pdftotext -layout '" + pdf + "' - 2>&1");
  EXPECT_NE(t.find("Glucosa basal"), std::string::npos) << t;
  const std::string antes = Fecha(Sql("SELECT FECHA FROM ADATOS WHERE SID=99511"));
  EXPECT_EQ(t.find(antes), std::string::npos) << t;
  EXPECT_EQ(t.find("Historial de glucosa"), std::string::npos) << t;
  // The two lines keep their range bars.
  const std::vector<std::string> imagenes = Imagenes(pdf);
  EXPECT_EQ(std::count(imagenes.begin(), imagenes.end(), "302x42"), 2);
}

INSTANTIATE_TEST_SUITE_P(Bases, Evolucion, testing::Values(Base::SQLite, Base::PostgreSQL),
                         [](const testing::TestParamInfo<Base>& i) { return cgi::NombreBase(i.param); });

}  // namespace
