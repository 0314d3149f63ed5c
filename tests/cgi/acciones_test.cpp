// The action table: every action for every kind of session user, with the
// page (or refusal) that each gets.
#include <gtest/gtest.h>

#include <array>

#include "platform/text/Cp1252.h"
#include "tests/cgi/CgiHarness.h"
#include "tests/cgi/Plantillas.h"

using cgi::Answer;
using cgi::Resultado;
using cgi::Site;

namespace {

const std::map<std::string, std::string> kAhora = {{"YRWEB_NOW", "2024-03-07 10:15:02"}};
const char kAzar[] = ".0123456789abcdef0123456789abcdef";

// Every row of the action table is a case of its own with a site of its own,
// so that the rows run in parallel; each keeps every check of its row.
struct Caso {
  const char* accion;
  std::array<const char*, 6> paginas;
};
// Action, then the outcome for kinds P U A G D X in that order ("NO":
// refused); X is the automatic user (kind 4), who may see reports and the
// catalogue and administers nothing.
// Rows whose handler makes the whole answer end in the error page when the
// request names no analysis or patient; page rows show their page.
const Caso kCasos[] = {
    {"ACCESO", {"index.htm", "index.htm", "index.htm", "index.htm", "index.htm", "index.htm"}},
    {"CONSULTA", {"CONSULTA.HTM", "CONSULTA.HTM", "CONSULTA.HTM", "CONSULTA.HTM", "NO", "NO"}},
    {"lista", {"LISTA.HTM", "LISTA.HTM", "LISTA.HTM", "LISTA.HTM", "NO", "NO"}},
    {"LISTANOMBRE", {"LISTA2.HTM", "LISTA2.HTM", "LISTA2.HTM", "LISTA2.HTM", "NO", "NO"}},
    {"INFORME", {"error.htm", "error.htm", "error.htm", "error.htm", "error.htm", "error.htm"}},
    {"ESTADO", {"NO", "ESTADO.HTM", "ESTADO.HTM", "ESTADO.HTM", "NO", "NO"}},
    // Without a day there is nothing to print: the notice page, for every
    // session with the report right.
    {"INFORMEC", {"*", "*", "*", "*", "*", "*"}},
    {"PETICIONL", {"NO", "PETICIONL.HTM", "PETICIONL.HTM", "PETICIONL.HTM", "NO", "NO"}},
    {"PETICIONC", {"NO", "PETICIONC.HTM", "PETICIONC.HTM", "PETICIONC.HTM", "NO", "NO"}},
    {"PETICIONLT", {"NO", "PETICIONLT.HTM", "PETICIONLT.HTM", "PETICIONLT.HTM", "NO", "NO"}},
    // The patient lookup finds no patient without an id (the request form
    // template); the request form is the handler's own answer.
    {"HISTORIA", {"NO", "PETICION.HTM", "PETICION.HTM", "PETICION.HTM", "NO", "NO"}},
    {"PETICION", {"NO", "*", "*", "*", "NO", "NO"}},
    {"PETICIONV", {"NO", "PETICIONL.HTM", "PETICIONL.HTM", "PETICIONL.HTM", "NO", "NO"}},
    {"CATALOGOL", {"NO", "CATALOGOL.HTM", "CATALOGOL.HTM", "CATALOGOL.HTM", "NO", "CATALOGOL.HTM"}},
    {"CATALOGO", {"NO", "CATALOGO.HTM", "CATALOGO.HTM", "CATALOGO.HTM", "NO", "CATALOGO.HTM"}},
    {"MENU", {"MENU.HTM", "MENU.HTM", "MENU.HTM", "MENU.HTM", "MENU.HTM", "MENU.HTM"}},
    {"MONITOR", {"NO", "MONITOR.HTM", "MONITOR.HTM", "MONITOR.HTM", "NO", "NO"}},
    {"USR", {"NO", "USR.HTM", "USR.HTM", "USR.HTM", "USR.HTM", "NO"}},
    {"GRUPO", {"NO", "GRUPO.HTM", "GRUPO.HTM", "GRUPO.HTM", "GRUPO.HTM", "NO"}},
    {"USRLIS", {"NO", "MENU.HTM", "USRLIS.HTM", "USRLIS.HTM", "USRLIS.HTM", "NO"}},
    {"GRUPOLIS", {"NO", "GRUPOLIS.HTM", "GRUPOLIS.HTM", "GRUPOLIS.HTM", "GRUPOLIS.HTM", "NO"}},
    {"MENUESP", {"MENU.HTM", "MENU.HTM", "MENU.HTM", "MENU.HTM", "MENU.HTM", "MENU.HTM"}},
    {"HOJACITAV", {"NO", "HOJACITA2.HTM", "HOJACITA2.HTM", "HOJACITA2.HTM", "NO", "NO"}},
    // No group named: the administrator gets the page frame; a group may
    // not act on another code.
    {"GRUPOINI", {"NO", "*", "*", "error.htm", "*", "NO"}},
    {"MASPRUEBAS", {"NO", "CATALOGOL2.HTM", "CATALOGOL2.HTM", "CATALOGOL2.HTM", "NO", "CATALOGOL2.HTM"}},
    {"AYUDAPRUEBAS", {"NO", "CATALOGO2.HTM", "CATALOGO2.HTM", "CATALOGO2.HTM", "NO", "CATALOGO2.HTM"}},
    {"MASMICRO", {"NO", "CATALOGOM.HTM", "CATALOGOM.HTM", "CATALOGOM.HTM", "NO", "CATALOGOM.HTM"}},
    // The first centre publishes a folder: its group and users see it.
    {"DIR", {"NO", "DIR.HTM", "DIR.HTM", "DIR.HTM", "NO", "NO"}},
    {"PDF", {"error.htm", "error.htm", "error.htm", "error.htm", "error.htm", "error.htm"}},
    {"EVOLUCION", {"error.htm", "error.htm", "error.htm", "error.htm", "error.htm", "error.htm"}},
    {"PETICIONN", {"NO", "*", "*", "*", "NO", "NO"}},
    {"BORRABUZON", {"NO", "PETICIONL.HTM", "PETICIONL.HTM", "PETICIONL.HTM", "NO", "NO"}},
    {"NOEXISTE", {"zenta.htm", "zenta.htm", "zenta.htm", "zenta.htm", "zenta.htm", "zenta.htm"}},
};

// The test lists name a case by its action.
void PrintTo(const Caso& c, std::ostream* os) { *os << c.accion; }

class EveryActionForEveryKindOfUser : public testing::TestWithParam<Caso> {};

std::string NombreCaso(const testing::TestParamInfo<Caso>& info) { return info.param.accion; }

}  // namespace

TEST_P(EveryActionForEveryKindOfUser, Action) {
  const Caso& c = GetParam();
  Site site;
  const std::string paciente = [&] {
    std::string r = site.Sql("SELECT PID FROM PACIENTE ORDER BY PID LIMIT 1");
    return r.substr(0, r.find('\n'));
  }();
  // Sessions of a patient, a web user, the administrator, a group, a
  // directory user (no web user row, no LDAP group in the demo) and the
  // automatic user.
  struct Tipo { char clave; std::string usr; int tusr; };
  const Tipo tipos[] = {{'P', paciente, -1}, {'U', "MED1", 0}, {'A', "ADMIN", 1},
                        {'G', "C01", 2},     {'D', "ANA", 3},  {'X', "AUTO", 4}};
  for (const auto& t : tipos)
    site.Write("sesion/20240307101000_" + t.usr + kAzar + ".AUTH",
               "USR=" + t.usr + "\r\nIP=127.0.0.1\r\nFECHA=20240307\r\nHORA=101000\r\nTUSR=" +
                   std::to_string(t.tusr) + "\r\n");
  // Without a session every action is refused with the start page.
  const Answer sin = site.Get(std::string("ACCION=") + c.accion, kAhora);
  EXPECT_EQ(Resultado(site, sin), "index.htm") << c.accion << " without a session";
  for (std::size_t k = 0; k < std::size(tipos); ++k) {
    const Answer a = site.Get(std::string("ACCION=") + c.accion + "&SESIONID=20240307101000_" +
                                  tipos[k].usr + kAzar,
                              kAhora);
    EXPECT_EQ(Resultado(site, a), c.paginas[k]) << c.accion << " for " << tipos[k].clave;
  }
}

INSTANTIATE_TEST_SUITE_P(Acciones, EveryActionForEveryKindOfUser, testing::ValuesIn(kCasos), NombreCaso);

TEST(Acciones, PatientIdNormalisationForTheUsersNamedInSwsIni) {
  Site site;
  site.Write("sws.ini", "med1=si\r\n");
  site.Write(std::string("sesion/20240307101000_MED1") + kAzar + ".AUTH",
             "USR=MED1\r\nIP=127.0.0.1\r\nFECHA=20240307\r\nHORA=101000\r\nTUSR=0\r\n");
  struct Caso { const char* pid; const char* despues; } casos[] = {
      {"000123x", "123"}, {"12A3B", "12A3B"}, {"Q", ""}, {"0000Z", "0"}, {"00450", "00450"},
  };
  for (const auto& c : casos) {
    site.Get(std::string("ACCION=MENU&PID=") + c.pid + "&SESIONID=20240307101000_MED1" + kAzar, kAhora);
    const std::string log = site.Logs();
    EXPECT_NE(log.rfind(std::string("despues:") + c.despues + "\r\n"), std::string::npos) << c.pid;
  }
  // Without sws.ini a request with a patient id cannot be served: the error
  // page says so, the log names the missing file.
  site.Remove("sws.ini");
  const Answer a = site.Get(std::string("ACCION=MENU&PID=1&SESIONID=20240307101000_MED1") + kAzar, kAhora);
  EXPECT_NE(a.body.find("No se pudo atender la petici&oacute;n"), std::string::npos) << a.body;
  EXPECT_EQ(a.body.find("sws.ini"), std::string::npos) << a.body;
  EXPECT_NE(site.Logs().find(site.Path("sws.ini")), std::string::npos);
}

TEST(Acciones, ReportRowsAnswerTheirOwnRefusal) {
  // A group whose PETICIONES is "I" sees no reports: the report and the
  // stored document answer "Acceso denegado a los informes" on the page
  // without details; other rows keep the general refusal.
  Site site;
  site.Sql("UPDATE WEBGRUPOS SET PARAMETROS=REPLACE(PARAMETROS, 'PETICIONES=S', 'PETICIONES=I') WHERE CODIGO='C01'");
  site.Write(std::string("sesion/20240307101000_MED1") + kAzar + ".AUTH",
             "USR=MED1\r\nIP=127.0.0.1\r\nFECHA=20240307\r\nHORA=101000\r\nTUSR=0\r\nVERINFORMES=I\r\n");
  site.Write(std::string("sesion/20240307101000_C01") + kAzar + ".AUTH",
             "USR=C01\r\nIP=127.0.0.1\r\nFECHA=20240307\r\nHORA=101000\r\nTUSR=2\r\nVERINFORMES=I\r\n");
  struct Caso { const char* usr; const char* accion; const char* pagina; bool propia; } casos[] = {
      {"MED1", "INFORME", "error1.htm", true}, {"MED1", "PDF", "error1.htm", true},
      {"C01", "INFORME", "error1.htm", true},  {"C01", "PDF", "error1.htm", true},
      {"MED1", "EVOLUCION", "NO", false},      {"MED1", "PETICIONL", "NO", false},
      {"MED1", "CONSULTA", "CONSULTA.HTM", false},
  };
  for (const auto& c : casos) {
    const std::size_t antes = site.Logs().size();
    const Answer a = site.Get(std::string("ACCION=") + c.accion + "&XSID=1&XFECHA=20240307&SESIONID=20240307101000_" +
                                  c.usr + kAzar,
                              kAhora);
    EXPECT_EQ(Resultado(site, a), c.pagina) << c.usr << " " << c.accion;
    EXPECT_EQ(a.body.find("Acceso denegado a los informes") != std::string::npos, c.propia) << c.usr << " " << c.accion;
    // Every refusal here is the action table's own, before the row's
    // handler (which checks the report right again) runs.
    const bool rechazada = std::string(c.pagina) != "CONSULTA.HTM";
    EXPECT_EQ(site.Logs().substr(antes).find(std::string("Accion no permitida ") + c.accion + " para " + c.usr + "\r\n") !=
                  std::string::npos,
              rechazada)
        << c.usr << " " << c.accion;
  }
}

// An action that is not in the table answers its page with the session
// user's profile as the database holds it now, as every page of a session
// does: a site's page that shows the group's description shows it, and a
// change of it at once (the session file holds no such thing).
TEST(Acciones, AnUnknownActionAnswersItsPageWithTheProfileAsItStands) {
  Site site;
  site.Write("zenta.htm", "[<#USR>|<#DESCGRP>]");
  site.Write(std::string("sesion/20240307101000_MED1") + kAzar + ".AUTH",
             "USR=MED1\r\nIP=127.0.0.1\r\nFECHA=20240307\r\nHORA=101000\r\nTUSR=0\r\n");
  const std::string pide = std::string("ACCION=NOEXISTE&SESIONID=20240307101000_MED1") + kAzar;
  std::string grupo = site.Sql("SELECT W.DESCRIPCION FROM WEBGRUPOS W, WEBUSR U WHERE U.CODIGO='MED1' AND W.CODIGO=U.GRUPO");
  grupo = grupo.substr(0, grupo.find('\n'));
  ASSERT_FALSE(grupo.empty());
  EXPECT_EQ(site.Get(pide, kAhora).body, "[MED1|" + grupo + "]");
  site.Sql("UPDATE WEBGRUPOS SET DESCRIPCION='Centro cambiado' WHERE CODIGO=(SELECT GRUPO FROM WEBUSR WHERE CODIGO='MED1')");
  EXPECT_EQ(site.Get(pide, kAhora).body, "[MED1|Centro cambiado]");
  // Without a valid session: the start page with the refusal.
  const Answer sin = site.Get("ACCION=NOEXISTE&SESIONID=20240307101000_NADIE" + std::string(kAzar), kAhora);
  EXPECT_EQ(Resultado(site, sin), "index.htm");
  EXPECT_NE(sin.body.find("n no registrada"), std::string::npos) << sin.body;
}

TEST(Acciones, MainPageDefaultsToTheProgramsOwnName) {
  // Without PRINCIPAL in the program's ini file the main page is the
  // program itself, whatever its name.
  Site site;
  site.Write("index.htm", "[<#LOGINPAG>]");
  EXPECT_EQ(site.Get("", kAhora).body, "[yrweb]");
  site.Write("yrweb.ini", "[ACCESO]\r\nTIEMPO=15\r\nPRINCIPAL=otra.cgi\r\n");
  EXPECT_EQ(site.Get("", kAhora).body, "[otra.cgi]");
  site.Write("yrweb.ini", "[ACCESO]\r\nTIEMPO=15\r\n");
  EXPECT_EQ(site.Get("", kAhora).body, "[yrweb]");
}
