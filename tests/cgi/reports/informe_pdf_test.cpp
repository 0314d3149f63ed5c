// The PDF report through yrweb: the download with its name, its pages and
// text read back with poppler and qpdf, the print recorded (access log and
// printed marks), the refusals that come before any file is written, the
// sequences, the second language and the further dates in one file, and bad
// stored documents that end the report with a message and leave nothing
// behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "tests/platform/PdfFixtures.h"
#include "platform/text/Cp1252.h"
#include "platform/base/SysUtils.h"
#include "tests/cgi/CgiHarness.h"
#include "tests/cgi/Plantillas.h"

using cgi::Answer;
using cgi::Base;
using cgi::Site;
using cgi::Hoy;

namespace {



class InformePdf : public testing::TestWithParam<Base> {
 protected:
  void SetUp() override {
    if (!cgi::BaseDisponible(GetParam())) GTEST_SKIP() << "no PostgreSQL test cluster";
    site = std::make_unique<Site>(GetParam());
    ahora = {{"YRWEB_NOW", Hoy("%Y-%m-%d %H:%M:%S")}};
    // The verification code is not part of this build: reports here ask for none.
    site->SinVerificacion();
    Sesion("MED1", 0);
    Sesion("900020", -1);
    fecha = Sql("SELECT MAX(FECHA) FROM ADATOS WHERE SID=99201");
    antes = Sql("SELECT MIN(FECHA) FROM ADATOS WHERE SID=99201");
  }
  std::string Sesion(const std::string& usr, int tusr, const std::string& extra = "") {
    return site->Sesion(usr, tusr, extra);
  }
  Answer Informe(const std::string& usr, const std::string& sid, const std::string& f) {
    return site->Get("ACCION=INFORME&XSID=" + sid + "&XFECHA=" + f + "&SESIONID=" + cgi::SesionId(usr),
                     ahora);
  }
  std::string Sql(const std::string& sql) {
    std::string r = site->Sql(sql);
    while (!r.empty() && (r.back() == '\n' || r.back() == '\r')) r.pop_back();
    return r;
  }
  // The PDF of the answer saved beside the site's folders; "" when the answer is no PDF.
  std::string Pdf(const Answer& a, const std::string& nombre = "descarga.pdf") {
    if (a.Header("content-type") != "application/pdf" || a.body.compare(0, 5, "%PDF-") != 0) return "";
    site->Write(nombre, a.body);
    return site->Path(nombre);
  }
  static std::string Texto(const std::string& pdf) { return fixtures::Run("pdftotext -layout '" + pdf + "' - 2>&1"); }
  static int Paginas(const std::string& pdf) {
    const std::string info = fixtures::Run("pdfinfo '" + pdf + "' 2>&1");
    const std::size_t p = info.find("Pages:");
    return p == std::string::npos ? -1 : std::stoi(info.substr(p + 6));
  }
  static bool Limpio(const std::string& pdf) {
    return std::system(("qpdf --check '" + pdf + "' >/dev/null 2>&1").c_str()) == 0;
  }
  // Files left in the published and the temporary folder.
  std::string Restos() { return fixtures::Run("ls -A '" + site->Path("pdf") + "' '" + site->Path("tmp") + "' 2>&1"); }
  std::string Vacio() { return Restos(); }
  std::string Lopd(const std::string& sid) {
    return Sql("SELECT COUNT(*) FROM LOPD2 WHERE SID=" + sid + " AND MODULO='W'");
  }

  std::unique_ptr<Site> site;
  std::map<std::string, std::string> ahora;
  std::string fecha, antes;
};

TEST_P(InformePdf, DownloadsTheReportWithItsStoredDocumentsAndRecordsThePrint) {
  const std::string vacio = Vacio();
  site->Sql("UPDATE AVALOR SET STATUS='G' WHERE SID=99201 AND PRUEBA='GOT'");
  const Answer a = Informe("MED1", "99201", fecha);
  EXPECT_EQ(a.Header("content-disposition"), "filename=\"99201-" + fecha + ".pdf\"");
  const std::string pdf = Pdf(a);
  ASSERT_FALSE(pdf.empty()) << a.body.substr(0, 2000);
  EXPECT_TRUE(Limpio(pdf));
  // The report page, then the raw and the Base64 document in result order.
  EXPECT_EQ(Paginas(pdf), 3);
  const std::string t = Texto(pdf);
  EXPECT_NE(t.find("GOT (AST)"), std::string::npos) << t;
  EXPECT_NE(t.find("Gamma-glutamil transferasa"), std::string::npos);
  const std::size_t got = t.find("Documento adjunto de GOT"), ggt = t.find("Documento adjunto de GGT");
  ASSERT_NE(got, std::string::npos);
  ASSERT_NE(ggt, std::string::npos);
  EXPECT_LT(got, ggt);
  EXPECT_NE(fixtures::Run("pdfinfo '" + pdf + "'").find("Encrypted:       no"), std::string::npos);
  // Printed marks: G to H, V to I, with the reporting user in BVALOR.
  EXPECT_EQ(Sql("SELECT PRUEBA||':'||STATUS FROM AVALOR WHERE SID=99201 AND FECHA=" + fecha +
                " AND BAJA='3000-01-01 00:00:00' ORDER BY PRUEBA"),
            "FA:I\nGGT:I\nGOT:H\nGPT:I");
  const std::string id = Sql("SELECT COUNT(*) FROM BVALOR WHERE SID=99201 AND FECHA=" + fecha +
                             " AND QINF IS NOT NULL AND QINF<>'' AND FHINF<>'3000-01-01 00:00:00'");
  EXPECT_EQ(id, "4");
  EXPECT_EQ(Lopd("99201"), "1");
  EXPECT_EQ(Sql("SELECT FECHA FROM LOPD2 WHERE SID=99201 AND MODULO='W'"), fecha);
  // The sent file is gone; nothing else was left.
  EXPECT_EQ(Restos(), vacio);
}

TEST_P(InformePdf, RefusalsComeBeforeAnyFileOrRecord) {
  const std::string vacio = Vacio();
  Sesion("MED2", 0, "VERINFORMES=I\r\n");
  const std::string fuera = Sql("SELECT SID||'|'||FECHA FROM ADATOS WHERE DEMO0<>'C01' AND BLOQUEADO='0' AND "
                                "BAJA='3000-01-01 00:00:00' ORDER BY SID LIMIT 1");
  const std::string bloqueado = Sql("SELECT SID||'|'||FECHA FROM ADATOS WHERE SID=99004");
  ASSERT_FALSE(fuera.empty());
  auto sid = [](const std::string& s) { return s.substr(0, s.find('|')); };
  auto dia = [](const std::string& s) { return s.substr(s.find('|') + 1); };
  struct Caso {
    std::string usr, sid, fecha, texto, pagina;
  } casos[] = {
      {"MED2", "99201", fecha, "Acceso denegado a los informes", "error1.htm"},
      {"MED1", sid(fuera), dia(fuera), "Acceso denegado al análisis"_w, "error.htm"},
      {"MED1", sid(bloqueado), dia(bloqueado), "Acceso denegado al análisis"_w, "error.htm"},
      {"MED1", "99201", "19990101", "Acceso denegado al análisis"_w, "error.htm"},
      {"MED1", "987654321", fecha, "Acceso denegado al análisis"_w, "error.htm"},
      // A patient session reaches only its own analyses.
      {"900020", "99101", fecha, "Acceso denegado al análisis"_w, "error.htm"},
  };
  for (const auto& c : casos) {
    const Answer a = Informe(c.usr, c.sid, c.fecha);
    EXPECT_NE(a.body.find(c.texto), std::string::npos) << c.usr << " " << c.sid;
    EXPECT_EQ(cgi::Resultado(*site, a), c.pagina) << c.usr << " " << c.sid;
    EXPECT_EQ(a.Header("content-type").find("application/pdf"), std::string::npos);
    EXPECT_EQ(Lopd(c.sid), "0") << c.sid;
  }
  EXPECT_EQ(Restos(), vacio);
  const std::string propio = Pdf(Informe("900020", "99201", fecha));
  ASSERT_FALSE(propio.empty());
  EXPECT_NE(Texto(propio).find("ORTEGA VIDAL"), std::string::npos);
}

TEST_P(InformePdf, SequencesSecondLanguageAndFurtherDatesInOneFile) {
  const std::string vacio = Vacio();
  site->Write("nucleus.ini", site->Read("nucleus.ini") + "HayXdatos=S\r\n");
  // Sequences 1, 2 and 10 are merged in text order: 1, 10, 2.
  const std::string s = Pdf(Informe("MED1", "99202", fecha), "secuencias.pdf");
  ASSERT_FALSE(s.empty());
  EXPECT_TRUE(Limpio(s));
  EXPECT_EQ(Paginas(s), 3);
  const std::string t = Texto(s);
  const std::size_t tp = t.find("Tiempo de protrombina"), ttpa = t.find("tromboplastina"), inr = t.find("INR");
  ASSERT_NE(tp, std::string::npos);
  ASSERT_NE(ttpa, std::string::npos);
  ASSERT_NE(inr, std::string::npos);
  EXPECT_LT(tp, ttpa);
  EXPECT_LT(ttpa, inr);
  EXPECT_EQ(Lopd("99202"), "3");
  // The site's web script asks for the same report in English after it.
  const std::string l = Pdf(Informe("MED1", "99203", fecha), "idiomas.pdf");
  ASSERT_FALSE(l.empty());
  EXPECT_TRUE(Limpio(l));
  EXPECT_EQ(Paginas(l), 2);
  EXPECT_NE(fixtures::Run("pdftotext -f 1 -l 1 '" + l + "' -").find("Paciente: ORTEGA VIDAL"), std::string::npos);
  EXPECT_NE(fixtures::Run("pdftotext -f 2 -l 2 '" + l + "' -").find("Clinical Laboratory"), std::string::npos);
  // A report by patient id and analysis number carries the earlier analysis
  // of the same number (and its stored documents after both).
  const Answer u = site->Get("ACCION=UNO&USR=900020&PWD=99201", ahora);
  const std::string f = Pdf(u, "fechas.pdf");
  ASSERT_FALSE(f.empty()) << u.body.substr(0, 1500);
  EXPECT_TRUE(Limpio(f));
  EXPECT_EQ(Paginas(f), 4);
  const std::string tf = Texto(f);
  EXPECT_NE(tf.find("GOT (AST)"), std::string::npos);
  EXPECT_NE(tf.find("Bilirrubina total"), std::string::npos);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM LOPD2 WHERE SID=99201 AND FECHA=" + antes + " AND MODULO='W'") != "0", true);
  EXPECT_EQ(Sql("SELECT STATUS FROM AVALOR WHERE SID=99201 AND FECHA=" + fecha +
                " AND PRUEBA='GPT' AND BAJA='3000-01-01 00:00:00'"),
            "I");
  EXPECT_EQ(Restos(), vacio);
}

TEST_P(InformePdf, FailuresEndTheReportWithAMessageAndLeaveNothingBehind) {
  const std::string vacio = Vacio();
  struct Caso {
    std::string sql, deshace, texto;
  } casos[] = {
      {"UPDATE DOCUMENTOS SET DATOS='esto no es un PDF' WHERE SID=99201 AND PRUEBA='GOT'", "",
       "El documento GOT del análisis no es un PDF válido"_w},
      {"UPDATE DOCUMENTOS SET DATOS='B64%%%%' WHERE SID=99201 AND PRUEBA='GOT'", "",
       "El documento GOT del análisis no es un PDF válido"_w},
      // A PDF whose objects and cross-reference table are damaged.
      {"UPDATE DOCUMENTOS SET DATOS='%PDF-1.4\n1 0 obj <</Type /Catalog /Pages 2 0 R>> endobj\n2 0 obj <</Type "
       "/Pages /Kids [3 0 R] /Count 1>>\nxref\n0 9\n0000000000 65535 f\ntrailer <</Root 1 0 R /Size 9>>\n"
       "startxref\n999\n%%EOF' WHERE SID=99201 AND PRUEBA='GOT'",
       "", "El documento GOT del análisis no es un PDF válido"_w},
  };
  for (const auto& c : casos) {
    site->Sql(c.sql);
    const Answer a = Informe("MED1", "99201", fecha);
    EXPECT_NE(a.body.find(c.texto), std::string::npos) << c.sql << "\n" << a.body.substr(0, 1500);
    EXPECT_EQ(cgi::Resultado(*site, a), "error.htm");
    EXPECT_EQ(Restos(), vacio) << c.sql;
    // Nothing was delivered: nothing is recorded as printed.
    EXPECT_EQ(Lopd("99201"), "0");
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM AVALOR WHERE SID=99201 AND STATUS='I' AND FECHA=" + fecha), "0");
    if (!c.deshace.empty()) site->Sql(c.deshace);
  }
  // An incomplete analysis under a data core that reports only complete ones: the page, no file.
  site->Write("nucleus.ini", StringReplace(site->Read("nucleus.ini"), "TIPOINFORME=N", "TIPOINFORME=S", 0));
  const std::string incompleto = Sql(
      "SELECT A.SID||'|'||A.FECHA FROM ADATOS A WHERE A.DEMO0='C01' AND A.BLOQUEADO='0' AND "
      "A.BAJA='3000-01-01 00:00:00' AND EXISTS (SELECT 1 FROM AVALOR V WHERE V.SID=A.SID AND V.FECHA=A.FECHA AND "
      "V.STATUS='P' AND V.BAJA='3000-01-01 00:00:00') ORDER BY A.SID LIMIT 1");
  ASSERT_FALSE(incompleto.empty());
  const std::string sid = incompleto.substr(0, incompleto.find('|')), f = incompleto.substr(incompleto.find('|') + 1);
  const Answer i = Informe("MED1", sid, f);
  EXPECT_EQ(i.Header("content-type").find("application/pdf"), std::string::npos);
  // The demo's sheet of LOCAL HOJAS/INCOMPLETO.
  EXPECT_NE(i.body.find("<h2>Informe incompleto</h2>"), std::string::npos) << i.body.substr(0, 800);
  EXPECT_EQ(Restos(), vacio);
  EXPECT_EQ(Lopd(sid), "0");
  // Without that sheet, the built-in page names the analysis.
  site->Sql("DELETE FROM LOCAL WHERE BLOQUE='HOJAS' AND ITEMS='INCOMPLETO'");
  const Answer sin = Informe("MED1", sid, f);
  EXPECT_EQ(sin.Header("content-type").find("application/pdf"), std::string::npos);
  EXPECT_NE(sin.body.find("Análisis "_w + sid + " de "), std::string::npos) << sin.body.substr(0, 800);
  EXPECT_EQ(sin.body.find("<#"), std::string::npos) << sin.body.substr(0, 800);
  EXPECT_EQ(Restos(), vacio);
  EXPECT_EQ(Lopd(sid), "0");
}

// An analysis whose results are all gone: one page that says there is
// nothing to report.
TEST_P(InformePdf, AnalysisWithoutResultsSaysNothingToReport) {
  const std::string vacio = Vacio();
  site->Sql("UPDATE AVALOR SET BAJA='2020-01-01 00:00:00' WHERE SID=99202");
  const std::string pdf = Pdf(Informe("MED1", "99202", fecha), "nada.pdf");
  ASSERT_FALSE(pdf.empty());
  EXPECT_TRUE(Limpio(pdf));
  EXPECT_EQ(Paginas(pdf), 1);
  const std::string t = Texto(pdf);
  EXPECT_NE(t.find("Nada que informar"), std::string::npos) << t;
  EXPECT_NE(t.find("Paciente: ORTEGA VIDAL"), std::string::npos) << t;
  EXPECT_EQ(Lopd("99202"), "1");
  EXPECT_EQ(Restos(), vacio);
}

// The published folder where the report cannot be written (read-only, or a
// full disk), and a site web script with an error: the first two end with a
// message and leave nothing; the script's error is logged and the report goes on.
TEST_P(InformePdf, UnwritableFolderAndFailingWebScript) {
  site->Sql("DELETE FROM XPROCESOS WHERE PROCESO='WEB'");
  site->Sql("INSERT INTO XPROCESOS (PROCESO, PROGRAMA1) VALUES ('WEB', 'if (SID = ''99201'' { IDIOMA = ')");
  const std::string conScript = Pdf(Informe("MED1", "99201", fecha), "script.pdf");
  ASSERT_FALSE(conScript.empty());
  EXPECT_EQ(Paginas(conScript), 3);
  EXPECT_NE(Texto(conScript).find("GOT (AST)"), std::string::npos);
  EXPECT_NE(site->Logs().find("Error "), std::string::npos);
  EXPECT_EQ(Lopd("99201"), "1");

  // A small file system of its own over pdf/; mounting needs root.
  const std::string pdf = site->Path("pdf");
  struct Montaje {
    std::string dir;
    bool hecho = false;
    ~Montaje() {
      if (hecho) std::system(("umount '" + dir + "' 2>/dev/null").c_str());
    }
  } montaje{pdf};
  const std::string vacio = Vacio();
  struct Caso {
    const char* que;
    std::string opciones, relleno;
  } casos[] = {
      {"read-only", "ro,size=1m", ""},
      {"full", "size=64k", "dd if=/dev/zero of='" + pdf + "/relleno' bs=4k 2>/dev/null; sync"},
  };
  for (const auto& c : casos) {
    if (montaje.hecho) std::system(("umount '" + pdf + "'").c_str());
    montaje.hecho = std::system(("mount -t tmpfs -o " + c.opciones + " tmpfs '" + pdf + "' 2>/dev/null").c_str()) == 0;
    if (!montaje.hecho) GTEST_SKIP() << "cannot mount a file system over pdf/ here";
    if (!c.relleno.empty()) std::system(c.relleno.c_str());
    const std::string dentro = fixtures::Run("ls -A '" + pdf + "'");
    const Answer a = Informe("MED1", "99201", fecha);
    EXPECT_EQ(a.Header("content-type").find("application/pdf"), std::string::npos) << c.que;
    EXPECT_EQ(cgi::Resultado(*site, a), "error.htm") << c.que << "\n" << a.body.substr(0, 1500);
    // The page says the report could not be made, with no path of the server.
    EXPECT_NE(a.body.find("No se ha podido completar la operación."_w), std::string::npos)
        << c.que << "\n" << a.body.substr(0, 1500);
    EXPECT_EQ(a.body.find(site->Dir()), std::string::npos) << c.que;
    EXPECT_EQ(fixtures::Run("ls -A '" + pdf + "'"), dentro) << c.que;
    EXPECT_EQ(Lopd("99201"), "1") << c.que;
  }
  std::system(("umount '" + pdf + "'").c_str());
  montaje.hecho = false;
  EXPECT_EQ(Restos(), vacio);
}

INSTANTIATE_TEST_SUITE_P(Bases, InformePdf, testing::Values(Base::SQLite, Base::PostgreSQL),
                         [](const testing::TestParamInfo<Base>& i) { return cgi::NombreBase(i.param); });

}  // namespace
