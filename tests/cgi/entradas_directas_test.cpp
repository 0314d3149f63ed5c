// Requests answered before the ordinary road: verification codes, the field
// lookup, stored request PDFs, patient logins and the portal report links.
#include <gtest/gtest.h>

#include <cstdio>

#include "foundation/codes/Base64.h"
#include "foundation/codes/Claves.h"
#include "foundation/codes/Crc32.h"
#include "foundation/codes/Tokens.h"
#include "platform/text/Cp1252.h"
#include "platform/crypto/Digest.h"
#include "tests/cgi/CgiHarness.h"

using cgi::Answer;
using cgi::Site;

namespace {

const std::map<std::string, std::string> kAhora = {{"YRWEB_NOW", "2024-03-07 10:15:02"}};
const char kAzar[] = ".0123456789abcdef0123456789abcdef";

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

bool Logged(const Site& site, const std::string& text) {
  return site.Logs().find(text) != std::string::npos;
}

// A live analysis of the demo: "SID|FECHA|PID".
std::string Analisis(const Site& site, int n) {
  return Trim(site.Sql("SELECT SID, FECHA, PID FROM ADATOS ORDER BY SID LIMIT 1 OFFSET " +
                       std::to_string(n)));
}

std::string Campo(const std::string& row, int n) {
  std::size_t b = 0;
  for (int i = 0; i < n; ++i) b = row.find('|', b) + 1;
  return row.substr(b, row.find('|', b) - b);
}

}  // namespace

TEST(EntradasDirectas, VerificationCode) {
  Site site;
  site.Write("pdf/viejo.pdf", "x");
  ASSERT_EQ(std::system(("touch -d '-10 minutes' " + site.Path("pdf/viejo.pdf")).c_str()), 0);
  site.Sql("INSERT INTO CheckInfo (sid, fecha, guid, respuesta) VALUES (40001, 20240301, 'G-1', "
           "'Verificado' || char(13) || char(10) || 'Informe original')");
  const std::string k = SIDFECHACHECK(40001, 20240301);
  // Genuine token and guid: the stored answer, as it stands.
  const Answer ok = site.Get("K=" + cgi::Encode("\"" + k + "\"") + "&ID=G-1", kAhora);
  EXPECT_EQ(ok.body, "Verificado\r\nInforme original");
  // Another guid, or a tampered token: the page for wrong codes.
  site.Get("K=" + cgi::Encode(k) + "&ID=G-2", kAhora);
  std::string bad = k;
  bad[2] = bad[2] == 'A' ? 'B' : 'A';
  site.Get("K=" + cgi::Encode(bad) + "&ID=G-1", kAhora);
  const std::string log = site.Logs();
  std::size_t n = 0;
  for (std::size_t p = 0; (p = log.find("Plantilla:wrong.htm", p)) != std::string::npos; ++p) ++n;
  EXPECT_EQ(n, 2u) << log;
  // No housekeeping on this road.
  EXPECT_TRUE(site.Exists("pdf/viejo.pdf"));
  // An answer that asks for the report: the report road checks the access
  // to the analysis first, and this road has no validated user.
  site.Sql("UPDATE CheckInfo SET respuesta='informe' WHERE sid=40001");
  const Answer informe = site.Get("K=" + cgi::Encode(k) + "&ID=G-1", kAhora);
  EXPECT_NE(informe.body.find("Acceso denegado al análisis"_w), std::string::npos)
      << informe.body;
}

TEST(EntradasDirectas, FieldLookupNeedsASession) {
  Site site;
  const Answer refused = site.Get(std::string("ACCION=RTABLA&SESIONID=20240307100000_X") + kAzar, kAhora);
  EXPECT_EQ(refused.body, "Acceso no válido: ()   Sesión no registrada"_w);
  site.Write(std::string("sesion/20240307100500_JUAN") + kAzar + ".AUTH",
             "USR=JUAN\r\nIP=127.0.0.1\r\nFECHA=20240307\r\nHORA=100500\r\nTUSR=0\r\n");
  const Answer ok = site.Get(std::string("ACCION=RTABLA&SESIONID=20240307100500_JUAN") + kAzar, kAhora);
  // Nothing to look up: an empty answer, as data rather than a page.
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, "") << ok.body;
  EXPECT_EQ(ok.Header("content-type"), "");
  // In lower case it is an ordinary action.
  site.Get(std::string("ACCION=rtabla&SESIONID=20240307100500_JUAN") + kAzar, kAhora);
  EXPECT_TRUE(Logged(site, "Plantilla:zenta.htm"));
}

TEST(EntradasDirectas, StoredRequestPdf) {
  Site site;
  site.Sql("INSERT INTO pdfcinsert (id, dni, pdf) VALUES ('P77', '12345678Z', 'B64" +
           Base64("%PDF-1.4 pedido") + "')");
  // 07/03/2024 10:15:00 as the digits DDMMYYYYhhnnss, in hexadecimal.
  char c1[32];
  std::snprintf(c1, sizeof c1, "%llx", 7032024101500ULL);
  std::string c2 = MD5Hex("P77MEDICO07/03/2024 10:15:00");
  for (char& c : c2) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const Answer ok = site.Get("PETICION=P77&USR=MEDICO&C1=" + std::string(c1) + "&C2=" + c2, kAhora);
  EXPECT_EQ(ok.Header("content-type"), "application/pdf");
  EXPECT_EQ(ok.body, "%PDF-1.4 pedido");
  EXPECT_FALSE(site.Exists("pdf/P77.pdf"));  // sent and deleted
  struct Case { const char* what; std::string query; } bad[] = {
      {"another user", "PETICION=P77&USR=OTRO&C1=" + std::string(c1) + "&C2=" + c2},
      {"another time", "PETICION=P77&USR=MEDICO&C1=1" + std::string(c1) + "&C2=" + c2},
      {"no check", "PETICION=P77&USR=MEDICO&C1=" + std::string(c1)},
      {"a path", "PETICION=..%2FP77&USR=MEDICO&C1=" + std::string(c1) + "&C2=" + c2},
      {"no such request", "PETICION=P78&USR=MEDICO&C1=" + std::string(c1) + "&C2=" + c2},
  };
  for (const auto& c : bad) {
    const Answer a = site.Get(c.query, kAhora);
    EXPECT_NE(a.Header("content-type"), "application/pdf") << c.what;
    EXPECT_EQ(a.body.find("%PDF"), std::string::npos) << c.what;
  }
  EXPECT_TRUE(Logged(site, "No existe el pdf de la peticion ../P77"));
  EXPECT_TRUE(Logged(site, "No existe el pdf de la peticion P78"));
}

TEST(EntradasDirectas, PatientLoginByPassword) {
  Site site;
  const std::string row = Trim(site.Sql("SELECT PID, pwd FROM PACIENTE ORDER BY PID LIMIT 1"));
  const std::string pid = Campo(row, 0), pwd = Campo(row, 1);
  // Wrong and empty passwords: the refusal page; the count of failures grows.
  site.Get("ACCION=paciente&PID=" + pid + "&PWD=malo", kAhora);
  site.Get("ACCION=PACIENTE&PID=" + pid + "&PWD=", kAhora);
  EXPECT_TRUE(Logged(site, "Plantilla:errorno.htm"));
  // The right password (any case) opens a patient session bound to that patient.
  std::string lower = pwd;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const Answer ok = site.Get("ACCION=PACIENTE&PID=" + pid + "&PWD=" + lower, kAhora);
  // The session lands on the patient's own list.
  EXPECT_TRUE(Logged(site, "Plantilla:LISTA.HTM"));
  EXPECT_NE(ok.body.find("<TR class=impar valign=\"top\"><TD>" + pid + "</TD>"), std::string::npos) << ok.body;
  std::string ls;
  if (FILE* p = popen(("ls " + site.Path("sesion")).c_str(), "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, p)) ls += buf;
    pclose(p);
  }
  const std::string prefix = "20240307101502_" + pid + ".";
  const std::size_t at = ls.find(prefix);
  ASSERT_NE(at, std::string::npos) << ls;
  const std::string file = site.Read("sesion/" + ls.substr(at, ls.find('\n', at) - at));
  EXPECT_EQ(file, "USR=" + pid + "\r\nDESCUSR=" + pid +
                      "\r\nIP=127.0.0.1\r\nFECHA=20240307\r\nHORA=101502\r\nTUSR=-1\r\nCITA=0\r\n"
                      "IMPRESO=S\r\nVERINFORMES=S\r\nVALIDA=S\r\nCONLOGO=S\r\n");
}

TEST(EntradasDirectas, PatientLoginsStopAfterFifteenFailures) {
  Site site;
  // The counts per patient key are what this shows: the limit per client
  // address is raised above the attempts made here.
  std::string ini = site.Read("yrweb.ini");
  ini.replace(ini.find("FALLOSIP=20"), 11, "FALLOSIP=100");
  site.Write("yrweb.ini", ini);
  const std::string row = Trim(site.Sql("SELECT PID, pwd FROM PACIENTE ORDER BY PID LIMIT 1"));
  const std::string pid = Campo(row, 0), pwd = Campo(row, 1);
  for (int i = 0; i < 15; ++i) site.Get("ACCION=PACIENTE&PID=" + pid + "&PWD=malo" + std::to_string(i), kAhora);
  EXPECT_FALSE(Logged(site, "Más de 15 veces erróneos"_w));
  // The sixteenth try is refused whatever the password, also the right one.
  site.Get("ACCION=PACIENTE&PID=" + pid + "&PWD=" + pwd, kAhora);
  EXPECT_TRUE(Logged(site, "Más de 15 veces erróneos"_w));
  EXPECT_TRUE(Logged(site, "Plantilla:error15.htm"));
  // By analysis number the same: its own count per patient key.
  const std::string a = Analisis(site, 0);
  for (int i = 0; i < 15; ++i) site.Get("ACCION=UNO&USR=" + Campo(a, 2) + "&PWD=9" + std::to_string(i), kAhora);
  site.Remove("log/YRWEB_4.LOG");
  site.Get("ACCION=UNO&USR=" + Campo(a, 2) + "&PWD=" + Campo(a, 0), kAhora);
  EXPECT_TRUE(Logged(site, "Más de 15 veces erróneos"_w)) << site.Logs();
}

TEST(EntradasDirectas, ReportByAnalysisNumber) {
  Site site;
  const std::string a = Analisis(site, 0);
  const std::string sid = Campo(a, 0), fecha = Campo(a, 1), pid = Campo(a, 2);
  // A non-numeric analysis number: the error page.
  site.Get("ACCION=UNO&USR=" + pid + "&PWD=abc", kAhora);
  EXPECT_TRUE(Logged(site, "Error Procesa Acceso no válido"_w));
  // The right pair finds the analysis and answers its report.
  const Answer ok = site.Get("ACCION=UNO&USR=" + pid + "&PWD=" + sid, kAhora);
  EXPECT_TRUE(Logged(site, "sfecha; " + fecha));
  EXPECT_EQ(ok.Header("content-type"), "application/pdf") << ok.body.substr(0, 2000);
  // A key with leading zeros that names no patient is tried without them.
  site.Remove("log/YRWEB_4.LOG");
  site.Get("ACCION=INGLES&USR=00" + pid + "&PWD=" + sid, kAhora);
  EXPECT_TRUE(Logged(site, "sfecha; \r\n")) << site.Logs();
  EXPECT_TRUE(Logged(site, "asigna Usrweb.completos N")) << site.Logs();
}

TEST(EntradasDirectas, PortalReportLinkOfAnotherPatientIsRefused) {
  Site site;
  const std::string mine = Analisis(site, 0), other = Analisis(site, 1);
  ASSERT_NE(Campo(mine, 2), Campo(other, 2));
  const std::string id = "20240307101000_" + Campo(mine, 2) + kAzar;
  site.Write("sesion/" + id + ".AUTH", "USR=" + Campo(mine, 2) +
                                           "\r\nIP=127.0.0.1\r\nFECHA=20240307\r\nHORA=101000\r\nTUSR=-1\r\n");
  const std::string kode =
      esconde::Cifra(Claves().kode, std::stoll(Campo(other, 0)), std::stoll(Campo(other, 1)));
  const Answer a = site.Get("ACCION=INFORMEWEB&SESSION=" + id + "&KODE=" + kode, kAhora);
  EXPECT_NE(a.body.find("Acceso no válido: ("_w + Campo(mine, 2) + ")"), std::string::npos) << a.body;
  EXPECT_TRUE(Logged(site, "Plantilla:index.htm"));
  // The patient's own analysis passes the check (and reaches the report road).
  const std::string own =
      esconde::Cifra(Claves().kode, std::stoll(Campo(mine, 0)), std::stoll(Campo(mine, 1)));
  const Answer b = site.Get("ACCION=INFORMEWEB&SESSION=" + id + "&KODE=" + own, kAhora);
  // The report is made.
  EXPECT_EQ(b.body.rfind("%PDF-", 0), 0u) << b.body.substr(0, 400);
}

TEST(EntradasDirectas, PatientLoginByAccessCode) {
  Site site;
  site.Write("nucleus.ini", site.Read("nucleus.ini") + "PWDHASH=S\r\n");
  const std::string a = Analisis(site, 0);
  const std::string sid = Campo(a, 0), fecha = Campo(a, 1), pid = Campo(a, 2);
  // The access code printed on the report: CRC-32 of the id, SID and date.
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(crc2(pid + "*Y" + sid + "*" + fecha)));
  std::string code = hex;
  for (char& c : code) c = c == '0' ? 'G' : c == '1' ? 'H' : static_cast<char>(std::tolower(c));
  site.Get("ACCION=PACIENTE&PID=" + pid + "&PWD=GGGGGGGG", kAhora);
  site.Get("ACCION=PACIENTE&PID=" + pid + "&PWD=", kAhora);
  EXPECT_TRUE(Logged(site, "Plantilla:errorno.htm"));
  // The right code in any case answers the report of that analysis.
  const Answer ok = site.Get("ACCION=PACIENTE&PID=" + pid + "&PWD=" + code, kAhora);
  EXPECT_EQ(ok.Header("content-type"), "application/pdf") << ok.body.substr(0, 2000);
}
