// The request road end to end: the program run as a CGI program in a fresh site.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <tuple>

#include "platform/text/Cp1252.h"
#include "tests/cgi/CgiHarness.h"
#include "web/DMVeredadu.h"

using cgi::Answer;
using cgi::Site;

namespace {

const std::map<std::string, std::string> kAhora = {{"YRWEB_NOW", "2024-03-07 10:15:02"}};
const char* const kSesion = "20240307100000_JUAN.0123456789abcdef0123456789abcdef";

// A session written 15 minutes before kAhora... minus one second, from 127.0.0.1.
void EscribeSesion(const Site& site, const std::string& ip = "127.0.0.1", int hora = 100003) {
  site.Write(std::string("sesion/") + kSesion + ".AUTH",
             "USR=JUAN\r\nDESCUSR=Juan\r\nIP=" + ip + "\r\nFECHA=20240307\r\nHORA=" +
                 std::to_string(hora) + "\r\nTUSR=0\r\nACCIONID=417\r\nVERINFORMES=S\r\n");
}

// A list file name bound to the session kSesion.
std::string Propio(const std::string& azar = "0123456789abcdef0123456789abcdef") {
  return "L" + azar + "-" + TDMVEREDADU::MarcaDeSesion(kSesion) + ".csv";
}

std::string Ft(const std::string& file) {
  return std::string("ACCION=ft&SESIONID=") + kSesion + "&FILE=" + cgi::Encode(file);
}

}  // namespace

TEST(EntradaCGI, EmptyActionAnswersTheStartPage) {
  Site site;
  for (const Answer& a : {site.Get(""), site.Post("ACCION="), site.Get("ACCION=&IP=1.2.3.4")}) {
    EXPECT_EQ(a.exitCode, 0);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.Header("content-type"), "text/html");
    EXPECT_EQ(a.Header("content-length"), std::to_string(a.body.size()));
    EXPECT_NE(a.body.find("name=\"ACCION\" value=\"ACCESO\""), std::string::npos);
    EXPECT_EQ(a.body.find("<#"), std::string::npos);  // every tag filled
  }
  // The client's own IP field is replaced by the real address.
  const std::string log = site.Logs();
  EXPECT_NE(log.find("IP=127.0.0.1"), std::string::npos);
  EXPECT_EQ(log.find("1.2.3.4"), std::string::npos);
}

TEST(EntradaCGI, FtSendsAGeneratedFileOnceAndDeletesIt) {
  Site site;
  EscribeSesion(site);
  const std::string propio = Propio();
  const std::string datos("\"a\";\"bc\"\n\0\xff binario", 19);  // a NUL and a byte over 127 inside
  site.Write("pdf/" + propio, datos);
  const Answer a = site.Get(Ft(propio), kAhora);
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.Header("content-type"), "text/csv; charset=windows-1252");
  EXPECT_EQ(a.Header("content-disposition"), "attachment; filename=\"analisis.csv\"");
  EXPECT_EQ(a.body, datos);
  EXPECT_FALSE(site.Exists("pdf/" + propio));
  // The accepted request rewrote the session with a new time.
  EXPECT_NE(site.Read(std::string("sesion/") + kSesion + ".AUTH").find("HORA=101502"),
            std::string::npos);
  // A second fetch a minute later finds nothing: the error page says so, the
  // log names the path.
  const Answer b = site.Get(Ft(propio), {{"YRWEB_NOW", "2024-03-07 10:16:02"}});
  EXPECT_EQ(b.Header("content-type"), "text/html");
  EXPECT_NE(b.body.find("El fichero pedido no existe o ya no está disponible."_w), std::string::npos) << b.body;
  EXPECT_EQ(b.body.find("pdf/" + propio), std::string::npos) << b.body;
  EXPECT_NE(site.Logs().find("No existe " + site.Path("pdf/" + propio)), std::string::npos);
}

TEST(EntradaCGI, FtRefusesAnythingButABareNameInPdf) {
  Site site;
  site.Write("secreto.pdf", "no");
  site.Write("pdf/ok.pdf", "si");
  for (const char* name : {"../secreto.pdf", "/etc/passwd", "..\\secreto.pdf", "..", ".",
                           "sub/ok.pdf", "c:ok.pdf"}) {
    EscribeSesion(site);
    const Answer a = site.Get(Ft(name), kAhora);
    EXPECT_EQ(a.Header("content-type"), "text/html") << name;
    EXPECT_FALSE(a.HasHeader("content-disposition")) << name;
  }
  EXPECT_TRUE(site.Exists("secreto.pdf"));
  EXPECT_TRUE(site.Exists("pdf/ok.pdf"));
  // "FT" is not "ft": an ordinary action, no file.
  EscribeSesion(site);
  const Answer up = site.Get(std::string("ACCION=FT&SESIONID=") + kSesion + "&FILE=ok.pdf", kAhora);
  EXPECT_EQ(up.Header("content-type"), "text/html");
  EXPECT_TRUE(site.Exists("pdf/ok.pdf"));
}

// A generated file goes only to the session it was made for: a file of
// another session (a patient's session asking too), a report being sent, a
// name of the right form with another mark are all refused alike.
TEST(EntradaCGI, FtSendsOnlyTheSessionsOwnFiles) {
  Site site;
  const std::string otra = "20240307100000_ANA.fedcba9876543210fedcba9876543210";
  const std::string paciente = "20240307100000_00000077.00112233445566778899aabbccddeeff";
  const std::string deOtra = "L0123456789abcdef0123456789abcdef-" + TDMVEREDADU::MarcaDeSesion(otra) + ".csv";
  const std::string mal = "L0123456789abcdef0123456789abcdef-0000000000000000.csv";
  const std::string propio = Propio();
  for (const std::string& f : {deOtra, mal, std::string("95001-20240301.pdf"), propio, propio + ".csv"})
    site.Write("pdf/" + f, "datos de " + f);
  site.Write("sesion/" + paciente + ".AUTH", "USR=00000077\r\nIP=127.0.0.1\r\nFECHA=20240307\r\nHORA=101000\r\n"
                                              "TUSR=-1\r\nVERINFORMES=S\r\n");
  for (const std::string& f : {deOtra, mal, std::string("95001-20240301.pdf"), propio + ".csv"}) {
    EscribeSesion(site);
    const Answer a = site.Get(Ft(f), kAhora);
    EXPECT_EQ(a.Header("content-type"), "text/html") << f;
    EXPECT_NE(a.body.find("El fichero pedido no existe o ya no está disponible."_w), std::string::npos) << f;
    EXPECT_EQ(a.body.find("datos de"), std::string::npos) << f;
    EXPECT_TRUE(site.Exists("pdf/" + f)) << f;
  }
  // The patient's session may not take the web user's list either.
  const Answer p = site.Get("ACCION=ft&SESIONID=" + paciente + "&FILE=" + propio, kAhora);
  EXPECT_EQ(p.body.find("datos de"), std::string::npos) << p.body;
  EXPECT_TRUE(site.Exists("pdf/" + propio));
  // Its owner does.
  EscribeSesion(site);
  EXPECT_EQ(site.Get(Ft(propio), kAhora).body, "datos de " + propio);
}

TEST(EntradaCGI, FtWithoutAValidSessionShowsTheRefusal) {
  struct Case { const char* what; std::string ip; int hora; std::string reason; } cases[] = {
      {"no session file", "", 0, "Sesión no registrada"_w},
      {"another address", "10.0.0.9", 100003, "IP (127.0.0.1) no coincide con la esperada (10.0.0.9)"},
      {"fifteen minutes old", "127.0.0.1", 100002, "Tiempo de conexión excedido (15 min)"_w},
      {"written in the future", "127.0.0.1", 101503, "Tiempo de conexión excedido (0 min)"_w},
  };
  for (const auto& c : cases) {
    Site site;
    site.Write("pdf/ok.pdf", "si");
    if (!c.ip.empty()) EscribeSesion(site, c.ip, c.hora);
    const Answer a = site.Get(Ft("ok.pdf"), kAhora);
    EXPECT_EQ(a.Header("content-type"), "text/html") << c.what;
    EXPECT_NE(a.body.find("Acceso no válido: ("_w), std::string::npos)
        << c.what << a.body;
    EXPECT_NE(a.body.find(c.reason), std::string::npos) << c.what << a.body;
    EXPECT_TRUE(site.Exists("pdf/ok.pdf")) << c.what;
  }
}

TEST(EntradaCGI, SessionFourteenMinutesFiftyNineSecondsOldIsAccepted) {
  Site site;
  EscribeSesion(site, "127.0.0.1", 100003);
  site.Write("pdf/" + Propio(), "si");
  const Answer a = site.Get(Ft(Propio()), kAhora);
  EXPECT_EQ(a.Header("content-type"), "text/csv; charset=windows-1252");
  EXPECT_EQ(a.body, "si");
}

TEST(EntradaCGI, ErrorPages) {
  Site site;
  EscribeSesion(site);
  site.Remove("zenta.htm");
  // The missing page is an error of the processing: error.htm says the
  // request failed; the path of the missing file is in the log only.
  const Answer a = site.Get(std::string("ACCION=OTRA&SESIONID=") + kSesion, kAhora);
  EXPECT_NE(a.body.find("No se pudo atender"), std::string::npos) << a.body;
  EXPECT_NE(a.body.find("No se ha podido completar la operación"_w), std::string::npos) << a.body;
  EXPECT_EQ(a.body.find("zenta.htm"), std::string::npos) << a.body;
  EXPECT_NE(site.Logs().find("¡No existe "_w + site.Path("zenta.htm") + "!"), std::string::npos);
  // Without error.htm either, the exception reaches the web action: a plain
  // page with the same words.
  site.Remove("error.htm");
  EscribeSesion(site);
  const Answer b = site.Get(std::string("ACCION=OTRA&SESIONID=") + kSesion, kAhora);
  EXPECT_EQ(b.Header("content-type"), "text/html");
  EXPECT_EQ(b.body.rfind("<!DOCTYPE html>\r\n<html lang=\"es\">", 0), 0u) << b.body;
  EXPECT_NE(b.body.find("<title>Laboratorio - Error</title>"), std::string::npos) << b.body;
  EXPECT_NE(b.body.find("<main>No se ha podido completar la operación"_w), std::string::npos) << b.body;
  EXPECT_EQ(b.body.find(site.Dir()), std::string::npos) << b.body;
  EXPECT_NE(site.Logs().find("Devuelve error "), std::string::npos);
}

TEST(EntradaCGI, UnreadableRequestsGetTheStartPageAndChangeNothing) {
  Site site;
  site.Write("pdf/ok.pdf", "si");
  EscribeSesion(site);
  cgi::Request bad[4];
  bad[0].query = std::string("ACCION=ft&FILE=ok.pdf&SESIONID=") + kSesion + "&X=%zz";
  bad[1].method = "POST";
  bad[1].body = std::string("ACCION=ft&FILE=ok.pdf&SESIONID=") + kSesion;
  bad[1].contentLength = "500";  // more than is sent
  bad[2].method = "PUT";
  bad[2].query = std::string("ACCION=ft&FILE=ok.pdf&SESIONID=") + kSesion;
  bad[3].method = "POST";
  bad[3].body = "ACCION=ft";
  bad[3].contentLength = "-3";
  for (auto& r : bad) {
    r.env = kAhora;
    const Answer a = site.Run(r);
    EXPECT_EQ(a.exitCode, 0);
    EXPECT_EQ(a.status, 200);
    EXPECT_NE(a.body.find("value=\"ACCESO\""), std::string::npos) << r.method << " " << a.raw;
  }
  EXPECT_TRUE(site.Exists("pdf/ok.pdf"));
}

TEST(EntradaCGI, RemoteQueryChannelAnswersAlone) {
  Site site;
  const Answer a = site.Get("XORDER=abc");
  EXPECT_EQ(a.status, 200);
  EXPECT_FALSE(a.HasHeader("content-type"));
  EXPECT_EQ(a.Header("content-length"), "0");
  const std::string log = site.Logs();
  EXPECT_EQ(log.find("Despues Procesar"), std::string::npos);
  EXPECT_EQ(log.find("Procesa Accion"), std::string::npos);
}

TEST(EntradaCGI, LogLinesAndDayFileWithoutSecrets) {
  Site site;
  site.Post(std::string("ACCION=ACCESO&USR=juan&PWD=Secreto1&SESIONID=") + kSesion +
                "&K=tok3n&XCLAVE1=Otra2",
            kAhora);
  const std::string log = site.Read("log/YRWEB_7.LOG");
  ASSERT_FALSE(log.empty()) << site.Logs();
  EXPECT_EQ(log.rfind("10:15:02.000 -> ", 0), 0u);
  EXPECT_NE(log.find("10:15:02.000 -> Entramos en YR-WEB env\r\n"), std::string::npos);
  EXPECT_NE(log.find("10:15:02.000 -> Antes Procesar ACCESO\r\n"), std::string::npos);
  // The fields continue the entry on lines of their own, each after a tab.
  EXPECT_NE(log.find("\r\n\tPWD=\r\n"), std::string::npos);
  for (const char* secret : {"Secreto1", "tok3n", "Otra2", kSesion})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST(EntradaCGI, EnvTxtSetsTheEnvironmentAndLogsNamesOnly) {
  Site site;
  // A key is a real effect that the log shows: the one given is not named
  // as built in, the others are.
  site.Write("Env.txt", "YRWEB_CLAVE_KODE=QWER\r\nVACIA=\r\nDOBLE=primero\r\nDOBLE=segundo\r\n");
  site.Get("");
  const std::string all = site.Logs();
  EXPECT_EQ(all.find("Clave YRWEB_CLAVE_KODE no dada"), std::string::npos) << all;
  EXPECT_NE(all.find("Clave YRWEB_CLAVE_CFT no dada"), std::string::npos) << all;
  EXPECT_NE(all.find(" -> YRWEB_CLAVE_KODE\r\n"), std::string::npos);
  EXPECT_EQ(all.find("QWER"), std::string::npos);
  EXPECT_EQ(all.find(" -> VACIA\r\n"), std::string::npos);
  std::size_t n = 0;
  for (std::size_t p = all.find(" -> DOBLE\r\n"); p != std::string::npos; p = all.find(" -> DOBLE\r\n", p + 1)) ++n;
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(all.find("primero"), std::string::npos);
  // Without Env.txt start-up goes on.
  site.Remove("Env.txt");
  EXPECT_EQ(site.Get("").status, 200);
}

// The fixed clock of the tests (YRWEB_NOW) holds only where the program is
// started with the tests' switch too, and then every start logs it; a
// YRWEB_NOW alone, or one that Env.txt gives (with the switch or without),
// leaves the site on the system clock: a login's session is dated today.
TEST(EntradaCGI, TheFixedClockNeedsTheTestSwitchAndEveryStartLogsIt) {
  Site site;
  const std::string env = site.Read("Env.txt");
  auto cuenta = [&site](const std::string& que) {
    const std::string log = site.Logs();
    std::size_t n = 0;
    for (std::size_t p = log.find(que); p != std::string::npos; p = log.find(que, p + 1)) ++n;
    return n;
  };
  auto hoy = [] {
    const std::time_t t = std::time(nullptr);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y%m%d", std::localtime(&t));
    return std::string(buf);
  };
  const std::string fijo = "Reloj fijo de pruebas (YRWEB_NOW): 2024-01-02 03:04:05, no el del sistema";
  struct Caso {
    const char* nombre;
    bool ahora, interruptor;
    const char* envTxt;
    bool fijado;
  } casos[] = {
      {"YRWEB_NOW alone", true, false, "", false},
      {"YRWEB_NOW and the switch", true, true, "", true},
      {"both in Env.txt", false, false, "YRWEB_NOW=2024-01-02 03:04:05\r\nYRWEB_RELOJ_DE_PRUEBAS=1\r\n", false},
      {"YRWEB_NOW in Env.txt, the switch", false, true, "YRWEB_NOW=2024-01-02 03:04:05\r\n", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    site.Write("Env.txt", env + c.envTxt);
    cgi::Request r;
    r.method = "POST";
    r.body = "ACCION=ACCESO&USR=MED1&PWD=" + cgi::Encode(site.Password("MED1"));
    if (c.ahora) r.env = {{"YRWEB_NOW", "2024-01-02 03:04:05"}};
    r.relojDePruebas = c.interruptor;
    const std::size_t antes = cuenta(fijo), sinInterruptor = cuenta("YRWEB_NOW sin YRWEB_RELOJ_DE_PRUEBAS");
    for (int vez = 0; vez < 2; ++vez) {
      const std::string dia = hoy();
      const std::string id = cgi::SesionDe(site.Run(r));
      ASSERT_FALSE(id.empty());
      if (c.fijado) EXPECT_EQ(id.substr(0, 15), "20240102030405_");
      else EXPECT_TRUE(id.substr(0, 8) == dia || id.substr(0, 8) == hoy()) << id;
      EXPECT_NE(site.Read("sesion/" + id + ".AUTH").find("FECHA=" + (c.fijado ? std::string("20240102") : id.substr(0, 8))),
                std::string::npos);
    }
    EXPECT_EQ(cuenta(fijo) - antes, c.fijado ? 2u : 0u);
    // A YRWEB_NOW that the program was started with and does not honour is named.
    EXPECT_EQ(cuenta("YRWEB_NOW sin YRWEB_RELOJ_DE_PRUEBAS") - sinInterruptor, c.ahora && !c.interruptor ? 2u : 0u);
  }
}

// A key that no setting gives runs on its built-in value, which anyone can
// read in the sources: start-up says which (by name, never a value). An
// Env.txt that is there but cannot be read leaves every key unknown: the
// site answers 503 instead of running on the built-in ones.
TEST(EntradaCGI, BuiltInKeysAreLoggedAndAnUnreadableEnvTxtAnswers503) {
  Site site;
  const char* const kNombres[] = {"YRWEB_CLAVE_CFT", "YRWEB_CLAVE_KODE", "YRWEB_CLAVE_CHECK", "YRWEB_SEPARADOR_HASH"};
  // The log lines of one request.
  auto registro = [&site](const std::string& query) {
    const std::size_t antes = site.Logs().size();
    const Answer a = site.Get(query, kAhora);
    return std::make_pair(a, site.Logs().substr(antes));
  };
  auto incorporada = [](const std::string& log, const std::string& nombre) {
    return log.find("Clave " + nombre + " no dada: se usa la incorporada") != std::string::npos;
  };
  // The site's own Env.txt gives all four.
  auto [a, log] = registro("");
  EXPECT_EQ(a.status, 200);
  for (const char* n : kNombres) EXPECT_FALSE(incorporada(log, n)) << n << log;
  // One given: the other three are named.
  const std::string env = site.Read("Env.txt");
  site.Write("Env.txt", "YRWEB_CLAVE_KODE=QWER\r\n");
  std::tie(a, log) = registro("");
  EXPECT_EQ(a.status, 200);
  for (const char* n : kNombres) EXPECT_EQ(incorporada(log, n), std::string(n) != "YRWEB_CLAVE_KODE") << n;
  // None: all four, and none of the values.
  site.Remove("Env.txt");
  std::tie(a, log) = registro("");
  EXPECT_EQ(a.status, 200);
  for (const char* n : kNombres) EXPECT_TRUE(incorporada(log, n)) << n;
  for (const char* v : {"YRWEBCFTKEY", "YRKD", "YRCHECKKEY", "*YR*"}) EXPECT_EQ(log.find(v), std::string::npos) << v;
  // There but unreadable (a folder of that name; a file without read access
  // where the tests do not run as root): 503 for every request.
  ASSERT_EQ(std::system(("mkdir '" + site.Path("Env.txt") + "'").c_str()), 0);
  for (const std::string& q : {std::string(""), std::string("ACCION=MENU&SESIONID=") + kSesion, std::string("ACCION=ACCESO&USR=ADMIN&PWD=x")}) {
    std::tie(a, log) = registro(q);
    EXPECT_EQ(a.status, 503) << q;
    EXPECT_NE(a.body.find("Servicio no disponible"), std::string::npos) << a.body;
    EXPECT_NE(log.find("Env.txt no se puede leer"), std::string::npos) << log;
  }
  ASSERT_EQ(std::system(("rmdir '" + site.Path("Env.txt") + "'").c_str()), 0);
  if (geteuid() != 0) {
    site.Write("Env.txt", env);
    ASSERT_EQ(std::system(("chmod 000 '" + site.Path("Env.txt") + "'").c_str()), 0);
    EXPECT_EQ(site.Get("", kAhora).status, 503);
    ASSERT_EQ(std::system(("chmod 600 '" + site.Path("Env.txt") + "'").c_str()), 0);
  }
  site.Write("Env.txt", env);
  EXPECT_EQ(site.Get("", kAhora).status, 200);
}

TEST(EntradaCGI, HousekeepingRemovesOldGeneratedFiles) {
  Site site;
  const std::string s = std::string("sesion/20240101000000_A") + ".0123456789abcdef0123456789abcdef";
  // File, age in minutes, kept: pdf/*.pdf and *.csv 3 minutes, tmp/ 6, sessions 720.
  struct Caso { std::string file; int minutes; bool kept; } casos[] = {
      {"pdf/viejo.pdf", 4, false}, {"pdf/viejo.csv", 4, false}, {"pdf/casi.pdf", 2, true},
      {"pdf/nuevo.pdf", 0, true},  {"pdf/otro.txt", 30, true},  {"tmp/t.gif", 7, false},
      {"tmp/casi.gif", 5, true},   {s + ".AUTH", 721, false},    {"sesion/B.AUTH", 719, true},
      {"sesion/ANONIMO.", 2000, true},
  };
  for (const auto& c : casos) {
    site.Write(c.file, "x");
    ASSERT_EQ(std::system(("touch -d '-" + std::to_string(c.minutes) + " minutes' '" + site.Path(c.file) + "'").c_str()), 0);
  }
  site.Get("");
  for (const auto& c : casos) EXPECT_EQ(site.Exists(c.file), c.kept) << c.file;
}

TEST(EntradaCGI, DataCoreOpensTheSiteDatabaseOrTheServiceIsUnavailable) {
  Site site;
  const Answer ok = site.Get("", kAhora);
  EXPECT_NE(ok.body.find("value=\"ACCESO\""), std::string::npos);
  const std::string log = site.Read("log/YRWEB_7.LOG");
  EXPECT_NE(log.find(" -> Version: "), std::string::npos) << log;
  // Without its database (an empty file has no tables) the data module cannot
  // be set up: logged, and the answer says that the service is not available.
  site.Remove("db/lab.db");
  const Answer bad = site.Get("", kAhora);
  EXPECT_EQ(bad.status, 503);
  EXPECT_NE(bad.body.find("Servicio no disponible"), std::string::npos) << bad.body;
  EXPECT_EQ(bad.body.find(site.Dir()), std::string::npos) << bad.body;
  EXPECT_NE(site.Read("log/YRWEB_7.LOG").find(" -> Devuelve error "), std::string::npos);
}

TEST(EntradaCGI, SessionIdsStayOutOfTheLog) {
  Site site;
  EscribeSesion(site);
  site.Remove("zenta.htm");  // the error road logs the session too
  site.Get(std::string("ACCION=OTRA&SESIONID=") + kSesion, kAhora);
  const std::string log = site.Logs();
  EXPECT_NE(log.find("_JUAN.AUTH"), std::string::npos) << log;
  EXPECT_EQ(log.find(kSesion), std::string::npos) << log;
}
