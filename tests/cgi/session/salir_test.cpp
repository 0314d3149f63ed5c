// The exit button ends the session on the server: its file goes, the old
// session id opens nothing and a portal report link of that session no
// longer downloads; for staff, patients and the portal alike. Only the
// address that holds the session can end it.
#include <gtest/gtest.h>


#include "platform/text/Cp1252.h"
#include "tests/cgi/CgiHarness.h"
#include "tests/cgi/Lectura.h"

using cgi::Answer;
using cgi::Base;
using cgi::SesionDe;
using cgi::Site;

namespace {

std::map<std::string, std::string> At(const std::string& when) { return {{"YRWEB_NOW", when}}; }

std::string SinSalto(std::string r) {
  while (!r.empty() && (r.back() == '\n' || r.back() == '\r')) r.pop_back();
  return r;
}

class Salir : public testing::TestWithParam<Base> {
 protected:
  void SetUp() override {
    if (!cgi::BaseDisponible(GetParam())) GTEST_SKIP() << "no PostgreSQL test cluster";
    site = std::make_unique<Site>(GetParam());
  }
  Answer Pide(const std::string& body, const std::string& ip = "127.0.0.1") const {
    cgi::Request r;
    r.method = "POST";
    r.body = body;
    r.remoteAddr = ip;
    r.env = At(kAhora);
    return site->Run(r);
  }
  bool Abierta(const std::string& id) const { return site->Exists("sesion/" + id + ".AUTH"); }
  // The menu under that session: true when it opens.
  bool Menu(const std::string& id) const {
    const Answer a = Pide("ACCION=MENU&SESIONID=" + id);
    return a.body.find("Acceso no v"_w) == std::string::npos && SesionDe(a) == id;
  }
  static bool DiceSalida(const Answer& a) { return a.body.find("Ha salido: su sesi"_w) != std::string::npos; }
  const char* kAhora = "2024-03-07 17:00:00";
  std::unique_ptr<Site> site;
};

}  // namespace

TEST_P(Salir, StaffAndPatientSessionsEnd) {
  const std::string row = SinSalto(site->Sql("SELECT PID, pwd FROM PACIENTE WHERE pwd IS NOT NULL ORDER BY PID LIMIT 1"));
  const std::string pid = row.substr(0, row.find('|')), pwd = row.substr(row.find('|') + 1);
  const struct {
    const char* quien;
    std::string login;
  } casos[] = {{"web user", "ACCION=ACCESO&USR=MED1&PWD=" + cgi::Encode(site->Password("MED1"))},
               {"group", "ACCION=ACCESO&USR=C01&PWD=" + cgi::Encode(site->Password("C01"))},
               {"patient", "ACCION=PACIENTE&PID=" + cgi::Encode(pid) + "&PWD=" + cgi::Encode(pwd)}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.quien);
    const std::string id = SesionDe(Pide(c.login));
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(Abierta(id));
    EXPECT_TRUE(Menu(id));
    const Answer fuera = Pide("ACCION=SALIR&SESIONID=" + id + "&ACCIONID=1");
    EXPECT_EQ(fuera.status, 200);
    EXPECT_TRUE(DiceSalida(fuera)) << fuera.body;
    EXPECT_EQ(SesionDe(fuera), "");
    EXPECT_EQ(fuera.body.find(id), std::string::npos);
    EXPECT_FALSE(Abierta(id));
    EXPECT_FALSE(Menu(id));
    EXPECT_FALSE(Abierta(id));
  }
}

TEST_P(Salir, PortalSessionEndsAndItsReportLinksStopWorking) {
  const Answer lista = Pide("ACCION=ACCESOWEB&USR=00000077&PWD=PORTAL77");
  // The first report link: its code (hexadecimal capitals) and its session.
  std::string kode, id;
  cgi::CadaLectura(lista.body, "KODE=", [&](cgi::Lectura& l) {
    std::string k, s;
    if (!kode.empty() || !l.Serie(cgi::HexMayuscula, 1, &k) || !l.Texto("&SESSION=") ||
        !l.Serie(cgi::NoComilla, 1, &s) || !l.Texto("\""))
      return false;
    kode = k;
    id = s;
    return true;
  });
  ASSERT_FALSE(kode.empty()) << lista.body;
  // The page's exit button carries the session it ends.
  EXPECT_EQ(SesionDe(lista), id);
  EXPECT_NE(lista.body.find("value=\"SALIR\""), std::string::npos);
  const std::string enlace = "ACCION=INFORMEWEB&KODE=" + kode + "&SESSION=" + id;
  EXPECT_EQ(Pide(enlace).Header("content-type"), "application/pdf");
  const Answer fuera = Pide("ACCION=SALIR&SESIONID=" + id);
  EXPECT_TRUE(DiceSalida(fuera)) << fuera.body;
  EXPECT_FALSE(Abierta(id));
  const Answer despues = Pide(enlace);
  EXPECT_NE(despues.Header("content-type"), "application/pdf");
  EXPECT_EQ(despues.body.find("%PDF"), std::string::npos);
}

TEST_P(Salir, OnlyTheSessionsAddressEndsItAndNoSessionIsNoLogin) {
  const std::string id = SesionDe(Pide("ACCION=ACCESO&USR=MED2&PWD=" + cgi::Encode(site->Password("MED2"))));
  ASSERT_FALSE(id.empty());
  const Answer otra = Pide("ACCION=SALIR&SESIONID=" + id, "10.1.2.3");
  EXPECT_FALSE(DiceSalida(otra));
  EXPECT_TRUE(Abierta(id));
  EXPECT_TRUE(Menu(id));
  // Without a session: the start page, and no login attempt in the log.
  const std::string antes = SinSalto(site->Sql("SELECT COUNT(*) FROM LOPD1"));
  const Answer nada = Pide("ACCION=SALIR");
  EXPECT_EQ(nada.status, 200);
  EXPECT_EQ(nada.body.find("Acceso no v"_w), std::string::npos);
  EXPECT_NE(nada.body.find("value=\"ACCESO\""), std::string::npos);
  EXPECT_EQ(SinSalto(site->Sql("SELECT COUNT(*) FROM LOPD1")), antes);
}

INSTANTIATE_TEST_SUITE_P(Bases, Salir, testing::Values(Base::SQLite, Base::PostgreSQL),
                         [](const auto& i) { return std::string(cgi::NombreBase(i.param)); });
