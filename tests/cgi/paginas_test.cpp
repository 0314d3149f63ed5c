// What the pages tell a user: never the text of a success that did not happen
// nor a template's own placeholders; error pages carry the page header, lead back to the session's
// menu, and show no path of the server nor a library's message.
#include <gtest/gtest.h>

#include "platform/text/Cp1252.h"
#include "tests/cgi/CgiHarness.h"
#include "web/DMVeredadu.h"

using cgi::Answer;
using cgi::Site;

namespace {

const std::map<std::string, std::string> kAhora = {{"YRWEB_NOW", "2024-03-07 10:15:02"}};
const char kAzar[] = ".0123456789abcdef0123456789abcdef";

// A session of the code (kind tusr) written a few minutes before kAhora.
std::string Sesion(const Site& site, const std::string& usr, int tusr) {
  const std::string id = "20240307101000_" + usr + kAzar;
  site.Write("sesion/" + id + ".AUTH", "USR=" + usr + "\r\nIP=127.0.0.1\r\nFECHA=20240307\r\nHORA=101000\r\nTUSR=" +
                                           std::to_string(tusr) + "\r\n");
  return id;
}

bool Tiene(const Answer& a, const std::string& text) { return a.body.find(text) != std::string::npos; }

// What no page may show: unfilled tags or placeholders, the server's folders,
// the platform's English messages.
void SinRestos(const Site& site, const Answer& a, const std::string& que) {
  EXPECT_FALSE(Tiene(a, "<#")) << que;
  EXPECT_FALSE(Tiene(a, "[_")) << que;
  std::string dir = site.Dir();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  EXPECT_FALSE(Tiene(a, dir)) << que << a.body;
  for (const char* ingles : {"Cannot", "No such file", "no such table", "error:"})
    EXPECT_FALSE(Tiene(a, ingles)) << que << ": " << ingles;
}

}  // namespace

TEST(Paginas, RequestCatalogueAndDispatchRoadsShowNoLeftovers) {
  Site site;
  const std::string med = Sesion(site, "MED1", 0);
  // The request, catalogue and dispatch roads: no leftovers, no success text.
  for (const char* q : {"ACCION=ESTADO", "ACCION=PETICIONV&PID=100001", "ACCION=PETICION&XCITA=", "ACCION=PETICION&XCITA=L1&XFCITA=20240301",
                        "ACCION=PETICIONN&FECHA=20240301", "ACCION=HISTORIA&PID=100001",
                        "ACCION=CATALOGOL&BUSCADOR=GLUCOSA", "ACCION=CATALOGOL&BUSCADOR=", "ACCION=PETICIONL&DIAS=7",
                        "ACCION=PETICIONLT&FECHA=20240101&HASTA=20240307"}) {
    const Answer a = site.Get(std::string(q) + "&SESIONID=" + med, kAhora);
    EXPECT_FALSE(Tiene(a, "La solicitud se ha grabado")) << q;
    SinRestos(site, a, q);
  }
  const Answer menu = site.Get("ACCION=MENU&SESIONID=" + med, kAhora);
  SinRestos(site, menu, "MENU");
}

TEST(Paginas, ErrorPagesCarryTheHeaderAndLeadBackToTheSessionsMenu) {
  Site site;
  const std::string med = Sesion(site, "MED1", 0);
  const Answer a = site.Get("ACCION=INFORME&XSID=1&XFECHA=20240301&SESIONID=" + med, kAhora);
  EXPECT_TRUE(Tiene(a, "No se pudo atender la petici&oacute;n")) << a.body;
  EXPECT_TRUE(Tiene(a, "Acceso denegado al an")) << a.body;
  EXPECT_TRUE(Tiene(a, "class=\"cabecera\"")) << a.body;
  EXPECT_TRUE(Tiene(a, "<span class=\"codigo\">MED1</span>")) << a.body;
  EXPECT_TRUE(Tiene(a, "name=\"SESIONID\" value=\"" + med + "\"")) << a.body;
  EXPECT_TRUE(Tiene(a, "onclick=\"return inicio()\">Volver al inicio")) << a.body;
  SinRestos(site, a, "INFORME");
  // Without a session the same page leads to the start page: no session id.
  const Answer b = site.Get("ACCION=UNO&USR=100001&PWD=no-es-un-numero", kAhora);
  EXPECT_TRUE(Tiene(b, "No se pudo atender la petici&oacute;n")) << b.body;
  EXPECT_TRUE(Tiene(b, "data-sesion=\"\"")) << b.body;
  EXPECT_TRUE(Tiene(b, "name=\"SESIONID\" value=\"\"")) << b.body;
  SinRestos(site, b, "UNO");
}

TEST(Paginas, SystemMessagesGoToTheLogOnly) {
  Site site;
  const std::string med = Sesion(site, "MED1", 0);
  // A generated file that is not there.
  const std::string x = "L0123456789abcdef0123456789abcdef-" + TDMVEREDADU::MarcaDeSesion(med) + ".csv";
  const Answer ft = site.Get("ACCION=ft&FILE=" + x + "&SESIONID=" + med, kAhora);
  EXPECT_EQ(ft.Header("content-type"), "text/html");
  EXPECT_TRUE(Tiene(ft, "El fichero pedido no existe o ya no está disponible."_w)) << ft.body;
  EXPECT_TRUE(Tiene(ft, "class=\"cabecera\"")) << ft.body;
  SinRestos(site, ft, "ft");
  EXPECT_NE(site.Logs().find(site.Path("pdf/" + x)), std::string::npos);
  // A database error: the driver's text stays in the log.
  site.Sql("DROP TABLE CATALOGO");
  Sesion(site, "MED1", 0);
  const Answer db = site.Get("ACCION=CATALOGO&CODIGO=GLU&SESIONID=" + med, kAhora);
  EXPECT_TRUE(Tiene(db, "No se ha podido completar la operación"_w)) << db.body;
  SinRestos(site, db, "database error");
  EXPECT_NE(site.Logs().find("no such table"), std::string::npos);
}

TEST(Paginas, StartPageLogsAPatientIn) {
  Site site;
  const Answer inicio = site.Get("");
  EXPECT_TRUE(Tiene(inicio, "name=\"ACCION\" value=\"PACIENTE\"")) << inicio.body;
  EXPECT_TRUE(Tiene(inicio, "name=\"PID\"")) << inicio.body;
  // The showcase patient with the password the demo prints.
  const std::string pwd = [&] {
    std::string r = site.Sql("SELECT PWD FROM PACIENTE WHERE PID='900003' AND PWD IS NOT NULL AND PWD<>''");
    return r.substr(0, r.find('\n'));
  }();
  ASSERT_FALSE(pwd.empty());
  const Answer a = site.Post("ACCION=PACIENTE&PID=900003&PWD=" + cgi::Encode(pwd), kAhora);
  EXPECT_TRUE(Tiene(a, "data-pagina=\"lista\"")) << a.body;
  EXPECT_TRUE(Tiene(a, "<TR class=impar")) << a.body;  // its analyses
  // The page carries the patient's new session.
  const std::size_t at = a.body.find("data-sesion=\"");
  ASSERT_NE(at, std::string::npos);
  const std::string id = a.body.substr(at + 13, a.body.find('"', at + 13) - at - 13);
  EXPECT_EQ(id.rfind("20240307101502_900003.", 0), 0u) << id;
  EXPECT_NE(site.Read("sesion/" + id + ".AUTH").find("USR=900003"), std::string::npos);
  SinRestos(site, a, "patient login");
  // The header greets the patient by name.
  const std::string nombre = site.Sql("SELECT NOMBRE FROM PACIENTE WHERE PID='900003' AND BAJA='3000-01-01 00:00:00'");
  ASSERT_GT(nombre.size(), 1u);
  EXPECT_TRUE(Tiene(a, "<span class=\"nombre\">" + nombre.substr(0, nombre.find_first_of("\r\n")))) << a.body;
  // A wrong password says so in a patient's words, the same for a patient that is not there.
  const Answer mal = site.Post("ACCION=PACIENTE&PID=900003&PWD=otra", kAhora);
  EXPECT_TRUE(Tiene(mal, "o la contrase&ntilde;a no son correctos")) << mal.body;
  EXPECT_FALSE(Tiene(mal, "Sin permiso")) << mal.body;
  EXPECT_FALSE(Tiene(mal, "data-pagina=\"lista\""));
  const Answer nadie = site.Post("ACCION=PACIENTE&PID=999999999&PWD=otra", kAhora);
  EXPECT_EQ(nadie.body, mal.body);
}
