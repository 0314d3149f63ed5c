// Rules of the session road and of the user's profile, each as a table of
// cases run through the program: the repeated action token, the anonymous
// profile, the automatic user of the public catalogue, the group parameters
// of a web user's profile, the page links of a template, the centre code in
// front of the patient id, and the expiry of reports reached by access code.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "foundation/codes/Crc32.h"
#include "platform/text/Cp1252.h"
#include "tests/cgi/CgiHarness.h"
#include "tests/cgi/Plantillas.h"

using cgi::Answer;
using cgi::Base;
using cgi::Resultado;
using cgi::SesionDe;
using cgi::Site;

namespace {

const std::map<std::string, std::string> kAhora = {{"YRWEB_NOW", "2024-03-07 10:15:02"}};
const char kAzar[] = ".0123456789abcdef0123456789abcdef";

std::string Id(const std::string& usr) { return "20240307101000_" + usr + kAzar; }

// A session file written ten minutes before the requests' clock.
void Sesion(const Site& site, const std::string& usr, int tusr, const std::string& extra = "") {
  site.Write("sesion/" + Id(usr) + ".AUTH", "USR=" + usr + "\r\nIP=127.0.0.1\r\nFECHA=20240307\r\nHORA=101000\r\nTUSR=" +
                                                std::to_string(tusr) + "\r\n" + extra);
}

std::string Uno(const Site& site, const std::string& sql) {
  std::string r = site.Sql(sql);
  while (!r.empty() && (r.back() == '\n' || r.back() == '\r')) r.pop_back();
  return r;
}

// The value of a key of a name=value text with CR LF lines; "<none>" without it.
std::string Clave(const std::string& texto, const std::string& clave) {
  const std::string k = clave + "=";
  std::size_t p = texto.rfind("\n" + k);
  if (p != std::string::npos) ++p;
  else if (texto.compare(0, k.size(), k) == 0) p = 0;
  else return "<none>";
  const std::size_t e = texto.find("\r\n", p);
  return texto.substr(p + k.size(), e == std::string::npos ? std::string::npos : e - p - k.size());
}

// An SQL string literal.
std::string Literal(const std::string& v) {
  std::string r = "'";
  for (char ch : v) r += ch == '\'' ? std::string("''") : std::string(1, ch);
  return r + "'";
}

std::vector<std::string> Sesiones(const Site& site) {
  std::vector<std::string> out;
  if (FILE* p = popen(("ls " + site.Path("sesion")).c_str(), "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, p)) {
      std::string n = buf;
      while (!n.empty() && (n.back() == '\n' || n.back() == '\r')) n.pop_back();
      out.push_back(n);
    }
    pclose(p);
  }
  return out;
}

class PerfilSesion : public testing::TestWithParam<Base> {
 protected:
  void SetUp() override {
    if (!cgi::BaseDisponible(GetParam())) GTEST_SKIP() << "no PostgreSQL test cluster";
    site = std::make_unique<Site>(GetParam());
  }
  std::unique_ptr<Site> site;
};

}  // namespace

TEST_P(PerfilSesion, RepeatedActionTokenSkipsTheWritesOfTheUserList) {
  // The session stores the token 417. A request that carries it again (or a
  // negative token, which takes the stored one) changes nothing.
  struct Caso { const char* token; const char* boton; const char* intentos; } casos[] = {
      {"417", "ACTIVAR.X", "3"},    {"-1", "ACTIVAR.X", "3"},       {"418", "ACTIVAR.X", "0"},
      {"", "ACTIVAR.X", "0"},       {"417", "DESACTIVAR.X", "3"},   {"9", "DESACTIVAR.X", "1000"},
  };
  for (const auto& c : casos) {
    site->Sql("UPDATE WEBUSR SET INTENTOS=3 WHERE CODIGO='MED1'");
    Sesion(*site, "ADMIN", 1, "ACCIONID=417\r\n");
    const Answer a = site->Get(std::string("ACCION=USRLIS&CODIGO=MED1&") + c.boton + "=1&ACCIONID=" + c.token +
                                   "&SESIONID=" + Id("ADMIN"),
                               kAhora);
    EXPECT_EQ(Resultado(*site, a), "USR.HTM") << c.token << " " << c.boton;
    EXPECT_EQ(Uno(*site, "SELECT INTENTOS FROM WEBUSR WHERE CODIGO='MED1'"), c.intentos) << c.token << " " << c.boton;
  }
}

TEST_P(PerfilSesion, MailboxDeleteRunsForARepeatedTokenToo) {
  // Removing a request from the mailbox has no repeat guard: a repeated
  // token deletes like a new one (its owner's centre only). The requests
  // are saved by the program itself: the sheet writes the centre (the
  // group of MED1, MED2) as QUIEN.
  struct Caso { const char* token; const char* autor; const char* queda; } casos[] = {
      {"417", "MED1", "0"}, {"-1", "MED1", "0"}, {"500", "MED1", "0"}, {"417", "MED2", "1"},
  };
  for (const auto& c : casos) {
    site->Sql("DELETE FROM BUZON WHERE LOCALIZADOR='PRUEBA1'");
    Sesion(*site, c.autor, 0, "ACCIONID=1\r\n");
    site->Get(std::string("ACCION=PETICIONV&XCITA=PRUEBA1&AUXFECHA=05/03/2024&PID=100001&APE1=PRUEBA&L0=GLU&ACCIONID=2"
                          "&SESIONID=") + Id(c.autor),
              kAhora);
    const std::string centro = Uno(*site, std::string("SELECT GRUPO FROM WEBUSR WHERE CODIGO='") + c.autor + "'");
    ASSERT_EQ(Uno(*site, "SELECT QUIEN FROM BUZON WHERE LOCALIZADOR='PRUEBA1'"), centro) << c.autor;
    Sesion(*site, "MED1", 0, "ACCIONID=417\r\n");
    const Answer a = site->Get(std::string("ACCION=BORRABUZON&XCITA=PRUEBA1&ACCIONID=") + c.token + "&SESIONID=" +
                                   Id("MED1"),
                               kAhora);
    EXPECT_EQ(Resultado(*site, a), "PETICIONL.HTM") << c.token;
    EXPECT_EQ(Uno(*site, "SELECT COUNT(*) FROM BUZON WHERE LOCALIZADOR='PRUEBA1'"), c.queda) << c.token << " " << c.autor;
    // A request left in place says so.
    EXPECT_EQ(a.body.find("no es de su centro: no se ha borrado") != std::string::npos, c.queda[0] == '1')
        << c.token << " " << c.autor;
  }
}

TEST_P(PerfilSesion, AnonymousProfileStandsInForAMissingSession) {
  struct Caso {
    const char* anonimo;  // content of "ANONIMO.", nullptr: none
    std::string sesion;   // SESIONID of the request
    const char* accion;
    const char* pagina;
    const char* sesionPagina;  // the session id the page carries
  } casos[] = {
      {"USR=INVITADO\r\nTUSR=0\r\n", Id("NADIE"), "MENU", "MENU.HTM", "XSID"},
      {"USR=INVITADO\r\nTUSR=0\r\n", "XSID", "MENU", "MENU.HTM", "XSID"},
      {"USR=INVITADO\r\nTUSR=0\r\n", "../../etc/passwd", "MENU", "MENU.HTM", "XSID"},
      // The anonymous user has only the rights of its own profile.
      {"USR=INVITADO\r\nTUSR=0\r\n", Id("NADIE"), "CONSULTA", "NO", ""},
      // Without a session id the login road runs, and fails.
      {"USR=INVITADO\r\nTUSR=0\r\n", "", "MENU", "index.htm", ""},
      {nullptr, Id("NADIE"), "MENU", "index.htm", ""},
  };
  for (const auto& c : casos) {
    if (c.anonimo) site->Write("sesion/ANONIMO.", c.anonimo);
    else site->Remove("sesion/ANONIMO.");
    const Answer a = site->Get(std::string("ACCION=") + c.accion + "&SESIONID=" + cgi::Encode(c.sesion), kAhora);
    EXPECT_EQ(Resultado(*site, a), c.pagina) << c.sesion << " " << c.accion;
    if (c.sesionPagina[0]) {
      EXPECT_EQ(SesionDe(a), c.sesionPagina) << c.sesion;
    }
    if (std::string(c.pagina) == "index.htm") {
      EXPECT_NE(a.body.find("Acceso no válido: ("_w), std::string::npos) << c.sesion;
    }
    // Nothing is written for an anonymous request; the profile stays as installed.
    for (const std::string& f : Sesiones(*site)) EXPECT_EQ(f.find(".AUTH"), std::string::npos) << f;
    if (c.anonimo) {
      EXPECT_EQ(site->Read("sesion/ANONIMO."), c.anonimo);
    }
  }
}

TEST_P(PerfilSesion, AutomaticUserForThePublicCatalogue) {
  struct Caso { const char* catalogo; const char* accion; std::string sesion; const char* pagina; } casos[] = {
      // A session id without a file (the session road) is the automatic user;
      // without a session id the login road runs, and fails.
      {"S", "CATALOGOL", Id("NADIE"), "CATALOGOL.HTM"},
      {"S", "CATALOGO", Id("NADIE"), "CATALOGO.HTM"},
      {"S", "CATALOGOL", "XSID", "CATALOGOL.HTM"},
      {"S", "CATALOGOL", "", "index.htm"},
      {"S", "catalogol", Id("NADIE"), "index.htm"},   // only upper case at the start
      {"S", "MASPRUEBAS", Id("NADIE"), "index.htm"},  // a catalogue row of another name
      {"N", "CATALOGOL", Id("NADIE"), "index.htm"},
  };
  for (const auto& c : casos) {
    site->Write("yrweb.ini", std::string("[ACCESO]\r\nTIEMPO=15\r\nINTENTOS=5\r\nPRINCIPAL=yrweb\r\nCATALOGO=") +
                                 c.catalogo + "\r\n");
    const Answer a = site->Get(std::string("ACCION=") + c.accion + (c.sesion.empty() ? "" : "&SESIONID=" + c.sesion),
                               kAhora);
    EXPECT_EQ(Resultado(*site, a), c.pagina) << c.catalogo << " " << c.accion << " " << c.sesion;
  }
  // The automatic user AUTO got its access-log id.
  EXPECT_EQ(Uno(*site, "SELECT ITEMS, DESCRIPCION, VALORT FROM CONSTS WHERE BLOQUE='IDUSR' AND ITEMS='AUTO'"),
            "AUTO|AUTO|WEB");
}

TEST_P(PerfilSesion, GroupParametersMakeTheWebUsersProfile) {
  // The login of MED1 (group C01) with the group's parameters and comment
  // as given; the session file shows the condition, the completeness mode
  // and the VALIDA mark; the page shows the list filters.
  site->Write("MENU.HTM", "<input name=\"SESIONID\" value=\"<#SESIONID>\">[<#FILTROS>]");
  const std::string bloqueo = "((BLOQUEADO IS NULL) OR (BLOQUEADO<>'1'))";
  struct Caso {
    std::string parametros, comentario;
    std::string condicion, completos, valida, filtros;
  } casos[] = {
      {"SQLWHERE=DEMO0='C01'", "", "DEMO0='C01' AND " + bloqueo, "<none>", "S", "[]"},
      {"SQLWHERE=AND DEMO0='C01'", "", "DEMO0='C01' AND " + bloqueo, "<none>", "S", "[]"},
      {"SQLWHERE=and DEMO0='C01'", "", "DEMO0='C01' AND " + bloqueo, "<none>", "S", "[]"},
      {"SQLWHERE= AND DEMO0='C01' ", "", "DEMO0='C01' AND " + bloqueo, "<none>", "S", "[]"},
      {"SQLWHERE=", "", " " + bloqueo, "<none>", "S", "[]"},
      {"SQLWHERE=DEMO0='C01'\r\nVALIDAWEB=S", "", "DEMO0='C01' AND " + bloqueo + " AND GLOBAL='W'", "<none>", "S",
       "[]"},
      {"SQLWHERE=DEMO0='C01'\r\nVALIDAWEB=si", "", "DEMO0='C01' AND " + bloqueo, "<none>", "S", "[]"},
      {"SQLWHERE=DEMO0='C01'", "Solo SoloImpresos", "DEMO0='C01' AND " + bloqueo + " AND GLOBAL<>'A'", "<none>",
       "<none>", "[]"},
      {"SQLWHERE=DEMO0='C01'\r\nVALIDAWEB=S", "soloimpresos",
       "DEMO0='C01' AND " + bloqueo + " AND GLOBAL='W' AND GLOBAL<>'A'", "<none>", "<none>", "[]"},
      {"SQLWHERE=DEMO0='C01'\r\nVALIDAWEB=COMPLETOS", "", "DEMO0='C01' AND " + bloqueo, "S", "S", "[]"},
      {"SQLWHERE=DEMO0='C01'\r\nVALIDAWEB=completos", "", "DEMO0='C01' AND " + bloqueo, "<none>", "S", "[]"},
      // Filters: the label before the first "=", the condition between the
      // first and second "\"; a value without "=" has no label.
      {"SQLWHERE=DEMO0='C01'\r\nFILTRO0=Pendientes=\\PRIORIDAD>1\\\r\nFILTRO9=\\BLOQUEADO IS NULL\\\r\nFILTRO5=",
       "", "DEMO0='C01' AND " + bloqueo, "<none>", "S",
       "[<label><B>Fitros </B><select name=\"FILTRO\"><option value=\"PRIORIDAD&gt;1\">Pendientes</option>"
       "<option value=\"BLOQUEADO IS NULL\">&nbsp;</option></select></label>]"},
  };
  for (const auto& c : casos) {
    site->Sql("UPDATE WEBGRUPOS SET PARAMETROS=" + Literal(c.parametros) + ", COMENTARIO=" + Literal(c.comentario) +
              " WHERE CODIGO='C01'");
    const Answer a = site->Post("ACCION=ACCESO&USR=MED1&PWD=" + cgi::Encode(site->Password("MED1")),
                                {{"YRWEB_NOW", "2024-03-07 10:00:00"}});
    const std::string id = SesionDe(a);
    ASSERT_FALSE(id.empty()) << a.body;
    const std::string fichero = site->Read("sesion/" + id + ".AUTH");
    EXPECT_EQ(Clave(fichero, "CONDICION"), c.condicion) << c.parametros;
    EXPECT_EQ(Clave(fichero, "COMPLETOS"), c.completos) << c.parametros;
    EXPECT_EQ(Clave(fichero, "VALIDA"), c.valida) << c.parametros << " / " << c.comentario;
    const std::size_t f = a.body.find('[');
    ASSERT_NE(f, std::string::npos) << a.body;
    EXPECT_EQ(a.body.substr(f), c.filtros) << c.parametros;
  }
}

TEST_P(PerfilSesion, PageLinksReplaceOnlyTheFirstPlaceholder) {
  // Without a list the previous and next links are empty; only the first
  // "[ANT]" and the first "[SIG]" of a page are replaced.
  struct Caso { const char* plantilla; const char* pagina; } casos[] = {
      {"a[ANT]b", "ab"},
      {"a[ANT]b[ANT]c", "ab[ANT]c"},
      {"[SIG][ANT][SIG][ANT]", "[SIG][ANT]"},
      {"[ant][sig]", "[ant][sig]"},
      {"sin enlaces", "sin enlaces"},
  };
  for (const auto& c : casos) {
    site->Write("MENU.HTM", c.plantilla);
    Sesion(*site, "MED1", 0);
    const Answer a = site->Get("ACCION=MENU&SESIONID=" + Id("MED1"), kAhora);
    EXPECT_EQ(a.body, c.pagina) << c.plantilla;
  }
}

TEST_P(PerfilSesion, CentreCodeGoesInFrontOfThePatientId) {
  site->Write("MENU.HTM", "[<#_PID>]");
  struct Caso { const char* campos; const char* pid; } casos[] = {
      {"&CENTRO=C9&PID=123", "[C9123]"},
      {"&PID=123&CENTRO=C9", "[C9123]"},
      {"&CENTRO=C9", "[C9]"},
      {"&PID=123", "[123]"},
      {"", "[]"},
  };
  for (const auto& c : casos) {
    Sesion(*site, "MED1", 0);
    const Answer a = site->Get("ACCION=MENU&SESIONID=" + Id("MED1") + c.campos, kAhora);
    EXPECT_EQ(a.body, c.pid) << c.campos;
  }
}

TEST_P(PerfilSesion, ReportsByAccessCodeExpireAfterDias) {
  // An analysis whose results are all validated on 5 February 2024 at 08:00.
  std::string a = Uno(*site, "SELECT SID, FECHA, PID FROM ADATOS ORDER BY SID LIMIT 1");
  const std::string sid = a.substr(0, a.find('|'));
  a.erase(0, a.find('|') + 1);
  const std::string fecha = a.substr(0, a.find('|')), pid = a.substr(a.find('|') + 1);
  site->Sql("UPDATE AVALOR SET STATUS='V' WHERE SID=" + sid + " AND FECHA=" + fecha);
  site->Sql("UPDATE BVALOR SET FHVAL='2024-02-05 08:00:00', FHMOD='2024-02-05 07:00:00' WHERE SID=" + sid +
            " AND FECHA=" + fecha);
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(crc2(pid + "*Y" + sid + "*" + fecha)));
  std::string code = hex;
  for (char& ch : code) ch = ch == '0' ? 'G' : ch == '1' ? 'H' : ch;
  // The settings without their own DIAS and PWDHASH lines (the first line
  // of a name wins).
  std::string base;
  {
    const std::string ini = site->Read("nucleus.ini");
    std::size_t pos = 0;
    while (pos < ini.size()) {
      std::size_t nl = ini.find('\n', pos);
      nl = nl == std::string::npos ? ini.size() : nl + 1;
      const std::string linea = ini.substr(pos, nl - pos);
      if (linea.rfind("DIAS=", 0) != 0 && linea.rfind("PWDHASH=", 0) != 0) base += linea;
      pos = nl;
    }
  }
  struct Caso { int dias; const char* ahora; const char* pagina; } casos[] = {
      {30, "2024-03-07 07:00:00", "informe"},           // 30 days and 23 hours
      {30, "2024-03-07 10:00:00", "errorcaducado.htm"},  // 31 days and 2 hours
      {31, "2024-03-07 10:00:00", "informe"},
      {0, "2025-03-07 10:00:00", "informe"},             // no limit
  };
  for (const auto& c : casos) {
    site->Write("nucleus.ini", base + "PWDHASH=S\r\nDIAS=" + std::to_string(c.dias) + "\r\n");
    const Answer r = site->Get("ACCION=PACIENTE&PID=" + pid + "&PWD=" + code, {{"YRWEB_NOW", c.ahora}});
    if (std::string(c.pagina) == "informe") {
      // The report itself.
      EXPECT_EQ(r.body.rfind("%PDF-", 0), 0u) << c.dias << " " << c.ahora << r.body.substr(0, 400);
    } else {
      EXPECT_EQ(Resultado(*site, r), c.pagina) << c.dias << " " << c.ahora;
      EXPECT_NE(site->Logs().find("Procesa Informe caducado"), std::string::npos);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Bases, PerfilSesion, testing::Values(Base::SQLite, Base::PostgreSQL),
                         [](const testing::TestParamInfo<Base>& i) { return std::string(cgi::NombreBase(i.param)); });
