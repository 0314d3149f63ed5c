// Test requests through the CGI program: the request form (new and stored,
// only the group's own), the patient lookup against a patient host written
// here on loopback, the request sheet, its save into BUZON and the request
// mailbox lists.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/text/Cp1252.h"
#include "tests/cgi/CgiHarness.h"
#include "tests/cgi/Lectura.h"

using cgi::Answer;
using cgi::Base;
using cgi::Site;
using cgi::Hoy;

namespace {

const char kLive[] = "'3000-01-01 00:00:00'";

// A patient host on loopback: accepts one connection, keeps the line it was
// sent, answers with `respuesta` and closes; with `mudo` it never answers.
class THost {
 public:
  THost(std::string respuesta, bool mudo = false) : respuesta_(std::move(respuesta)), mudo_(mudo) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    puerto_ = ntohs(a.sin_port);
    ::listen(fd_, 4);
    hilo_ = std::thread([this] { Atiende(); });
  }
  ~THost() {
    fin_ = true;
    hilo_.join();
    ::close(fd_);
  }
  int Puerto() const { return puerto_; }
  std::string Recibido() const { return recibido_; }

 private:
  void Atiende() {
    pollfd p{fd_, POLLIN, 0};
    while (!fin_ && ::poll(&p, 1, 100) == 0) {
    }
    if (fin_) return;
    const int c = ::accept(fd_, nullptr, nullptr);
    char buf[512];
    std::string linea;
    while (linea.find('\n') == std::string::npos) {
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      linea.append(buf, static_cast<std::size_t>(n));
    }
    recibido_ = linea;
    if (mudo_) {
      pollfd q{c, POLLIN, 0};
      while (!fin_ && ::poll(&q, 1, 100) == 0) {
      }
    } else {
      ::send(c, respuesta_.data(), respuesta_.size(), MSG_NOSIGNAL);
    }
    ::close(c);
  }
  std::string respuesta_;
  bool mudo_;
  int fd_ = -1, puerto_ = 0;
  std::atomic<bool> fin_{false};
  std::string recibido_;
  std::thread hilo_;
};

std::string StringReplaceAll(std::string s, const std::string& a, const std::string& b) {
  for (std::size_t p = s.find(a); p != std::string::npos; p = s.find(a, p + b.size())) s.replace(p, a.size(), b);
  return s;
}

class Peticiones : public testing::TestWithParam<Base> {
 protected:
  void SetUp() override {
    if (!cgi::BaseDisponible(GetParam())) GTEST_SKIP() << "no PostgreSQL test cluster";
    site = std::make_unique<Site>(GetParam());
    ahora = {{"YRWEB_NOW", Hoy("%Y-%m-%d %H:%M:%S")}};
    for (const auto& [usr, tusr] :
         std::vector<std::pair<std::string, int>>{{"ADMIN", 1}, {"C01", 2}, {"C02", 2}, {"C03", 2}})
      Sesion(usr, tusr, "");
    Sql("UPDATE WEBGRUPOS SET PARAMETROS='SQLWHERE=DEMO0=''C01''\nCONDICION=DEMO0=\"C01\"\nPETICIONES=S\n"
        "CATALOGO=S\nMODELO1=ZHOJA\nMODELO2=ZHOJA\nDEMO0=C01\nPRUEBAS=ZQA,ZQB' WHERE CODIGO='C01'");
    const std::string prueba = "INSERT INTO PRUEBAS (CODIGO,DESCRIPCION,CLASE,MUESTRA,SELECCIONABLE,SECCION1,SECCION2,"
                               "SECCION3,ITEMS,ALTA,BAJA) VALUES ";
    Sql(prueba + "('ZQA','Zeta A','1','S','S','-','-','-','','2020-01-01 00:00:00'," + kLive + ")");
    Sql(prueba + "('ZQB','Zeta <B>','1','S','S','-','-','-','','2020-01-01 00:00:00'," + kLive + ")");
    Sql(prueba + "('ZQM','Muestra zeta','@','S','S','-','-','-','','2020-01-01 00:00:00'," + kLive + ")");
    Sql(prueba + "('ZQP','Perfil zeta','#','S','S','-','-','-','ZQA\nZQB@ZQM','2020-01-01 00:00:00'," + kLive + ")");
    Sql("INSERT INTO PACIENTE (PID,APE1,NOMBRE,SEXO,PWD,EXTRA1,BAJA) VALUES ('ZP1','ZETA','ANA','M','SECRETO1','*'," +
        std::string(kLive) + ")");
  }
  void Sesion(const std::string& usr, int tusr, const std::string& accionid) {
    site->Sesion(usr, tusr, "VALIDA=S\r\nMODELO1=ZHOJA\r\nACCIONID=" + accionid + "\r\n");
  }
  static std::string Id(const std::string& usr) { return cgi::SesionId(usr); }
  Answer Pide(const std::string& accion, const std::string& campos, const std::string& usr = "C01") {
    return site->Post("ACCION=" + accion + "&SESIONID=" + Id(usr) + (campos.empty() ? "" : "&" + campos), ahora);
  }
  std::string Sql(const std::string& sql) {
    std::string r = site->Sql(sql);
    while (!r.empty() && (r.back() == '\n' || r.back() == '\r')) r.pop_back();
    return r;
  }
  std::string Plantilla() {
    const std::string log = site->Logs();
    const std::size_t p = log.rfind("Plantilla:");
    return p == std::string::npos ? "?" : log.substr(p + 10, log.find('\r', p) - p - 10);
  }
  void Host(int puerto) {
    Sql("DELETE FROM CONSTS WHERE BLOQUE='SISTEMA' AND ITEMS='HOST'");
    Sql("INSERT INTO CONSTS (BLOQUE,ITEMS,LIBRE) VALUES ('SISTEMA','HOST','HOSTADDR=127.0.0.1\nHOSTPORT=" +
        std::to_string(puerto) + "')");
  }
  void Hoja(const std::vector<std::string>& lineas, int desplaza = 0) {
    std::string d;
    for (const auto& l : lineas) d += l + "\n";
    Sql("DELETE FROM SCANDEF WHERE CODIGO='ZHOJA'");
    Sql("INSERT INTO SCANDEF (CODIGO,DESCRIPCION,DEFINICION) VALUES ('ZHOJA','Hoja zeta','" + d + "')");
    std::string t = site->Read("HOJACITA2.HTM");
    const std::size_t at = t.find("DESPLAZA=");
    t.replace(at, t.find('>', at) - at, "DESPLAZA=" + std::to_string(desplaza));
    site->Write("HOJACITA2.HTM", t);
  }
  static bool Tiene(const Answer& a, const std::string& s) { return a.body.find(s) != std::string::npos; }
  std::unique_ptr<Site> site;
  std::map<std::string, std::string> ahora;
};

TEST_P(Peticiones, NewRequestFormTakesTheGroupDefaults) {
  const Answer a = Pide("PETICION", "XCITA=&XFCITA=20240105");
  ASSERT_EQ(a.status, 200) << a.body;
  EXPECT_EQ(Plantilla(), "*");
  // PRUEBAS "ZQA,ZQB": slots L0 and L1 with unchecked boxes named L1 and L2, each in a label with its test.
  EXPECT_TRUE(Tiene(a, "<b id=\"L0\"><label><input type=\"checkbox\" name=\"L1\" id=\"COD-ZQA\" value=\"ZQA\">Zeta A</label></b>"))
      << a.body;
  EXPECT_TRUE(Tiene(a, "<b id=\"L1\"><label><input type=\"checkbox\" name=\"L2\" id=\"COD-ZQB\" value=\"ZQB\">Zeta &lt;B&gt;"
                       "</label></b>"));
  EXPECT_TRUE(Tiene(a, "<b id=\"L2\">&nbsp;</b>"));
  // The date given; the group's default centre, read-only; the template's own readonly removed.
  EXPECT_TRUE(Tiene(a, "name=\"FECHA\" maxlength=\"10\" value=\"05-01-2024\"")) << a.body;
  EXPECT_TRUE(Tiene(a, "name=\"DEMO0\" readonly value=\"Centro de Salud Norte\""));
  EXPECT_TRUE(Tiene(a, "name=\"PID\" maxlength=\"20\" value=\"\" >")) << a.body;
  EXPECT_FALSE(Tiene(a, "[_"));
}

TEST_P(Peticiones, NewRequestForAPatientOpensWithThePatient) {
  // The patient page's "Nueva solicitud para este paciente" posts his PID.
  const Answer a = Pide("PETICION", "XCITA=&PID=ZP1");
  ASSERT_EQ(a.status, 200) << a.body;
  EXPECT_TRUE(Tiene(a, "name=\"PID\" maxlength=\"20\" value=\"ZP1\" >")) << a.body;
  EXPECT_TRUE(Tiene(a, "name=\"APE1\" maxlength=\"40\" value=\"ZETA\">"));
  EXPECT_TRUE(Tiene(a, "name=\"NOMBRE\" maxlength=\"40\" value=\"ANA\">"));
  EXPECT_TRUE(Tiene(a, "<option selected>Mujer</option>"));
  // Neither his password nor an unknown patient's data come in; an unknown id stays as typed.
  EXPECT_FALSE(Tiene(a, "SECRETO1"));
  const Answer b = Pide("PETICION", "XCITA=&PID=NOHAY");
  EXPECT_TRUE(Tiene(b, "name=\"PID\" maxlength=\"20\" value=\"NOHAY\" >")) << b.body;
  EXPECT_TRUE(Tiene(b, "name=\"APE1\" maxlength=\"40\" value=\"\">"));
}

TEST_P(Peticiones, AGroupLoggedInWithItsCodeDrawsItsModel) {
  // The group's own login: a session without models of its own.
  site->Sesion("C01", 2, "VALIDA=S\r\n");
  Hoja({"T|APE1|10|300|120|160|0|Primer apellido|12|16|"});
  const Answer a = Pide("HOJACITAV", "");
  ASSERT_EQ(a.status, 200) << a.body;
  EXPECT_TRUE(Tiene(a, "<option value=\"ZHOJA\" selected>Hoja zeta</option>")) << a.body;
  EXPECT_TRUE(Tiene(a, "name=\"APE1\"")) << a.body;
}

TEST_P(Peticiones, StoredRequestOnlyForItsOwnGroup) {
  const std::string buzon = "INSERT INTO BUZON (LOCALIZADOR,ESTADO,FECHA,QUIEN,PID,APE1,SEXO,FNAC,DEMOS,EXTRAS,PRUEBAS) VALUES ";
  Sql(buzon + "('ZL1',1,20240105,'C01','ZP1','O''BRIEN \"<b>','M',19800102,'IDIOMA=INGLES','2=Extra dos','+ZQA\\X\\')");
  Sql(buzon + "('ZL2',1,20240105,'C02','ZP9','AJENO','H',0,'IDIOMA=FRANCES','','+ZQB\\')");
  const Answer a = Pide("PETICION", "XCITA=ZL1");
  EXPECT_TRUE(Tiene(a, "value=\"O'BRIEN &quot;&lt;b&gt;\"")) << a.body;
  EXPECT_TRUE(Tiene(a, "<option selected>Mujer</option>"));
  EXPECT_TRUE(Tiene(a, "<option value=\"INGLES\" selected>Ingl&eacute;s</option>"));
  EXPECT_TRUE(Tiene(a, "value=\"02-01-1980\""));
  EXPECT_TRUE(Tiene(a, "<b id=\"L0\"><label><input type=\"checkbox\" name=\"L1\" id=\"COD-ZQA\" value=\"ZQA\" checked>Zeta A"
                       "</label></b>"));
  EXPECT_TRUE(Tiene(a, "name=\"PID\" maxlength=\"20\" value=\"ZP1\" readonly>"));
  // Another group's request and an unknown locator load nothing; the administrator reads any.
  for (const char* loc : {"ZL2", "NOHAY", "%27%20OR%20%271%27%3D%271"}) {
    const Answer b = Pide("PETICION", std::string("XCITA=") + loc);
    EXPECT_FALSE(Tiene(b, "AJENO")) << loc;
    EXPECT_FALSE(Tiene(b, "<option value=\"FRANCES\" selected>")) << loc;
    EXPECT_TRUE(Tiene(b, "Solicitud no encontrada")) << loc;
  }
  EXPECT_TRUE(Tiene(Pide("PETICION", "XCITA=ZL2", "ADMIN"), "value=\"AJENO\""));
}

TEST_P(Peticiones, PatientLookupAgainstTheHost) {
  site->Write("HISTORIA.HTM", "[<#_APE1>][<#_NOMBRE>][<#_PWD>][<#_EXTRA1>][<#SESIONID>][<#_ACCION>]");
  {
    // Found: the answer fills the request, but not the session's own fields.
    THost h("PID=zp1\r\nAPE1=DESDE EL HOST\r\nSESIONID=robada\r\nACCION=MENU\r\n");
    Host(h.Puerto());
    const Answer a = Pide("HISTORIA", "PID=ZP1%0D%0AX%3D1");
    EXPECT_EQ(h.Recibido(), "PID=ZP1X=1\r\n");
    EXPECT_EQ(Plantilla(), "PETICION.HTM");  // the id sent was not the one answered
  }
  {
    THost h("PID=zp1\r\nAPE1=DESDE EL HOST\r\nSESIONID=robada\r\nACCION=MENU\r\n");
    Host(h.Puerto());
    const Answer a = Pide("HISTORIA", "PID=ZP1");
    EXPECT_EQ(h.Recibido(), "PID=ZP1\r\n");
    EXPECT_EQ(Plantilla(), "HISTORIA.HTM");
    EXPECT_EQ(a.body, "[DESDE EL HOST][][][][" + Id("C01") + "][HISTORIA]");
  }
  {
    // A different id (a leading zero added): not found, and PACIENTE is not read.
    THost h("PID=0ZP1\r\nAPE1=OTRO\r\n");
    Host(h.Puerto());
    const Answer a = Pide("HISTORIA", "PID=ZP1");
    EXPECT_EQ(Plantilla(), "PETICION.HTM");
    EXPECT_FALSE(Tiene(a, "ZETA"));
    EXPECT_FALSE(Tiene(a, "OTRO"));
  }
  int cerrado;
  {
    THost h("");
    cerrado = h.Puerto();
  }
  // Host down, answers empty, binary or without "=": the lookup falls back to PACIENTE,
  // whose password is never copied and whose "*" values are empty.
  Host(cerrado);
  Answer a = Pide("HISTORIA", "PID=ZP1");
  EXPECT_EQ(a.body, "[ZETA][ANA][][][" + Id("C01") + "][HISTORIA]");
  EXPECT_NE(site->Logs().find("Host de pacientes: "), std::string::npos);
  for (const std::string& r : {std::string(), std::string("\x01\xff\0\x02", 4), std::string("sin igual\r\n")}) {
    THost h(r);
    Host(h.Puerto());
    EXPECT_EQ(Pide("HISTORIA", "PID=ZP1").body.find("[ZETA]"), std::string::npos);
    EXPECT_EQ(Plantilla(), "PETICION.HTM");
  }
  {
    // A host that never answers: the request ends within the read time-out and falls back.
    THost h("", true);
    Host(h.Puerto());
    const auto t0 = std::chrono::steady_clock::now();
    a = Pide("HISTORIA", "PID=ZP1");
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(s, 9);
    EXPECT_EQ(a.body, "[ZETA][ANA][][][" + Id("C01") + "][HISTORIA]");
  }
  // An endless answer is cut at the size limit: fallback as well.
  {
    THost h(std::string(200000, 'A'));
    Host(h.Puerto());
    EXPECT_EQ(Pide("HISTORIA", "PID=ZP1").body, "[ZETA][ANA][][][" + Id("C01") + "][HISTORIA]");
  }
}

TEST_P(Peticiones, SheetGeometryAndElements) {
  const std::string c22 = "|||||||||";  // fields 10..18 empty
  Hoja({
      "C|ZCELDA|10|60|100|140|||linea <1>" + c22 + "|1|||$0000FF",
      "C|ZIN|10|60|100|140|||" + c22 + "||||",
      "C|ZIN|10|60|100|140|||x" + c22 + "|||2|",
      "C|ZAREA|10|60|100|160|||x" + c22 + "|||2|",
      "M|ZQA|0|50|0|10||Zeta A|12",
      "M|s|0|50|0|10||Urgente||0|4",
      "T|DEMO3|0|50|0|10|2|Prioridad|14|4|*",
      "T|DEMO3|0|50|0|10|1|Prioridad|14|4|S,N",
      "T|FNAC|0|50|0|10|9|Nac.|x|4|",
      "G||0|10|0|10",
      "X|nada",
      "B|ZHOJA|5|5|5|5",
      "C|ADICIONAL2|0|10|0|10|||" + c22 + "|2||2|",
      "C|ADICIONAL1|0|10|0|10|||A" + c22 + "|||",
      "T|ROTA|abc|-5|99999999999999|1e3|0|",
      "M|ZMAL|1|2|3|4||m||1|99",
  });
  const Answer a = Pide("HOJACITAV", "PRUEBAS=%2BZQA%5C%2BZQB%5C&DEMO3=S|Urgente&FNAC=19800102&ZAREA=texto%3C%2Ftextarea%3E");
  ASSERT_EQ(a.status, 200) << a.body;
  EXPECT_TRUE(Tiene(a, "<table id=\"ZCELDA\" bgcolor=\"#FF0000\" style=\"position:absolute;left:1.6ex;top:15.0ex;"
                       "width:8.0ex;height:6.0ex\" border=\"1\" cellpadding=\"0\" cellspacing=\"0\"><tr valign=\"top\" "
                       "align=\"left\"><td style=\"font-size:1.54ex\">&nbsp;linea &lt;1&gt;&nbsp;</td></tr></table>"))
      << a.body;
  // Height units 30: an input of width 40 units; 45: a textarea (its text escaped).
  // Every field carries its name for a screen reader.
  EXPECT_TRUE(Tiene(a, "<span style=\"font-size:1.54ex\"><input type=\"text\" style=\"font-size:100%;width:6.4ex\" "
                       "aria-label=\"ZIN\" name=\"ZIN\" value=\"\"></span>"));
  EXPECT_TRUE(Tiene(a, "<textarea name=\"ZAREA\" aria-label=\"ZAREA\" style=\"width:6.4ex;height:7.0ex\">"
                       "texto&lt;/textarea&gt;</textarea>"));
  // A chosen test's mark is checked; the other chosen test goes to ADICIONAL2.
  EXPECT_TRUE(Tiene(a, "\"><input type=\"checkbox\" name=\"PRU-ZQA\" value=\"ZQA\" checked>&nbsp;<span "
                       "style=\"font-size:1.32ex\">Zeta A</span></label>"));
  EXPECT_TRUE(Tiene(a, "<label class=\"marca\" style=\"position:absolute;"));
  EXPECT_TRUE(Tiene(a, "<input type=\"radio\" name=\"DEMO3\" value=\"S|Urgente\" checked>"));
  EXPECT_TRUE(Tiene(a, "align=\"left\"><td style=\"font-size:1.54ex\">&nbsp;<BR><label><input type=\"checkbox\" "
                       "name=\"PRU-ZQB\" value=\"ZQB\" checked> Zeta &lt;B&gt;</label>&nbsp;</td>"));
  EXPECT_TRUE(Tiene(a, "alt=\"Añadir Pruebas de Microbiología\""_w));
  // TipoCampo: every code of DEMO3; the allowed codes in order; the birth date as a date; each named
  // by the label of its field (DEMO3: the site's label of that demographic).
  EXPECT_TRUE(Tiene(a, "Prioridad&nbsp;<select name=\"DEMO3\" aria-label=\"Urgente\"><option value=\"\">&nbsp;</option>"
                       "<option value=\"N-Normal\">Normal</option><option value=\"S-Urgente\" selected>Urgente</option></select>"))
      << a.body;
  EXPECT_TRUE(Tiene(a, "<select name=\"DEMO3\" aria-label=\"Urgente\"><option value=\"S-Urgente\" selected>Urgente</option>"
                       "<option value=\"N-Normal\">Normal</option></select>\r\n<BR>Prioridad"));
  EXPECT_TRUE(Tiene(a, "<input type=\"text\" style=\"font-size:100%;width:14.7ex\" aria-label=\"Fecha de nacimiento\" "
                       "name=\"FNAC\" value=\"02/01/1980\" class=\"numero\" maxlength=\"10\">"));
  EXPECT_TRUE(Tiene(a, "<img src=\"../public/images/logo.gif\" style=\"width:100%;height:100%\" alt=\"\">"));
  EXPECT_TRUE(Tiene(a, "class=\"panel\" style=\"position:absolute;left:0.8ex;top:0.6ex\""));
  EXPECT_TRUE(Tiene(a, "<input type=\"hidden\" name=\"CITA\" value=\"\">"));
  // Shift 20: top 19.0ex; a sheet without ADICIONAL2 puts the unplaced tests first.
  Hoja({"C|ZCELDA|10|60|100|140|||t"}, 20);
  const Answer b = Pide("HOJACITAV", "PRUEBAS=%2BZQB%5C");
  EXPECT_TRUE(Tiene(b, "style=\"position:absolute;left:1.6ex;top:19.0ex;width:8.0ex;height:6.0ex\""));
  const std::size_t suelta = b.body.find("<BR><label><input type=\"checkbox\" name=\"PRU-ZQB\" value=\"ZQB\" checked> Zeta");
  ASSERT_NE(suelta, std::string::npos) << b.body;
  EXPECT_LT(suelta, b.body.find("<table id=\"ZCELDA\""));
}

TEST_P(Peticiones, SaveWritesBuzonOnlyWhenItMay) {
  const std::string campos =
      "AUXFECHA=05/03/2014&SID=123&PID=ZP2&APE1=NUEVO&NOMBRE=EVA&SEXO=Mujer&FNAC=02/01/1980&DEMO0=Centro%20de%20Salud%20Norte"
      "&DEMO5=algo&IDIOMA=INGLES&L1=ZQA&PRU-ZQB=ZQB&L3=ZQA&EXTRA0=12345678901&EXTRA1=corto&ACCIONID=5";
  const Answer a = Pide("PETICIONV", campos);
  EXPECT_EQ(Plantilla(), "PETICIONL.HTM");
  EXPECT_FALSE(Tiene(a, "No se ha podido")) << a.body;
  EXPECT_EQ(Sql("SELECT LOCALIZADOR,ESTADO,TIPO,FECHA,SID,QUIEN,PID,SEXO,FNAC,DEMO0,DEMO5,EXTRA0,EXTRA1,PRUEBAS "
                "FROM BUZON WHERE LOCALIZADOR='20140305_123'"),
            "20140305_123|1|1|20140305|123|C01|ZP2|M|19800102|C01|*|*|corto|+ZQA\\+ZQB\\");
  const std::string demos = Sql("SELECT DEMOS FROM BUZON WHERE LOCALIZADOR='20140305_123'");
  EXPECT_NE(demos.find("0=CENTRO DE SALUD NORTE"), std::string::npos) << demos;
  EXPECT_NE(demos.find("IDIOMA=INGLES"), std::string::npos);
  EXPECT_NE(Sql("SELECT EXTRAS FROM BUZON WHERE LOCALIZADOR='20140305_123'").find("0=12345678901"), std::string::npos);
  // Reopened, it shows its tests checked and its language.
  const Answer r = Pide("PETICION", "XCITA=20140305_123");
  EXPECT_TRUE(Tiene(r, "<option value=\"INGLES\" selected>"));
  EXPECT_TRUE(Tiene(r, "id=\"COD-ZQB\" value=\"ZQB\" checked>"));
  // The patient's request list shows 0 for a locator that is a date and a SID, and opens it by its locator.
  site->Write("HISTORIA.HTM", "<#CITAS>");
  Sql("INSERT INTO PACIENTE (PID,APE1,BAJA) VALUES ('ZP2','NUEVO'," + std::string(kLive) + ")");
  const Answer c = Pide("HISTORIA", "PID=ZP2");
  EXPECT_TRUE(Tiene(c, "<tr class=\"cablistado\" align=\"center\"><td>Solicitud</td><td>Fecha</td><td>Pruebas</td><td></td></tr>"));
  EXPECT_TRUE(Tiene(c, "<tr class=\"impar\" align=\"right\" valign=\"top\"><td>0</td><td>5/Mar/2014</td>")) << c.body;
  EXPECT_TRUE(Tiene(c, "alt=\"Modificar Solicitud 0 5/Mar/2014\" onclick=\"return peticion('20140305\\x5F123','20140305')\""));

  // The same page sent again (its action token already used) writes nothing.
  Sql("DELETE FROM BUZON WHERE LOCALIZADOR='20140305_123'");
  Sesion("C01", 2, "417");
  Pide("PETICIONV", StringReplaceAll(campos, "ACCIONID=5", "ACCIONID=417"));
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM BUZON WHERE LOCALIZADOR='20140305_123'"), "0");
  // Another group's request is neither overwritten nor taken over.
  Sql("INSERT INTO BUZON (LOCALIZADOR,ESTADO,FECHA,QUIEN,PID) VALUES ('ZL2',1,20240105,'C02','ZP9')");
  const Answer d = Pide("PETICIONV", "XCITA=ZL2&" + campos);
  EXPECT_EQ(Sql("SELECT QUIEN,PID FROM BUZON WHERE LOCALIZADOR='ZL2'"), "C02|ZP9");
  EXPECT_TRUE(Tiene(d, "no es de su centro")) << d.body;
}

// A sheet that names a patient of the laboratory by his id alone is saved
// with his names and sex and with the group's centre, which the sheet has no
// field for: the request search lists him and the form reopens with him and
// the centre. A request without a name lists none, never a bare ",".
TEST_P(Peticiones, RequestForAPatientByHisIdShowsHimListedAndReopened) {
  const Answer a = Pide("PETICIONV", "AUXFECHA=05/03/2014&SID=321&PID=ZP1&L1=ZQA&ACCIONID=5");
  EXPECT_FALSE(Tiene(a, "no se ha grabado")) << a.body;
  EXPECT_EQ(Sql("SELECT PID,APE1,APE2,NOMBRE,SEXO,DEMO0 FROM BUZON WHERE LOCALIZADOR='20140305_321'"),
            "ZP1|ZETA||ANA|M|C01");
  EXPECT_NE(Sql("SELECT DEMOS FROM BUZON WHERE LOCALIZADOR='20140305_321'").find("0=Centro de Salud Norte"),
            std::string::npos);
  site->Write("PETICIONLT.HTM", "<#LISTAPETLT>");
  const Answer l = Pide("PETICIONLT", "PID=ZP1");
  EXPECT_TRUE(Tiene(l, "<td>ZP1</td><td>ZETA, ANA</td><td align=\"right\">20140305_321</td>")) << l.body;
  const Answer r = Pide("PETICION", "XCITA=20140305_321");
  EXPECT_TRUE(Tiene(r, "name=\"APE1\" maxlength=\"40\" value=\"ZETA\"")) << r.body;
  EXPECT_TRUE(Tiene(r, "name=\"NOMBRE\" maxlength=\"40\" value=\"ANA\""));
  EXPECT_TRUE(Tiene(r, "name=\"DEMO0\" readonly value=\"Centro de Salud Norte\""));
  EXPECT_TRUE(Tiene(r, "<option selected>Mujer</option>"));
  // Names the sheet gives are kept as given.
  Pide("PETICIONV", "AUXFECHA=05/03/2014&SID=322&PID=ZP1&APE1=OTRO&L1=ZQA&ACCIONID=6");
  EXPECT_EQ(Sql("SELECT APE1,NOMBRE FROM BUZON WHERE LOCALIZADOR='20140305_322'"), "OTRO|");
  // The name cell of the parts a request has: no bare separator.
  const std::string buzon = "INSERT INTO BUZON (LOCALIZADOR,ESTADO,FECHA,QUIEN,PID,APE1,APE2,NOMBRE) VALUES ";
  Sql(buzon + "('ZS1',1,20240107,'C01','ZP7','','','')");
  Sql(buzon + "('ZS2',1,20240107,'C01','ZP7','SOLO','','')");
  Sql(buzon + "('ZS3',1,20240107,'C01','ZP7','','','EVA')");
  Sql(buzon + "('ZS4',1,20240107,'C01','ZP7','UNO','DOS','EVA')");
  Sql("INSERT INTO BUZON (LOCALIZADOR,ESTADO,FECHA,QUIEN,PID) VALUES ('ZS5',1,20240107,'C01','ZP7')");
  const Answer s = Pide("PETICIONLT", "PID=ZP7");
  for (const auto& [loc, nombre] : std::vector<std::pair<std::string, std::string>>{
           {"ZS1", ""}, {"ZS2", "SOLO"}, {"ZS3", "EVA"}, {"ZS4", "UNO DOS, EVA"}, {"ZS5", ""}})
    EXPECT_TRUE(Tiene(s, "<td>ZP7</td><td>" + nombre + "</td><td align=\"right\">" + loc + "</td>")) << loc << s.body;
  // The demo's own open requests name their patients as the patient table does.
  const Answer o = Pide("PETICIONLT", "");
  for (const char* loc : {"C01-0001", "C01-0002", "C01-0003"}) {
    std::string nombre = Sql("SELECT P.APE1 || ' ' || P.APE2 || ', ' || P.NOMBRE FROM BUZON B, PACIENTE P WHERE "
                             "B.LOCALIZADOR='" + std::string(loc) + "' AND P.PID=B.PID AND P.BAJA=" + kLive);
    if (site->base() == Base::PostgreSQL) nombre = cp1252::Utf8To1252(nombre);
    ASSERT_GT(nombre.size(), 4u) << loc;
    EXPECT_TRUE(Tiene(o, "</td><td>" + nombre + "</td><td align=\"right\">" + loc + "</td>")) << loc << o.body;
  }
  EXPECT_FALSE(Tiene(o, "<td> , </td>"));
}

TEST_P(Peticiones, SheetSavedAfterItsCatalogueWindowAndRepeatRefused) {
  const std::string campos = "AUXFECHA=05/03/2014&SID=123&PID=ZP2&APE1=NUEVO&NOMBRE=EVA&L1=ZQA&PRU-ZQB=ZQB";
  const std::string buzon = "SELECT COUNT(*) FROM BUZON WHERE LOCALIZADOR='20140305_123'";
  // A session that has saved nothing yet: the window's requests (a search, a
  // section) with the sheet's token 88 write nothing, so the sheet's save is
  // no repeat.
  Sesion("C01", 2, "");
  Pide("MASPRUEBAS", "ACCIONID=88");
  Pide("MASPRUEBAS", "ACCIONID=88&SECTOR=-");
  const Answer primera = Pide("PETICIONV", campos + "&ACCIONID=88");
  EXPECT_EQ(Sql(buzon), "1");
  EXPECT_TRUE(Tiene(primera, "Solicitud 20140305_123 grabada")) << primera.body;
  Sql("DELETE FROM BUZON WHERE LOCALIZADOR='20140305_123'");
  // The last save of the session used 417; the sheet page carries 88, which
  // its "Añadir pruebas" window posts first without saving anything.
  Sesion("C01", 2, "417");
  Pide("MASPRUEBAS", "ACCIONID=88");
  const Answer a = Pide("PETICIONV", campos + "&ACCIONID=88");
  EXPECT_EQ(Sql(buzon), "1");
  EXPECT_TRUE(Tiene(a, "Solicitud 20140305_123 grabada")) << a.body;
  // The page after the save carries a token of its own.
  const std::vector<std::string> tokens = cgi::Entre(a.body, "name=\"ACCIONID\" value=\"", cgi::Digito, "\"", 1);
  ASSERT_FALSE(tokens.empty());
  EXPECT_NE(tokens.front(), "88");
  // The same form sent again saves nothing and says so; it never says saved.
  Sql("DELETE FROM BUZON WHERE LOCALIZADOR='20140305_123'");
  const Answer b = Pide("PETICIONV", campos + "&ACCIONID=88");
  EXPECT_EQ(Sql(buzon), "0");
  EXPECT_TRUE(Tiene(b, "ya se había enviado"_w)) << b.body;
  EXPECT_FALSE(Tiene(b, "grabada")) << b.body;
  // A new page's save after that is saved again.
  Pide("PETICIONV", campos + "&ACCIONID=" + tokens.front());
  EXPECT_EQ(Sql(buzon), "1");
}

// A sheet that cannot be a request is refused with what it lacks, and
// nothing reaches the mailbox; the same sheet made whole is saved.
TEST_P(Peticiones, MalformedSheetIsRefusedWithWhatItLacks) {
  Sql("INSERT INTO PACIENTE (PID,APE1,NOMBRE,BAJA) VALUES ('ZP5','CINCO','ANA'," + std::string(kLive) + ")");
  const std::string buzon = "SELECT COUNT(*) FROM BUZON WHERE LOCALIZADOR='ZBAD'";
  const std::string base = "XCITA=ZBAD&AUXFECHA=05/03/2014&SID=125";
  struct Caso {
    std::string campos, texto;
  } casos[] = {
      {"PID=" + std::string(50000, '7') + "&APE1=LARGO&L1=ZQA&ACCIONID=5", "el identificador del paciente tiene más de 20"_w},
      {"PID=ZP2&APE1=" + std::string(41, 'A') + "&L1=ZQA&ACCIONID=5", "el primer apellido tiene más de 40"_w},
      {"PID=ZP2&APE1=NUEVO&NOMBRE=EV%01A%1B&L1=ZQA&ACCIONID=5", "el nombre tiene caracteres no válidos"_w},
      {"PID=ZP5&L1=" + std::string(21, 'Q') + "&ACCIONID=5", "el código de prueba no es válido"_w},
      {"PID=ZP5&ACCIONID=5", "falta la prueba pedida"},
      {"PID=ZP5&L1=&PRU-X=&ACCIONID=5", "falta la prueba pedida"},
      {"L1=ZQA&ACCIONID=5", "falta el paciente"},
      {"PID=ZNOHAY&L1=ZQA&ACCIONID=5", "el paciente ZNOHAY no existe"},
      {"PID=ZP5&L1=ZQA", "no lleva el identificador de su página"_w},
      {"PID=ZP5&L1=ZQA&ACCIONID=", "no lleva el identificador de su página"_w},
      {"PID=ZP5&L1=ZQA&ACCIONID=x", "no lleva el identificador de su página"_w},
  };
  int token = 10;  // a page of its own for each: a token once sent is a repeat
  for (const Caso& c : casos) {
    const Answer a = Pide("PETICIONV", base + "&" + StringReplaceAll(c.campos, "ACCIONID=5", "ACCIONID=" + std::to_string(++token)));
    EXPECT_EQ(Sql(buzon), "0") << c.texto;
    EXPECT_TRUE(Tiene(a, c.texto)) << c.texto << "\n" << a.body.substr(0, 3000);
    EXPECT_FALSE(Tiene(a, "grabada")) << c.texto;
  }
  // The laboratory's patient by his id alone, and a new one by name; the
  // page refused is saved once made whole (its token was not used up).
  Pide("PETICIONV", base + "&PID=ZP5&ACCIONID=5");
  const Answer b = Pide("PETICIONV", base + "&PID=ZP5&L1=ZQA&ACCIONID=5");
  EXPECT_TRUE(Tiene(b, "Solicitud ZBAD grabada")) << b.body.substr(0, 3000);
  EXPECT_EQ(Sql("SELECT PID, PRUEBAS FROM BUZON WHERE LOCALIZADOR='ZBAD'"), "ZP5|+ZQA\\");
  Sql("DELETE FROM BUZON WHERE LOCALIZADOR='ZBAD'");
  const Answer c = Pide("PETICIONV", base + "&PID=" + std::string(20, '8') + "&APE1=" + std::string(40, 'N') +
                                         "&PRU-ZQB=ZQB&ACCIONID=6");
  EXPECT_TRUE(Tiene(c, "Solicitud ZBAD grabada")) << c.body.substr(0, 3000);
  EXPECT_EQ(Sql("SELECT PID, APE1 FROM BUZON WHERE LOCALIZADOR='ZBAD'"), std::string(20, '8') + "|" + std::string(40, 'N'));
}

TEST_P(Peticiones, FailedSaveIsNotReportedAsDone) {
  if (GetParam() == Base::SQLite) {
    Sql("CREATE TRIGGER ZNO BEFORE INSERT ON BUZON BEGIN SELECT RAISE(ABORT,'no'); END");
  } else {
    Sql("CREATE FUNCTION zno() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'no'; END $$ LANGUAGE plpgsql");
    Sql("CREATE TRIGGER zno BEFORE INSERT ON buzon FOR EACH ROW EXECUTE FUNCTION zno()");
  }
  const Answer a = Pide("PETICIONV", "AUXFECHA=05/03/2014&SID=124&PID=ZP2&APE1=NUEVO&L1=ZQA&ACCIONID=5");
  EXPECT_TRUE(Tiene(a, "No se ha podido grabar la solicitud 20140305_124")) << a.body;
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM BUZON WHERE LOCALIZADOR='20140305_124'"), "0");
}

TEST_P(Peticiones, MailboxLists) {
  const std::string buzon = "INSERT INTO BUZON (LOCALIZADOR,ESTADO,FECHA,QUIEN,PID,APE1,APE2,NOMBRE,SELECTOR,LOC) VALUES ";
  Sql(buzon + "('Z1',1,20240105,'C01','ZP1','ZETA','<X>','ANA','ZETA%','*555')");
  Sql(buzon + "('Z2',2,20240105,'C01','ZP2','OTRA','B','EVA','OTRA','*556')");
  Sql(buzon + "('Z3',1,20240106,'C01','ZP3','TERCERA','C','LUZ','TERC','*557')");
  Sql(buzon + "('Z4',1,20240106,'C02','ZP1','ZETA','D','ANA','ZETA','*558')");
  // LISTAPET: requests per day of the group, newest first, then the total.
  site->Write("PETICIONL.HTM", "<#LISTAPET>");
  const Answer l = Pide("PETICIONL", "");
  EXPECT_NE(l.body.find("onclick=\"busqueda('20240106')\"></td><td>6/Ene/2024</td><td>1</td><td align=\"center\">"
                        "<input type=\"image\" src=\"../public/images/peticiones.gif\" alt=\"Crear Solicitud para "
                        "6/Ene/2024\" onclick=\"return peticion('20240106')\"></td></tr>"),
            std::string::npos)
      << l.body;
  EXPECT_NE(l.body.find("<td>5/Ene/2024</td><td>2</td>"), std::string::npos);
  // The demo's own requests of the group count as well.
  const std::string total = Sql("SELECT COUNT(*) FROM BUZON WHERE QUIEN='C01'");
  EXPECT_NE(l.body.find("<tr class=\"cablistado\" align=\"right\"><td colspan=\"2\">Total Solicitudes</td><td>" + total +
                        "</td><td></td></tr>"),
            std::string::npos);
  Sql("DELETE FROM BUZON WHERE QUIEN='C03'");
  EXPECT_EQ(Pide("PETICIONL", "", "C03").body,
            "<tr class=\"cablistado\" align=\"right\"><td>Total Solicitudes</td><td></td><td>0</td><td></td></tr>\r\n");

  // LISTAPETLT: by patient id (the name is then ignored), by name, by SID, by date, else the open requests.
  site->Write("PETICIONLT.HTM", "<#LISTAPETLT>[<#INFORMES>]");
  struct {
    const char* campos;
    std::vector<std::string> locs;
  } casos[] = {
      {"PID=ZP1&NOMBRE=OTRA", {"Z1"}},
      {"NOMBRE=ZETA", {"Z1"}},
      {"SID=556", {"Z2"}},
      {"SID=556&FECHA=20240106", {}},
      {"FECHA=20240106", {"Z3"}},
      {"PID=%27%20OR%201%3D1--", {}},
  };
  for (const auto& c : casos) {
    const Answer a = Pide("PETICIONLT", c.campos);
    // A row's request number: the right-aligned cell two before its button.
    std::vector<std::string> locs;
    cgi::CadaLectura(a.body, "<td align=\"right\">", [&](cgi::Lectura& f) {
      std::string loc;
      if (!f.Serie(cgi::NoMenor, 0, &loc) || !f.Texto("</td><td align=\"right\">") || !f.Serie(cgi::NoMenor, 0) ||
          !f.Texto("</td><td align=\"right\"><input"))
        return false;
      locs.push_back(loc);
      return true;
    });
    EXPECT_EQ(locs, c.locs) << c.campos << "\n" << a.body;
    EXPECT_NE(a.body.find("Total Solicitudes</td><td>" + std::to_string(c.locs.size()) + "</td></tr>"), std::string::npos);
  }
  const Answer z = Pide("PETICIONLT", "PID=ZP1");
  EXPECT_NE(z.body.find("<tr class=\"impar\"><td>ZP1</td><td>ZETA &lt;X&gt;, ANA</td><td align=\"right\">Z1</td>"
                        "<td align=\"right\">5/Ene/2024</td><td align=\"right\"><input type=\"image\" "
                        "src=\"../public/images/peticiones.gif\" alt=\"Solicitud Z1 del 5/Ene/2024\" "
                        "onclick=\"return peticion('Z1','20240105')\"></td></tr>"),
            std::string::npos)
      << z.body;
  // INFORMES with PID "-" is empty, not even a header.
  EXPECT_NE(z.body.find("[<tr class=\"cablistado\" align=\"center\"><td>E</td><td>Analisis</td>"), std::string::npos);
  EXPECT_NE(Pide("PETICIONLT", "PID=-").body.find("[]"), std::string::npos);
  // Open requests of the group, newest first: today's demo ones, Z3, Z1 (Z2 is not open, Z4 is C02's).
  const Answer o = Pide("PETICIONLT", "");
  const std::size_t z3 = o.body.find(">Z3</td>"), z1 = o.body.find(">Z1</td>");
  EXPECT_NE(z3, std::string::npos);
  EXPECT_LT(z3, z1);
  EXPECT_EQ(o.body.find(">Z2</td>"), std::string::npos);
  EXPECT_EQ(o.body.find(">Z4</td>"), std::string::npos);
  const std::string abiertas = Sql("SELECT COUNT(*) FROM BUZON WHERE QUIEN='C01' AND ESTADO=1");
  EXPECT_NE(o.body.find("Total Solicitudes</td><td>" + abiertas + "</td>"), std::string::npos) << o.body;
}

TEST_P(Peticiones, LatestAnalysesWithoutTheTestsColumn) {
  Sql("INSERT INTO ADATOS (SID,FECHA,PID,PRUEBAS,GLOBAL,DEMO0,BLOQUEADO,ALTA,BAJA) VALUES (97001," + Hoy("%Y%m%d") +
      ",'ZP1','+ZQA\\','H','C01','0','2020-01-01 00:00:00'," + kLive + ")");
  site->Write("PETICIONLT.HTM", "[<#INFORMES>]");
  site->Write("nucleus.ini", site->Read("nucleus.ini") + "\r\nTipoWeb=NoPruebas\r\n");
  const Answer a = Pide("PETICIONLT", "PID=ZP1");
  // The header's tests cell is blank, each row's tests are in a comment.
  EXPECT_NE(a.body.find("[<tr class=\"cablistado\" align=\"center\"><td>E</td><td>Analisis</td><td>Fecha</td>"
                        "<td>&nbsp;</td><td>&nbsp;</td></tr>\r\n"),
            std::string::npos)
      << a.body;
  // (the tests cell of this setting holds a blank, as the lists' cells do)
  EXPECT_GE(cgi::CadaLectura(a.body, "<td align=\"right\">97001</td><td align=\"right\">",
                             [](cgi::Lectura& l) {
                               return l.Serie(cgi::NoMenor, 1) &&
                                      l.Texto("</td><td><!-- &nbsp; --></td><td><input type=\"image\"");
                             }),
            1u)
      << a.body;
}

INSTANTIATE_TEST_SUITE_P(Bases, Peticiones, testing::Values(Base::SQLite, Base::PostgreSQL),
                         [](const testing::TestParamInfo<Base>& i) { return std::string(cgi::NombreBase(i.param)); });

}  // namespace
