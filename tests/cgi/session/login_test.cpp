// Logins, refusals, lockout, the login log and session lifetime, on the demo
// database (SQLite, and PostgreSQL when the test cluster runs).
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <thread>
#include <vector>

#include "platform/text/Cp1252.h"
#include "tests/cgi/CgiHarness.h"

using cgi::Answer;
using cgi::Base;
using cgi::Claves;
using cgi::SesionDe;
using cgi::Site;

namespace {

// Runs logins and session requests through the whole program, on a site of its own for each test,
// and checks what they leave behind. A test sends a login or a request carrying a session id,
// mostly at a pinned time, and then looks at three places: the refusal text in the page, the
// session file under sesion/, and the rows of WEBUSR, WEBGRUPOS, LOPD1 and CONSTS. Sessions that
// no login would leave in the wanted state are written by hand as .AUTH files, named by the
// session id. Counts of log rows and attempts add up over a test, so the order of its requests is
// part of what is checked.
const char kAzar[] = ".0123456789abcdef0123456789abcdef";

// Pins the program's clock for one request. Session age comes from the difference between such
// times, so a test passes fifteen minutes without waiting.
std::map<std::string, std::string> At(const std::string& when) { return {{"YRWEB_NOW", when}}; }

// Both fields are URL-encoded, so letters beyond ASCII and signs such as & arrive as typed. The
// default time is why the ids of these logins begin with 20240307100000.
Answer Login(const Site& site, const std::string& user, const std::string& pwd,
             const std::string& when = "2024-03-07 10:00:00") {
  return site.Post("ACCION=ACCESO&USR=" + cgi::Encode(user) + "&PWD=" + cgi::Encode(pwd), At(when));
}

// Returns the refusal from its fixed head up to the next tag, or "" when the page has none, so
// comparing with "" means the request was accepted.
std::string Motivo(const Answer& a) {
  const std::string head = "Acceso no válido: ("_w;
  const std::size_t p = a.body.find(head);
  if (p == std::string::npos) return "";
  // Without a following '<' the length is npos - p, which substr cuts at the end of the body.
  return a.body.substr(p, a.body.find('<', p) - p);
}

class Acceso : public testing::TestWithParam<Base> {
 protected:
  // A skip here also keeps the test body from running, so no test sees a null site.
  void SetUp() override {
    if (!cgi::BaseDisponible(GetParam())) GTEST_SKIP() << "no PostgreSQL test cluster";
    site = std::make_unique<Site>(GetParam());
  }
  // Columns come joined by "|" and rows by a line feed. Only the line ends after the last row are
  // removed, so a result of several rows keeps its inner breaks.
  std::string One(const std::string& sql) {
    std::string r = site->Sql(sql);
    while (!r.empty() && (r.back() == '\n' || r.back() == '\r')) r.pop_back();
    return r;
  }
  std::unique_ptr<Site> site;
};

}  // namespace

TEST_P(Acceso, WebUserGroupAndDirectoryUserLogIn) {
  // A web user: the session file has the keys of the profile in their order.
  const Answer a = Login(*site, "med1", site->Password("MED1"));
  const std::string id = SesionDe(a);
  // Twenty characters: 14 of date and time, "_", the four of MED1, and the "." that opens the
  // random part. The code was typed in lower case and is upper case in the id.
  ASSERT_EQ(id.substr(0, 20), "20240307100000_MED1.") << a.body;
  const std::string file = site->Read("sesion/" + id + ".AUTH");
  EXPECT_EQ(Claves(file), (std::vector<std::string>{"USR", "DESCUSR", "IP", "FECHA", "HORA", "TUSR",
                                                    "CITA", "IMPRESO", "VERINFORMES", "CONDICION",
                                                    "GRUPO", "DEMOSL", "MODELO1", "MODELO2", "DEMO0",
                                                    "VALIDA", "CONLOGO", "DIRECTO"}));
  EXPECT_NE(file.find("USR=MED1\r\n"), std::string::npos);
  // TUSR tells the kind of user: 0 for this web user, 2 for the group below, 3 for a directory
  // user.
  EXPECT_NE(file.find("FECHA=20240307\r\nHORA=100000\r\nTUSR=0\r\n"), std::string::npos);
  // The condition of the user's group comes first, joined by AND to the clause on locked rows.
  EXPECT_NE(file.find("CONDICION=DEMO0='C01' AND ((BLOQUEADO IS NULL) OR (BLOQUEADO<>'1'))\r\n"),
            std::string::npos);
  EXPECT_EQ(One("SELECT INTENTOS, TERMINAL FROM WEBUSR WHERE CODIGO='MED1'"), "0|127.0.0.1");
  // The next request with that session is accepted.
  const Answer next = site->Get("ACCION=MENU&SESIONID=" + id, At("2024-03-07 10:05:00"));
  EXPECT_EQ(Motivo(next), "") << next.body;
  EXPECT_EQ(SesionDe(next), id);

  // A group with its own code and password.
  const std::string grupo = SesionDe(Login(*site, "C02", site->Password("C02")));
  ASSERT_FALSE(grupo.empty());
  const std::string gfile = site->Read("sesion/" + grupo + ".AUTH");
  EXPECT_NE(gfile.find("TUSR=2\r\n"), std::string::npos) << gfile;
  EXPECT_NE(gfile.find("GRUPO=C02\r\n"), std::string::npos) << gfile;

  // The login log: one accepted row per login, QUIEN the user's nine-digit
  // ORDEN; a group has no user id ("-").
  EXPECT_EQ(One("SELECT QUIEN, TERMINAL, STATUS FROM LOPD1 ORDER BY QUIEN"),
            "-|127.0.0.1|4\n000000002|127.0.0.1|4");
}

TEST_P(Acceso, DirectoryUserLogsInThroughTheDirectory) {
  const char* port = std::getenv("YR_LDAP_PORT");
  if (!port) GTEST_SKIP() << "no directory server (YR_LDAP_PORT unset)";
  // LIBRE holds name=value lines parted by CR LF. The port comes from the environment, so the
  // settings have to be written while the test runs.
  site->Sql(std::string("UPDATE CONSTS SET LIBRE='ldap=1") + "\r\n" +
            "ldap-dn=uid=%s,ou=people,dc=lab,dc=test\r\nldap-srv=127.0.0.1:" + port +
            "' WHERE BLOQUE='LOGON'");
  const std::string id = SesionDe(Login(*site, "ana", "Clave.Ana1"));
  ASSERT_FALSE(id.empty());
  const std::string file = site->Read("sesion/" + id + ".AUTH");
  // The session takes the code in upper case, and the code serves as the description too.
  EXPECT_NE(file.find("USR=ANA\r\nDESCUSR=ANA\r\n"), std::string::npos) << file;
  EXPECT_NE(file.find("TUSR=3\r\n"), std::string::npos) << file;
  // Without a group the user takes the LDAP group's profile; the demo has
  // none, so the condition is only the locking clause.
  EXPECT_NE(file.find("CONDICION= ((BLOQUEADO IS NULL) OR (BLOQUEADO<>'1'))\r\n"), std::string::npos)
      << file;
  EXPECT_EQ(One("SELECT ITEMS, VALORT FROM CONSTS WHERE BLOQUE='IDUSR' AND ITEMS='ANA'"), "ANA|WEB");
  // Checked before the wrong password below, which would add a refused row.
  EXPECT_EQ(One("SELECT QUIEN, STATUS FROM LOPD1"), "ANA|4");
  // A wrong directory password falls through to the web users: refused.
  EXPECT_EQ(Motivo(Login(*site, "ana", "mala")),
            "Acceso no válido: (ANA)   Usuario y/o contraseña incorrectos"_w);
  // A code and a password beyond ASCII reach the directory as UTF-8.
  const std::string munoz = SesionDe(Login(*site, "MUÑOZ"_w, "contraseña"_w));
  ASSERT_FALSE(munoz.empty()) << site->Logs();
  EXPECT_NE(site->Read("sesion/" + munoz + ".AUTH").find("USR=MUÑOZ\r\nDESCUSR=MUÑOZ\r\n"_w), std::string::npos);
  // Only the ñ of the password differs from the accepted login, so a conversion that turned it
  // into a plain n would be noticed here.
  EXPECT_EQ(Motivo(Login(*site, "MUÑOZ"_w, "contrasena")),
            "Acceso no válido: (MUÑOZ)   Usuario y/o contraseña incorrectos"_w);
  // ADMIN never goes to the directory: the web user check accepts it.
  EXPECT_FALSE(SesionDe(Login(*site, "ADMIN", site->Password("ADMIN"))).empty());
}

TEST_P(Acceso, EachRefusalHasItsText) {
  // At this time the sessions of 10:01:00 are 14 minutes old, within the limit, so JUAN and EVA
  // are refused for their address and date and not for their age.
  const std::string when = "2024-03-07 10:15:00";
  site->Write(std::string("sesion/20240307100100_JUAN") + kAzar + ".AUTH",
              "USR=JUAN\r\nIP=10.0.0.9\r\nFECHA=20240307\r\nHORA=100100\r\nTUSR=0\r\n");
  // HORA has five digits, without the leading zero. It must be read as 09:59:00 to give the 16
  // minutes expected below.
  site->Write(std::string("sesion/20240307095900_LUIS") + kAzar + ".AUTH",
              "USR=LUIS\r\nIP=127.0.0.1\r\nFECHA=20240307\r\nHORA=95900\r\nTUSR=0\r\n");
  site->Write(std::string("sesion/20240307100100_EVA") + kAzar + ".AUTH",
              "USR=EVA\r\nIP=127.0.0.1\r\nFECHA=2024-03-07\r\nHORA=100100\r\nTUSR=0\r\n");
  site->Sql("UPDATE WEBGRUPOS SET INTENTOS=6 WHERE CODIGO='C03'");
  // 1000 marks a deactivated account and has its own text, while 6 only means too many attempts.
  site->Sql("UPDATE WEBGRUPOS SET INTENTOS=1000 WHERE CODIGO='C04'");
  site->Sql("UPDATE WEBUSR SET INTENTOS=6 WHERE CODIGO='MED3'");
  struct Case {
    const char* what;
    std::string request;
    std::string text;
  } cases[] = {
      {"no such session", std::string("ACCION=MENU&SESIONID=20240307100100_ANA") + kAzar,
       "Acceso no válido: ()   Sesión no registrada"_w},
      {"forged id without its random part", "ACCION=MENU&SESIONID=20240307100100_JUAN",
       "Acceso no válido: ()   Sesión no registrada"_w},
      {"path in the id", std::string("ACCION=MENU&SESIONID=20240307100100_..%2F..%2Fnucleus") + kAzar,
       "Acceso no válido: ()   Sesión no registrada"_w},
      {"another address", std::string("ACCION=MENU&SESIONID=20240307100100_JUAN") + kAzar,
       "Acceso no válido: ()   IP (127.0.0.1) no coincide con la esperada (10.0.0.9)"_w},
      {"too old", std::string("ACCION=MENU&SESIONID=20240307095900_LUIS") + kAzar,
       "Acceso no válido: (LUIS)   Tiempo de conexión excedido (16 min)"_w},
      {"bad date", std::string("ACCION=MENU&SESIONID=20240307100100_EVA") + kAzar,
       "Acceso no válido: (EVA)   Formato de fecha u hora incorrecto: 2024-03-07 100100"_w},
      {"wrong password", "ACCION=ACCESO&USR=MED1&PWD=nada",
       "Acceso no válido: (MED1)   Usuario y/o contraseña incorrectos"_w},
      {"empty password", "ACCION=ACCESO&USR=MED1&PWD=",
       "Acceso no válido: (MED1)   Usuario y/o contraseña incorrectos"_w},
      {"unknown user", "ACCION=ACCESO&USR=NADIE&PWD=x",
       "Acceso no válido: (NADIE)   Usuario y/o contraseña incorrectos"_w},
      {"over-long odd code", "ACCION=ACCESO&USR=" + std::string(300, 'x') + "%27%3B--&PWD=x",
       "Acceso no válido: ("_w + std::string(300, 'X') + "';--)   Usuario y/o contraseña incorrectos"_w},
      {"group over the attempts", "ACCION=ACCESO&USR=C03&PWD=" + cgi::Encode(site->Password("C03")),
       "Acceso no válido: (C03)   Número máximo de intentos excedido"_w},
      {"group deactivated", "ACCION=ACCESO&USR=C04&PWD=" + cgi::Encode(site->Password("C04")),
       "Acceso no válido: (C04)   Usuario desactivado"_w},
      // A user over the attempts is no group: the group check runs last.
      {"user over the attempts", "ACCION=ACCESO&USR=MED3&PWD=" + cgi::Encode(site->Password("MED3")),
       "Acceso no válido: (MED3)   Usuario y/o contraseña incorrectos"_w},
  };
  // All cases run on one site, so the counts after the loop are totals over the whole table.
  for (const auto& c : cases) {
    const Answer a = site->Get(c.request, At(when));
    EXPECT_EQ(Motivo(a), c.text) << c.what;
    EXPECT_NE(a.body.find("value=\"ACCESO\""), std::string::npos) << c.what;  // the start page
  }
  // Nothing was written for the refused sessions and logins.
  EXPECT_EQ(One("SELECT COUNT(*) FROM LOPD1 WHERE STATUS=3 AND QUIEN='-'"), "7");
  // The seven refused rows belong to the seven login cases. The six session cases leave no row in
  // the log.
  EXPECT_EQ(One("SELECT COUNT(*) FROM LOPD1 WHERE STATUS<>3"), "0");
  // The right password on a locked user neither adds to the count nor clears it.
  EXPECT_EQ(One("SELECT INTENTOS FROM WEBUSR WHERE CODIGO='MED3'"), "6");
  EXPECT_FALSE(site->Exists("nucleus.AUTH"));
}

// Five failures are still forgiven and the sixth locks: the count goes 5, back to 0 at the good
// login, then 6.
TEST_P(Acceso, SixthWrongPasswordLocksTheAccount) {
  const std::string right = site->Password("MED2");
  for (int i = 0; i < 5; ++i) Login(*site, "MED2", "mala");
  EXPECT_EQ(One("SELECT INTENTOS FROM WEBUSR WHERE CODIGO='MED2'"), "5");
  // Five failures: the right password still opens, and the count starts again.
  EXPECT_FALSE(SesionDe(Login(*site, "MED2", right)).empty());
  EXPECT_EQ(One("SELECT INTENTOS FROM WEBUSR WHERE CODIGO='MED2'"), "0");
  for (int i = 0; i < 6; ++i) Login(*site, "MED2", "mala");
  // This refusal is logged as well, which makes the 13 refused rows counted at the end: 5 + 6 +
  // this one + the last wrong password.
  const Answer locked = Login(*site, "MED2", right);
  EXPECT_EQ(Motivo(locked), "Acceso no válido: (MED2)   Usuario y/o contraseña incorrectos"_w);
  EXPECT_EQ(One("SELECT INTENTOS FROM WEBUSR WHERE CODIGO='MED2'"), "6");
  // Another wrong password still counts.
  Login(*site, "MED2", "mala");
  EXPECT_EQ(One("SELECT INTENTOS FROM WEBUSR WHERE CODIGO='MED2'"), "7");
  // The log: one refused row per failure (QUIEN "-"), one accepted row.
  EXPECT_EQ(One("SELECT STATUS, QUIEN, COUNT(*) FROM LOPD1 GROUP BY STATUS, QUIEN ORDER BY STATUS"),
            "3|-|13\n4|000000004|1");
}

TEST_P(Acceso, SessionExpiresAfterTiempoMinutesWithoutRequests) {
  const std::string id = SesionDe(Login(*site, "ENF1", site->Password("ENF1"), "2024-03-07 10:00:00"));
  ASSERT_FALSE(id.empty());
  // Each accepted request restarts the lifetime.
  EXPECT_EQ(Motivo(site->Get("ACCION=MENU&SESIONID=" + id, At("2024-03-07 10:14:59"))), "");
  // Almost thirty minutes after the login, but 14:59 after the last request, so it passes only
  // because that request renewed the session.
  EXPECT_EQ(Motivo(site->Get("ACCION=MENU&SESIONID=" + id, At("2024-03-07 10:29:58"))), "");
  // Exactly 15:00 after the last request is already too late.
  EXPECT_EQ(Motivo(site->Get("ACCION=MENU&SESIONID=" + id, At("2024-03-07 10:44:58"))),
            "Acceso no válido: (ENF1)   Tiempo de conexión excedido (15 min)"_w);
}

TEST_P(Acceso, LogHoldsNeitherPasswordsNorSessionIds) {
  const std::string pwd = site->Password("MED4");
  const std::string id = SesionDe(Login(*site, "MED4", pwd));
  ASSERT_FALSE(id.empty());
  site->Get("ACCION=MENU&SESIONID=" + id + "&PASS=otra1234", At("2024-03-07 10:01:00"));
  // Every field named as a password is, whatever follows its first letters.
  site->Get("ACCION=MENU&SESIONID=" + id + "&PWD2=segunda77&pwdNueva=tercera77&PASSWORD=cuarta77&ClaveNueva=quinta77",
            At("2024-03-07 10:02:00"));
  const std::string log = site->Logs();
  for (const char* v : {"segunda77", "tercera77", "cuarta77", "quinta77"}) EXPECT_EQ(log.find(v), std::string::npos) << v;
  // The field name stays in the log with its value emptied.
  EXPECT_NE(log.find("PWD2=\r\n"), std::string::npos);
  EXPECT_NE(log.find("PWD=\r\n"), std::string::npos);
  // Shows that the login was logged at all; with an empty log the searches for absent text would
  // pass without proving anything.
  EXPECT_NE(log.find("comprueba los datos MED4"), std::string::npos);
  EXPECT_EQ(log.find(pwd), std::string::npos);
  EXPECT_EQ(log.find("otra1234"), std::string::npos);
  // Searches for the random part only, from the "." on; the time and user code in front of it are
  // not checked.
  EXPECT_EQ(log.find(id.substr(id.find('.'))), std::string::npos);
}

TEST_P(Acceso, TwentyParallelRequestsOfOneSession) {
  // The real clock: the session is written and read again at once.
  const Answer a = site->Post("ACCION=ACCESO&USR=ENF2&PWD=" + cgi::Encode(site->Password("ENF2")));
  const std::string id = SesionDe(a);
  ASSERT_FALSE(id.empty());
  // Sized before the threads start: each one writes only its own element, so no lock is needed and
  // nothing moves in memory.
  std::vector<Answer> answers(20);
  std::vector<std::thread> threads;
  for (int i = 0; i < 20; ++i)
    threads.emplace_back([&, i] { answers[i] = site->Get("ACCION=MENU&ACCIONID=" + std::to_string(i) + "&SESIONID=" + id); });
  // The answers and the session file may be read only after every thread has ended.
  for (auto& t : threads) t.join();
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(answers[i].status, 200) << i;
    EXPECT_EQ(Motivo(answers[i]), "") << i << answers[i].body;
    EXPECT_EQ(SesionDe(answers[i]), id) << i;
  }
  const std::string file = site->Read("sesion/" + id + ".AUTH");
  // The login's keys, whole; no action token, since none of the requests saved anything.
  EXPECT_EQ(Claves(file).size(), 17u) << file;
  EXPECT_EQ(file.find("ACCIONID="), std::string::npos) << file;
  // rfind from position 0 asks whether the file begins with this line, so a file with something
  // written in front of it fails.
  EXPECT_EQ(file.rfind("USR=ENF2\r\n", 0), 0u) << file;
  EXPECT_EQ(Motivo(site->Get("ACCION=MENU&SESIONID=" + id)), "");
}

// Runs each test once per database and names it after the database instead of a number.
INSTANTIATE_TEST_SUITE_P(Bases, Acceso, testing::Values(Base::SQLite, Base::PostgreSQL),
                         [](const testing::TestParamInfo<Base>& i) { return cgi::NombreBase(i.param); });
