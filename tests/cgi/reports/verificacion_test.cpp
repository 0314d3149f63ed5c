// A demo report downloaded through the program carries its verification QR
// code and page stamps; the link the QR code holds answers the verification
// page; a report for which the site names a certificate comes out signed,
// once over the whole file also when the report is made of several parts or
// goes into a day batch.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/codes/Tokens.h"
#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "tests/cgi/CgiHarness.h"
#include "tests/platform/PdfFixtures.h"

using cgi::Answer;
using cgi::Base;
using cgi::Site;

namespace {

// Field n (from 0) of a "|"-separated row.
std::string Campo(const std::string& row, int n) {
  std::size_t b = 0;
  for (int i = 0; i < n; ++i) b = row.find('|', b) + 1;
  std::string v = row.substr(b, row.find('|', b) - b);
  while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
  return v;
}

class VerificacionWeb : public testing::TestWithParam<Base> {
 protected:
  void SetUp() override {
    if (!cgi::BaseDisponible(GetParam())) GTEST_SKIP() << "no PostgreSQL test cluster";
    site = std::make_unique<Site>(GetParam());
    // The newest analysis of SID 10001 of its patient: what the UNO login reports.
    const std::string row = site->Sql(
        "SELECT PID, FECHA FROM ADATOS WHERE SID=10001 AND BAJA='3000-01-01 00:00:00' ORDER BY FECHA DESC LIMIT 1");
    pid = Campo(row, 0);
    fecha = Campo(row, 1);
    ASSERT_FALSE(pid.empty()) << row;
  }
  // The report of the analysis as the patient downloads it with its number.
  std::string Informe(const std::string& nombre) {
    const Answer a = site->Get("ACCION=UNO&USR=" + pid + "&PWD=10001");
    EXPECT_EQ(a.Header("content-type"), "application/pdf") << a.body.substr(0, 2000);
    const std::string file = site->Path(nombre);
    files::WriteWhole(file, a.body);
    return file;
  }
  std::string Filas() { return site->Sql("SELECT sid, fecha, guid FROM CheckInfo WHERE sid=10001 AND fecha=" + fecha); }
  std::string QrEsperado(const std::string& guid) const {
    return "http://127.0.0.1:8080/cgi-bin/yrweb?ID=" + guid + "&K=\"" +
           SIDFECHACHECK(10001, std::stoi(fecha)) + "\"";
  }

  std::unique_ptr<Site> site;
  std::string pid, fecha;
};

}  // namespace

TEST_P(VerificacionWeb, ReportCarriesQrAndStampsAndItsLinkVerifies) {
  const std::string file = Informe("informe.pdf");
  const std::string filas = Filas();
  ASSERT_EQ(std::count(filas.begin(), filas.end(), '\n'), 1) << filas;
  const std::string guid = Campo(filas, 2);
  ASSERT_EQ(guid.size(), 38u) << guid;
  const std::string qr = fixtures::LeeQR(file, 1, site->Path(""));
  EXPECT_EQ(qr, QrEsperado(guid));
  const int pages = std::stoi(fixtures::Run("pdfinfo '" + file + "' | sed -n 's/^Pages: *//p'"));
  ASSERT_GE(pages, 1);
  EXPECT_EQ(fixtures::LeeQR(file, pages, site->Path("")), qr);
  std::vector<int> stamped;
  for (const fixtures::Palabra& w : fixtures::Palabras(file))
    if (w.texto == cp1252::ToUtf8("Pág."_w)) {
      stamped.push_back(w.pagina);
      EXPECT_NEAR(w.xMin, 528, 1);
      EXPECT_LT(w.yMin, w.alto - 785);
      EXPECT_GT(w.yMax, w.alto - 785);
    }
  EXPECT_EQ(stamped.size(), static_cast<std::size_t>(pages));
  const std::string text = fixtures::Run("pdftotext -layout '" + file + "' -");
  const std::string last = "Pág. "_w + std::to_string(pages) + " de " + std::to_string(pages);
  EXPECT_NE(text.find(cp1252::ToUtf8(last)), std::string::npos) << text;

  // The link as the QR code holds it.
  const std::string query = qr.substr(qr.find('?') + 1);
  const Answer ok = site->Get(query);
  EXPECT_NE(ok.body.find("<h1>Informe verificado</h1>"), std::string::npos) << ok.body;
  EXPECT_NE(ok.body.find("10001"), std::string::npos);
  // A tampered token or guid: the page for wrong codes.
  std::string k = query;
  const std::size_t at = k.find("&K=\"") + 5;
  k[at] = k[at] == 'A' ? 'B' : 'A';
  std::string id = query;
  id[5] = id[5] == 'A' ? 'B' : 'A';
  for (const std::string& bad : {k, id}) {
    const Answer wrong = site->Get(bad);
    EXPECT_EQ(wrong.body.find("Informe verificado"), std::string::npos) << bad;
  }
  const std::string log = site->Logs();
  std::size_t n = 0;
  for (std::size_t p = 0; (p = log.find("Plantilla:wrong.htm", p)) != std::string::npos; ++p) ++n;
  EXPECT_EQ(n, 2u);

  // A second print: the same record.
  Informe("segundo.pdf");
  EXPECT_EQ(Filas(), filas);
}

TEST_P(VerificacionWeb, FirstPrintsInParallelShareOneRecord) {
  std::string files[2];
  std::thread a([&] { files[0] = Informe("a.pdf"); });
  std::thread b([&] { files[1] = Informe("b.pdf"); });
  a.join();
  b.join();
  const std::string filas = Filas();
  ASSERT_EQ(std::count(filas.begin(), filas.end(), '\n'), 1) << filas;
  for (const std::string& f : files) EXPECT_EQ(fixtures::LeeQR(f, 1, site->Path("")), QrEsperado(Campo(filas, 2)));
}

TEST_P(VerificacionWeb, ReportSignedWithTheCertificateTheWebScriptNames) {
  const std::string clave = "clave-web-de-prueba";
  const std::string pfx = fixtures::Certificado(site->Path(""), "laboratorio", "", clave);
  const auto script = [&](const std::string& password) {
    site->Sql("DELETE FROM XPROCESOS WHERE PROCESO='WEB'");
    site->Sql("INSERT INTO XPROCESOS (PROCESO, PROGRAMA1) VALUES ('WEB', 'PFX = ''" + pfx +
              "''; PFXPASSWORD = ''" + password + "'';')");
  };
  script(clave);
  const std::string file = Informe("firmado.pdf");
  const std::string sig = fixtures::Run("pdfsig -nocert '" + file + "' 2>&1");
  EXPECT_NE(sig.find("Signature Field Name: First Name"), std::string::npos) << sig;
  EXPECT_NE(sig.find("Signature is Valid."), std::string::npos) << sig;
  EXPECT_NE(sig.find("Total document signed"), std::string::npos) << sig;
  const std::string check = fixtures::Run("qpdf --check '" + file + "' 2>&1");
  EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
  // The stamps are under the signature.
  EXPECT_NE(fixtures::Run("pdftotext '" + file + "' -").find(cp1252::ToUtf8("Pág. 1 de"_w)), std::string::npos);
  EXPECT_EQ(site->Logs().find(clave), std::string::npos);

  // A wrong password: the report goes out unsigned.
  script("otra");
  const std::string unsigned_ = Informe("sin-firma.pdf");
  EXPECT_NE(fixtures::Run("pdftotext '" + unsigned_ + "' -").find(cp1252::ToUtf8("Pág. 1 de"_w)), std::string::npos);
  EXPECT_EQ(fixtures::Run("pdfsig -nocert '" + unsigned_ + "' 2>&1").find("Signature is Valid."), std::string::npos);
  EXPECT_NE(site->Logs().find("Error 3 en fichero "), std::string::npos);
}

namespace {

// The stamp "Pág. p de t" of each page of a file ("" for a page without one).
std::vector<std::string> Numeros(const std::string& file) {
  const std::string t = fixtures::Run("pdftotext '" + file + "' - 2>&1");
  std::vector<std::string> out;
  // pdftotext ends each page with a form feed; the English pages say "Page".
  for (std::size_t b = 0, e; (e = t.find('\f', b)) != std::string::npos; b = e + 1) {
    const std::string page = t.substr(b, e - b);
    std::size_t at = page.find(cp1252::ToUtf8("Pág. "_w));
    if (at == std::string::npos) at = page.find("Page ");
    out.push_back(at == std::string::npos ? "" : page.substr(at, page.find('\n', at) - at));
  }
  return out;
}

// The numbers of a report of `total` pages whose first `espanol` pages are
// Spanish ("Pág. p de t") and the rest English ("Page p of t"), after `antes`.
std::vector<std::string> Numerados(int total, int espanol, std::vector<std::string> antes = {}) {
  for (int p = 1; p <= total; ++p)
    antes.push_back(p <= espanol ? cp1252::ToUtf8("Pág. "_w) + std::to_string(p) + " de " + std::to_string(total)
                                 : "Page " + std::to_string(p) + " of " + std::to_string(total));
  return antes;
}

}  // namespace

// A report made of several parts (three sequences in two languages, one
// analysis in two languages) and a day batch of those two reports: each file
// is signed once, over the whole file, with one signature field that poppler
// and MuPDF accept; the pages of each report are numbered over that report
// and carry its own QR code.
TEST_P(VerificacionWeb, ReportsOfSeveralPartsAndTheDayBatchAreSignedOnceOverTheWholeFile) {
  const std::string clave = "clave-de-partes";
  const std::string pfx = fixtures::Certificado(site->Path(""), "partes", "", clave);
  site->Write("nucleus.ini", site->Read("nucleus.ini") + "HayXdatos=S\r\n");
  site->Sql("DELETE FROM XPROCESOS WHERE PROCESO='WEB'");
  site->Sql("INSERT INTO XPROCESOS (PROCESO, PROGRAMA1) VALUES ('WEB', 'PFX = ''" + pfx + "''; PFXPASSWORD = ''" +
            clave + "''; if (SID = ''99202'') { if (IDIOMA = '''') IDIOMA = ''*''; } "
                    "if (SID = ''99203'') { if (IDIOMA = '''') IDIOMA = ''*''; }')");
  const std::map<std::string, std::string> ahora = {{"YRWEB_NOW", cgi::Hoy("%Y-%m-%d %H:%M:%S")}};
  site->Sesion("MED1", 0);
  site->Sesion("C01", 2, "VALIDA=S\r\n");
  const std::string dia = Campo(site->Sql("SELECT FECHA FROM ADATOS WHERE SID=99202"), 0);
  // The batch's day holds these two analyses of the group alone.
  site->Sql("UPDATE ADATOS SET DEMO0='C09' WHERE FECHA=" + dia + " AND SID NOT IN (99202, 99203)");
  struct Caso {
    std::string nombre, query;
    std::vector<std::string> paginas;
  } casos[] = {
      {"secuencias.pdf", "ACCION=INFORME&XSID=99202&XFECHA=" + dia + "&SESIONID=" + cgi::SesionId("MED1"),
       Numerados(6, 3)},
      {"idiomas.pdf", "ACCION=INFORME&XSID=99203&XFECHA=" + dia + "&SESIONID=" + cgi::SesionId("MED1"),
       Numerados(2, 1)},
      {"lote.pdf", "ACCION=INFORMEC&ESTADO=A&FECHA=" + dia + "&SESIONID=" + cgi::SesionId("C01"),
       Numerados(2, 1, Numerados(6, 3))},
  };
  for (const Caso& c : casos) {
    const Answer a = site->Get(c.query, ahora);
    ASSERT_EQ(a.Header("content-type"), "application/pdf") << c.nombre << "\n" << a.body.substr(0, 1500);
    const std::string file = site->Path(c.nombre);
    files::WriteWhole(file, a.body);
    for (const std::string& opcion : {std::string("-nocert "), std::string()}) {
      const std::string sig = fixtures::Run("pdfsig " + opcion + "'" + file + "' 2>&1");
      EXPECT_NE(sig.find("Signature #1:"), std::string::npos) << c.nombre << "\n" << sig;
      EXPECT_EQ(sig.find("Signature #2:"), std::string::npos) << c.nombre << "\n" << sig;
      EXPECT_NE(sig.find("Signature is Valid."), std::string::npos) << c.nombre << "\n" << sig;
      EXPECT_NE(sig.find("Total document signed"), std::string::npos) << c.nombre << "\n" << sig;
    }
    int status = -1;
    const std::string mu = fixtures::Run("mutool info '" + file + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << c.nombre << "\n" << mu;
    EXPECT_EQ(mu.find("error"), std::string::npos) << c.nombre << "\n" << mu;
    // MuPDF's check of the signature (the certificate is a self-signed one).
    const std::string muSig = fixtures::Run("mutool sign -v '" + file + "' 2>&1");
    EXPECT_NE(muSig.find("The document is unchanged since signing."), std::string::npos) << c.nombre << "\n" << muSig;
    EXPECT_EQ(("\n" + muSig).find("\nerror"), std::string::npos) << c.nombre << "\n" << muSig;
    EXPECT_EQ(muSig.find("Verification error"), std::string::npos) << c.nombre << "\n" << muSig;
    EXPECT_EQ(muSig.find("Verifying signature"), muSig.rfind("Verifying signature")) << c.nombre << "\n" << muSig;
    EXPECT_EQ(Numeros(file), c.paginas) << c.nombre;
    for (const fixtures::FuenteListada& fuente : fixtures::Fuentes(file))
      EXPECT_EQ(fuente.incrustada, "yes") << c.nombre << " " << fuente.nombre;
  }
  // Each report of the batch carries its own QR code on its own pages (read
  // in the page's top right quarter, where the demo puts it).
  const std::string file = site->Path("lote.pdf");
  for (const auto& [sid, pagina] : {std::pair{99202, 1}, {99203, 7}}) {
    const std::string guid =
        Campo(site->Sql("SELECT guid FROM CheckInfo WHERE sid=" + std::to_string(sid) + " AND fecha=" + dia), 0);
    EXPECT_EQ(fixtures::LeeQR(file, pagina, site->Path(""), "-x 1240 -y 0 -W 1240 -H 900"),
              "http://127.0.0.1:8080/cgi-bin/yrweb?ID=" + guid + "&K=\"" + SIDFECHACHECK(sid, std::stoi(dia)) + "\"")
        << sid;
  }
}

INSTANTIATE_TEST_SUITE_P(Bases, VerificacionWeb, testing::Values(Base::SQLite, Base::PostgreSQL),
                         [](const testing::TestParamInfo<Base>& i) { return cgi::NombreBase(i.param); });

