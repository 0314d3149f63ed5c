// The report producer on the demo database: the user password on every file
// it writes (merged sequences and stored documents included), and results of
// a blocked section that stay unreported.
#include <cstdio>
#include <string>

#include "tests/platform/PdfFixtures.h"
#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "reports/producer/PdfInforme.h"
#include "tests/reports/DemoInforme.h"

namespace {


class Productor : public informe::DemoInforme {
 protected:
  void SetUp() override {
    DemoInforme::SetUp();
    if (IsSkipped()) return;
    Abre("SQLNULO=-\r\nHayXdatos=S\r\nENACcentro=LABDEMO\r\n");
    Nucleo = n_.get();
    n_->EjecutaQuery("UPDATE SECCION SET PARAMS=REPLACE(PARAMS,'CHECK=S','CHECK=N') WHERE SECCION1='-' AND "
                     "SECCION2='-' AND SECCION3='-'",
                     false);
    files::ForceDirectories(s_->folder + "pdf");
  }
  void TearDown() override {
    Nucleo = nullptr;
    DemoInforme::TearDown();
  }
  std::string Informe(std::int64_t sid, const std::string& nombre, const std::string& password) {
    std::string r;
    PdfInformeGlobal(sid, 20240612, ' ', false, "", s_->folder + "pdf/" + nombre, "N", "PRUEBA", false, "", password,
                     "", r);
    return r;
  }
  std::string Estado(std::int64_t sid, const std::string& prueba) {
    return n_->LeeDato("SELECT STATUS FROM AVALOR WHERE SID=:SID AND FECHA=20240612 AND PRUEBA=:P AND BAJA=" +
                           n_->T3000,
                       {Param("SID", sid), Param("P", prueba)});
  }
};

TEST_P(Productor, EveryWrittenFileCarriesTheUserPassword) {
  // Stored documents merged into the report; sequences merged into one file.
  for (const auto& [sid, paginas] : {std::pair<std::int64_t, int>{99201, 3}, {99202, 3}}) {
    const std::string f = s_->folder + "pdf/" + std::to_string(sid) + ".pdf";
    ASSERT_EQ(Informe(sid, std::to_string(sid) + ".pdf", "s3creta"), "*");
    EXPECT_NE(fixtures::Run("pdfinfo '" + f + "' 2>&1").find("Incorrect password"), std::string::npos) << sid;
    const std::string info = fixtures::Run("pdfinfo -upw s3creta '" + f + "' 2>&1");
    EXPECT_NE(info.find("Pages:           " + std::to_string(paginas)), std::string::npos) << info;
    EXPECT_NE(info.find("print:yes copy:yes change:no addNotes:no"), std::string::npos) << info;
    EXPECT_EQ(std::system(("qpdf --password=s3creta --check '" + f + "' >/dev/null 2>&1").c_str()), 0);
    files::DeleteFile(f);
  }
  // No piece of the sequences is left.
  EXPECT_EQ(fixtures::Run("ls -A '" + s_->folder + "pdf'"), "");
}

TEST_P(Productor, ResultsOfABlockedSectionAreNotMarkedAsReported) {
  // The root section blocks Biochemistry when the analysis holds the document HCM.
  n_->EjecutaQuery("INSERT INTO DOCUMENTOS (SID, FECHA, PRUEBA, DATOS, ALTA, BAJA) SELECT 99203, FECHA, 'HCM', "
                   "DATOS, ALTA, BAJA FROM DOCUMENTOS WHERE SID=99201 AND PRUEBA='GOT'",
                   false);
  n_->EjecutaQuery("UPDATE SECCION SET PARAMS=PARAMS || :P WHERE SECCION1='-' AND SECCION2='-' AND SECCION3='-'", false,
                   {Param("P", "\r\nBloqueoDocumento=HCM\r\nBloqueoSeccion=S1=BIO")});
  ASSERT_EQ(Informe(99203, "bloqueo.pdf", ""), "*");
  const std::string f = s_->folder + "pdf/bloqueo.pdf";
  const std::string t = fixtures::Run("pdftotext '" + f + "' -");
  EXPECT_EQ(t.find(cp1252::ToUtf8("Proteínas totales"_w)), std::string::npos) << t;
  EXPECT_NE(t.find("Hemoglobina corpuscular media"), std::string::npos) << t;
  EXPECT_EQ(Estado(99203, "PROT"), "V");
  EXPECT_EQ(Estado(99203, "HCM"), "I");
  files::DeleteFile(f);
}

INSTANTIATE_TEST_SUITE_P(Demo, Productor, YR_BACKENDS);

}  // namespace
