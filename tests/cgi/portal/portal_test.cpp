// The patient portal through yrweb: registration, the confirmation mail (an
// SMTP sink on loopback), confirmation, login and the list page, new
// passwords, the limits on failures, the mail's TLS, and the remote report
// service (a SOAP service on loopback) for remote accounts, report links and
// the analysis lists of remote profiles.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <tuple>

#include "foundation/codes/Base64.h"
#include "foundation/codes/Claves.h"
#include "foundation/codes/Crc32.h"
#include "foundation/codes/Tokens.h"
#include "platform/text/Cp1252.h"
#include "tests/cgi/CgiHarness.h"
#include "tests/cgi/Lectura.h"

using cgi::Answer;
using cgi::Base;
using cgi::Site;

namespace {

const std::string kScripts = std::string(YRWEB_SOURCE_DIR) + "/tests/cgi/portal/";
const char kLocal[] = "00000077";  // the lists showcase patient, access code DEMO77

std::string LeeFichero(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool Espera(const std::string& path, int ms = 8000) {
  for (int i = 0; i < ms / 20; ++i) {
    if (access(path.c_str(), F_OK) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// A helper server run by /usr/bin/python3 for the length of a test.
class Servidor {
 public:
  Servidor(const std::string& script, std::vector<std::string> args) {
    char plantilla[] = "/tmp/yrweb-portal-XXXXXX";
    dir_ = mkdtemp(plantilla);
    dir_ += "/";
    args.insert(args.begin(), {dir_, dir_ + "port"});
    pid_ = fork();
    if (pid_ == 0) {
      std::vector<char*> argv{const_cast<char*>("/usr/bin/python3"), const_cast<char*>(script.c_str())};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv("/usr/bin/python3", argv.data());
      _exit(127);
    }
    if (Espera(dir_ + "port")) puerto_ = std::stoi(LeeFichero(dir_ + "port"));
  }
  ~Servidor() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    (void)!std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  Servidor(const Servidor&) = delete;
  Servidor& operator=(const Servidor&) = delete;
  int Puerto() const { return puerto_; }
  const std::string& Dir() const { return dir_; }
  // The n-th file of its kind (mail1.eml, req1.txt ...), waiting for it.
  std::string Fichero(const std::string& nombre, int ms = 8000) const {
    return Espera(dir_ + nombre, ms) ? LeeFichero(dir_ + nombre) : std::string();
  }

 private:
  std::string dir_;
  pid_t pid_ = -1;
  int puerto_ = 0;
};

std::string WebMail(int puerto, const std::string& extra = "") {
  return "a=[EMAIL]\r\ncorreo=laboratorio@example.org\r\nasunto=Confirme su cuenta\r\nSMTPSRV=127.0.0.1\r\nPORT=" +
         std::to_string(puerto) + "\r\n" + extra +
         "texto:\r\n<p>Cuenta [DNI]</p>\r\n<a href=\"http://x/yrweb?ACCION=CONFIRMADNI&amp;DNI=[DNI]&amp;"
         "CONFIRMA=[CONF]\">Confirmar</a>\r\n";
}

// The HTML body of a mail of the sink, decoded.
std::string Cuerpo(const std::string& eml) {
  const std::size_t p = eml.find("\r\n\r\n", eml.find("Content-Transfer-Encoding"));
  if (p == std::string::npos) return {};
  std::string b64 = eml.substr(p + 4);
  return cp1252::Utf8To1252(rebase64c(b64));
}

// The first confirmation code: 14 digits of its time, ':', 8 of 0-9A-H, '.',
// 16 lower-case hexadecimal digits.
bool LetraConfirma(char c) { return cgi::Digito(c) || (c >= 'A' && c <= 'H'); }
std::string Confirma(const std::string& cuerpo) {
  std::string codigo;
  cgi::CadaLectura(cuerpo, "CONFIRMA=", [&](cgi::Lectura& l) {
    const std::size_t desde = l.Pos();
    if (!codigo.empty() || !l.Serie(cgi::Digito, 14, nullptr, 14) || !l.Texto(":") ||
        !l.Serie(LetraConfirma, 8, nullptr, 8) || !l.Texto(".") || !l.Serie(cgi::HexMinuscula, 16, nullptr, 16))
      return false;
    codigo = l.Desde(desde);
    return true;
  });
  return codigo;
}

std::string Sin(std::string r) {
  while (!r.empty() && (r.back() == '\n' || r.back() == '\r')) r.pop_back();
  return r;
}


class Portal : public testing::TestWithParam<Base> {
 protected:
  void SetUp() override {
    if (!cgi::BaseDisponible(GetParam())) GTEST_SKIP() << "no PostgreSQL test cluster";
    site = std::make_unique<Site>(GetParam());
  }
  Answer Post(const std::string& body, const std::string& ahora = "2024-03-07 10:00:00") {
    return site->Post(body, {{"YRWEB_NOW", ahora}});
  }
  Answer Registra(const std::string& dni, const std::string& pwd, const std::string& email, const std::string& code,
                  const std::string& ahora = "2024-03-07 10:00:00") {
    return Post("ACCION=REGISTROWEB&USR=" + cgi::Encode(dni) + "&PWD=" + cgi::Encode(pwd) +
                    "&EMAIL=" + cgi::Encode(email) + "&CODE=" + cgi::Encode(code),
                ahora);
  }
  Answer Entra(const std::string& dni, const std::string& pwd, const std::string& ahora = "2024-03-07 17:00:00") {
    return Post("ACCION=ACCESOWEB&USR=" + cgi::Encode(dni) + "&PWD=" + cgi::Encode(pwd), ahora);
  }
  Answer ConfirmaDNI(const std::string& dni, const std::string& c, const std::string& ahora) {
    return Post("ACCION=CONFIRMADNI&DNI=" + cgi::Encode(dni) + "&CONFIRMA=" + cgi::Encode(c), ahora);
  }
  std::string Sql(const std::string& s) { return Sin(site->Sql(s)); }
  static bool Tiene(const Answer& a, const std::string& t) { return a.body.find(t) != std::string::npos; }
  // MED1 in a group whose condition points to the remote profile: the
  // request body of his list of 1 March 2024.
  std::string ListaRemota(const std::string& perfil) {
    const std::string id = "20240307100000_MED1.0123456789abcdef0123456789abcdef";
    site->Sql("DELETE FROM WEBGRUPOS WHERE CODIGO='REMOTOS'");
    site->Sql("INSERT INTO WEBGRUPOS (CODIGO, DESCRIPCION, PARAMETROS, INTENTOS) VALUES ('REMOTOS', 'Remotos', "
              "'SQLWHERE=DEMO0=''#" + perfil + "/C01''\nCONSULTA=S', 0)");
    site->Sql("UPDATE WEBUSR SET GRUPO='REMOTOS' WHERE CODIGO='MED1'");
    site->Write("sesion/" + id + ".AUTH", "USR=MED1\r\nIP=127.0.0.1\r\nFECHA=20240307\r\nHORA=100000\r\nTUSR=0\r\n"
                                          "CONDICION=DEMO0='#" + perfil + "/C01'\r\n");
    return "ACCION=LISTA&FECHA=20240301&SESIONID=" + id;
  }
  std::unique_ptr<Site> site;
};

// Registration to list page: the mail, its link, the account's states, the
// list rows and the session of the patient.
TEST_P(Portal, RegistrationMailConfirmationAndList) {
  Servidor smtp(kScripts + "smtp_sink.py", {"127.0.0.1", "0"});
  ASSERT_GT(smtp.Puerto(), 0);
  site->Write("WEBMAIL.txt", WebMail(smtp.Puerto()));
  const Answer r = Registra(kLocal, "Secreto1", "angeles.nueva@example.org", "DEMO77");
  EXPECT_TRUE(Tiene(r, "angeles.nueva@example.org")) << r.body;
  EXPECT_TRUE(Tiene(r, "Correo enviado")) << r.body;
  const std::string eml = smtp.Fichero("mail1.eml");
  ASSERT_FALSE(eml.empty()) << site->Logs();
  EXPECT_NE(eml.find("RCPT: angeles.nueva@example.org"), std::string::npos) << eml;
  EXPECT_NE(eml.find("Subject: Confirme su cuenta"), std::string::npos) << eml;
  EXPECT_NE(eml.find("Content-Type: text/html"), std::string::npos) << eml;
  const std::string cuerpo = Cuerpo(eml);
  EXPECT_NE(cuerpo.find("Cuenta 00000077"), std::string::npos) << cuerpo;
  const std::string conf = Confirma(cuerpo);
  ASSERT_FALSE(conf.empty()) << cuerpo;
  EXPECT_EQ(conf.substr(0, 15), "20240307100000:");
  // Only the mail carries the confirmation text; the row keeps the password
  // derived, the account waits.
  EXPECT_FALSE(Tiene(r, conf.substr(15))) << r.body;
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM WEBDniAcceso WHERE dni='00000077' AND intentos IS NULL AND confirmante='" +
                conf + "'"),
            "1");
  const std::string pwd = Sql("SELECT pwd FROM WEBDniAcceso WHERE dni='00000077'");
  EXPECT_EQ(pwd.size(), 40u);
  EXPECT_EQ(pwd.find("Secreto1"), std::string::npos);
  EXPECT_EQ(site->Logs().find("Secreto1"), std::string::npos);
  EXPECT_EQ(site->Logs().find(conf.substr(24)), std::string::npos);
  // Not confirmed yet: the login says so and counts nothing.
  EXPECT_TRUE(Tiene(Entra(kLocal, "Secreto1"), "no est&aacute; confirmada"));
  Entra(kLocal, "otra");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM WEBDniAcceso WHERE dni='00000077' AND intentos IS NULL"), "1");
  // The web password hash of the time alone is not the confirmation.
  std::string hash = "20240307100000";
  Scramble(kLocal, hash);
  EXPECT_TRUE(Tiene(ConfirmaDNI(kLocal, "20240307100000:" + hash, "2024-03-07 11:00:00"), "no es v&aacute;lido"));
  // 5 h 59 min later: activated.
  EXPECT_TRUE(Tiene(ConfirmaDNI(kLocal, conf, "2024-03-07 15:59:00"), "activada"));
  EXPECT_EQ(Sql("SELECT intentos FROM WEBDniAcceso WHERE dni='00000077'"), "0");
  // A wrong password counts; the right one in other letter case opens the list.
  EXPECT_TRUE(Tiene(Entra(kLocal, "mala"), "no es correcta"));
  EXPECT_EQ(Sql("SELECT intentos FROM WEBDniAcceso WHERE dni='00000077'"), "1");
  const Answer l = Entra(kLocal, "SECRETO1");
  EXPECT_EQ(Sql("SELECT intentos FROM WEBDniAcceso WHERE dni='00000077'"), "0");
  ASSERT_TRUE(Tiene(l, "Sus an&aacute;lisis")) << l.body;
  EXPECT_TRUE(Tiene(l, "O&#39;DONNELL PE\xD1" "A, \xC1NGELES")) << l.body;
  EXPECT_TRUE(Tiene(l, "07/03/2024 17:00")) << l.body;
  std::string id;
  cgi::CadaLectura(l.body, "SESSION=", [&](cgi::Lectura& s) {
    const std::size_t desde = s.Pos();
    if (!id.empty() || !s.Serie(cgi::Digito, 14, nullptr, 14) || !s.Texto("_00000077.") ||
        !s.Serie(cgi::HexMinuscula, 32, nullptr, 32))
      return false;
    const std::string leido = s.Desde(desde);
    if (!s.Texto("\"")) return false;
    id = leido;
    return true;
  });
  ASSERT_FALSE(id.empty());
  const std::string sesion = site->Read("sesion/" + id + ".AUTH");
  EXPECT_NE(sesion.find("TUSR=-1"), std::string::npos) << sesion;
  // The rows: newest first, state pictures, links only for complete and
  // reported analyses, the padlock without link, the CAMPOS columns.
  // The first row of that SID: its state cell's content and its cells after
  // the blank one, up to the row's end on the same line.
  auto fila = [&](int sid) {
    std::string hallada;
    cgi::CadaLectura(l.body, "<tr class=\"", [&](cgi::Lectura& f) {
      if (!hallada.empty() || !f.Serie(cgi::Minuscula, 0) || !f.Texto("\" valign=\"top\"><td align=\"center\">"))
        return false;
      const std::size_t desde = f.Pos();
      if (!f.Serie(cgi::NoMenor, 0) || !f.Texto("<img src=\"") || !f.Serie(cgi::NoComilla, 0) ||
          !f.Texto("\" alt=\"") || !f.Serie(cgi::NoComilla, 0) || !f.Texto("\">"))
        return false;
      const std::string estado = f.Desde(desde);
      std::string resto;
      if (!f.Texto("</td><td align=\"right\">" + std::to_string(sid) + "</td><td align=\"right\">") ||
          !f.Serie(cgi::NoMenor, 0) || !f.Texto("</td><td>&nbsp;</td>") ||
          !f.Luego(cgi::NoFinLinea, "</tr>", [](cgi::Lectura& fin) { return fin.Texto("</tr>"); }, &resto))
        return false;
      hallada = estado + "|" + resto;
      return true;
    });
    return hallada;
  };
  const std::string campos = "<td>Centro de Salud Norte</td><td>Medicina Interna</td>";
  // Each state picture says its state, each report link which report.
  EXPECT_EQ(fila(95001), "<img src=\"ko.png\" alt=\"Resultados pendientes\">|" + campos + "<td>-</td>");
  EXPECT_EQ(fila(95002), "<img src=\"ko.png\" alt=\"Resultados pendientes\">|" + campos + "<td>-</td>");
  EXPECT_EQ(fila(95003), "<img src=\"kok.png\" alt=\"Resultados en parte pendientes\">|" + campos + "<td>-</td>");
  EXPECT_EQ(fila(95006), "<img src=\"Candado.png\" alt=\"Análisis bloqueado\">|"_w + campos + "<td>&nbsp;</td>");
  const std::string f4 = fila(95004), f5 = fila(95005);
  EXPECT_EQ(f4.rfind("<img src=\"ok.png\" alt=\"Resultados validados\">|" + campos +
                     "<td><a href=\"yrweb?ACCION=INFORMEWEB&KODE=", 0), 0u) << f4;
  EXPECT_EQ(f5.rfind("<img src=\"printer.png\" alt=\"Resultados informados\">|" + campos, 0), 0u) << f5;
  EXPECT_NE(f5.find("\" target=_BLANK><img src=\"pdf.png\" alt=\"Informe de 95005 del "), std::string::npos) << f5;
  EXPECT_LT(l.body.find(">95001<"), l.body.find(">95006<"));
  EXPECT_NE(l.body.find("<tr class=\"par\""), std::string::npos);
  EXPECT_NE(l.body.find("<tr class=\"impar\""), std::string::npos);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM WEBDNILOG WHERE dni='00000077' AND tipo='Entrada'"), "2");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM WEBDNILOG WHERE dni='00000077' AND tipo='Clave Incorrecta'"), "2");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM WEBDNILOG WHERE dni='00000077' AND tipo='No Activado'"), "1");
  // The report link of the reported analysis: the report entry answers it.
  std::smatch k;
  ASSERT_TRUE(std::regex_search(f5, k, std::regex("KODE=([0-9A-F]+)&SESSION=")));
  const Answer pdf = Post("ACCION=INFORMEWEB&KODE=" + k[1].str() + "&SESSION=" + id, "2024-03-07 17:01:00");
  EXPECT_EQ(pdf.body.rfind("%PDF", 0), 0u) << pdf.body.substr(0, 300);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM WEBDNILOG WHERE dni='00000077' AND tipo='Visualiza informe' AND sid=95005"),
            "1");
  // The portal session reaches no other patient's analysis, list or link.
  const std::string otro = Sql("SELECT SID || '|' || FECHA FROM ADATOS WHERE PID='900003' ORDER BY SID LIMIT 1");
  const std::string kodeOtro = esconde::Cifra(Claves().kode, std::stoll(otro.substr(0, otro.find('|'))),
                                              std::stoll(otro.substr(otro.find('|') + 1)));
  const Answer ajeno = Post("ACCION=INFORMEWEB&KODE=" + kodeOtro + "&SESSION=" + id, "2024-03-07 17:01:00");
  EXPECT_TRUE(Tiene(ajeno, "Acceso no válido"_w)) << ajeno.body.substr(0, 500);
  const Answer lista = Post("ACCION=LISTA&PID=900003&SESIONID=" + id, "2024-03-07 17:01:00");
  EXPECT_EQ(lista.body.find("900003"), std::string::npos) << lista.body.substr(0, 500);
  const Answer kepla = Post("ACCION=INFORMEKEPLA&KODE=" + kodeOtro + "&CENTRO=C01&SESSION=" + id, "2024-03-07 17:01:00");
  EXPECT_EQ(kepla.body.rfind("%PDF", 0), std::string::npos);
  EXPECT_TRUE(Tiene(kepla, "Acceso no válido"_w)) << kepla.body.substr(0, 500);
  // A session id made of the time and the DNI alone opens nothing.
  const Answer adivinada =
      Post("ACCION=LISTA&SESIONID=" + id.substr(0, id.find('.')), "2024-03-07 17:01:00");
  EXPECT_FALSE(Tiene(adivinada, "95004")) << adivinada.body.substr(0, 300);
}

TEST_P(Portal, ConfirmationTimesAndBadTexts) {
  site->Write("WEBMAIL.txt", "correo=x@example.org\r\ntexto:\r\n[CONF]\r\n");  // no recipient: no mail
  const Answer r = Registra(kLocal, "clave", "a@example.org", "DEMO77");
  EXPECT_FALSE(Tiene(r, "Correo enviado"));
  const std::string conf = Sql("SELECT confirmante FROM WEBDniAcceso WHERE dni='00000077'");
  ASSERT_TRUE(std::regex_match(conf, std::regex("20240307100000:[0-9A-FGH]{8}\\.[0-9a-f]{16}"))) << conf;
  struct Caso {
    std::string confirma, ahora, texto;
  } casos[] = {
      {"", "2024-03-07 10:00:01", "no es v&aacute;lido"},
      {"2024", "2024-03-07 10:00:01", "no es v&aacute;lido"},
      {conf + "x", "2024-03-07 10:00:01", "no es v&aacute;lido"},
      {conf, "2024-03-07 16:00:01", "caducado"},
      {conf, "2024-03-09 10:00:00", "caducado"},
      {conf, "2024-03-07 09:59:00", "caducado"},  // before the request
  };
  for (const Caso& c : casos)
    EXPECT_TRUE(Tiene(ConfirmaDNI(kLocal, c.confirma, c.ahora), c.texto)) << c.confirma << " " << c.ahora;
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM WEBDniAcceso WHERE dni='00000077' AND intentos IS NULL"), "1");
  // An unknown DNI with an empty text is no date error.
  EXPECT_TRUE(Tiene(ConfirmaDNI("999", "", "2024-03-07 10:00:01"), "no es v&aacute;lido"));
  // Exactly 6 hours: still in time.
  EXPECT_TRUE(Tiene(ConfirmaDNI(kLocal, conf, "2024-03-07 16:00:00"), "activada"));
}

TEST_P(Portal, RegistrationRefusesBadInput) {
  Servidor smtp(kScripts + "smtp_sink.py", {"127.0.0.1", "0"});
  site->Write("WEBMAIL.txt", WebMail(smtp.Puerto()));
  struct Caso {
    std::string dni, email, code, texto;
  } casos[] = {
      {kLocal, "@example.org", "DEMO77", "Email &quot;@example.org&quot; err\xF3neo"},
      {kLocal, "sinarroba", "DEMO77", "err\xF3neo"},
      {kLocal, "a@example.org\r\nSMTPSRV=10.0.0.1", "DEMO77", "err\xF3neo"},
      {kLocal, "a@example.org,b@example.org", "DEMO77", "err\xF3neo"},
      {kLocal, "a@example.org", "demo77", "no corresponde"},
      {"<b>X\"</b>", "a@example.org", "DEMO77", "El DNI &lt;B&gt;X&quot;&lt;/B&gt; no figura"},
  };
  for (const Caso& c : casos) {
    const Answer a = Registra(c.dni, "p", c.email, c.code);
    EXPECT_TRUE(Tiene(a, c.texto)) << c.email << "\n" << a.body;
  }
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM WEBDniAcceso WHERE dni='00000077' AND intentos IS NULL"), "0");
  // The form after a bad e-mail keeps the DNI, the e-mail (escaped) and the
  // mail choice as typed; never the password nor the access code.
  const Answer mal = Post("ACCION=REGISTROWEB&USR=" + cgi::Encode(kLocal) + "&PWD=Secreto9&CODE=DEMO77&PUBLI=X&EMAIL=" +
                          cgi::Encode("ana\"x@"));
  EXPECT_TRUE(Tiene(mal, "name=\"USR\" maxlength=\"20\" value=\"" + std::string(kLocal) + "\">")) << mal.body;
  EXPECT_TRUE(Tiene(mal, "name=\"EMAIL\" maxlength=\"120\" value=\"ana&quot;x@\">")) << mal.body;
  EXPECT_TRUE(Tiene(mal, "name=\"PUBLI\" value=\"X\" checked>")) << mal.body;
  EXPECT_FALSE(Tiene(mal, "Secreto9") || Tiene(mal, "DEMO77") || Tiene(mal, "[PUBLI]"));
  EXPECT_FALSE(Tiene(Registra(kLocal, "p", "sinarroba", "DEMO77"), " checked>"));
  // Wrong access codes are limited: after 15 the right one is refused too.
  for (int i = 0; i < 14; ++i) Registra(kLocal, "p", "a@example.org", "MAL" + std::to_string(i));
  EXPECT_TRUE(Tiene(Registra(kLocal, "p", "a@example.org", "DEMO77"), "no corresponde"));
  EXPECT_EQ(smtp.Fichero("mail1.eml", 500), "");
  // A remote account registers with its access code; PACIENTE wins over it.
  site->Sql("INSERT INTO WEBDniAccesoB (dni, numero, HOST) VALUES ('900003', 'K9', 'C01')");
  EXPECT_TRUE(Tiene(Registra("900003", "p", "a@example.org", "K9"), "no corresponde"));
  const Answer b = Registra("R1000002Y", "Nueva2", "luis@example.org", "K1002");
  EXPECT_TRUE(Tiene(b, "Correo enviado")) << b.body;
  EXPECT_EQ(Sql("SELECT email FROM WEBDniAccesoB WHERE dni='R1000002Y' AND intentos IS NULL"), "luis@example.org");
  EXPECT_NE(smtp.Fichero("mail1.eml").find("RCPT: luis@example.org"), std::string::npos);
}

// The registration page says that mail went only when the mail server took
// it: an address that SMTP does not take, a mailbox the server refuses and a
// description without recipient get an error page, no "Correo enviado".
TEST_P(Portal, RegistrationSaysMailWentOnlyWhenTheServerTookIt) {
  Servidor smtp(kScripts + "smtp_sink.py", {"127.0.0.1", "0"});
  ASSERT_GT(smtp.Puerto(), 0);
  const std::string asunto = "Confirmación de su cuenta del laboratorio de análisis clínicos, con ñ y más texto"_w;
  site->Write("WEBMAIL.txt", std::regex_replace(WebMail(smtp.Puerto()), std::regex("asunto=Confirme su cuenta"), "asunto=" + asunto));
  struct Caso {
    std::string email, texto;
  } casos[] = {
      {"elena.pe\xF1" "a@example.org", "err\xF3neo"},
      {"rechazado@example.org", "No se ha podido enviar el correo de confirmaci\xF3n a rechazado@example.org"},
  };
  for (const Caso& c : casos) {
    const Answer a = Registra(kLocal, "p", c.email, "DEMO77");
    EXPECT_TRUE(Tiene(a, c.texto)) << c.email << "\n" << a.body;
    EXPECT_FALSE(Tiene(a, "Correo enviado")) << c.email;
  }
  EXPECT_EQ(smtp.Fichero("mail1.eml", 500), "");
  // No recipient in the description: nothing is sent, nothing said sent.
  site->Write("WEBMAIL.txt", std::regex_replace(WebMail(smtp.Puerto()), std::regex("a=\\[EMAIL\\]\r\n"), ""));
  const Answer b = Registra(kLocal, "p", "elena@example.org", "DEMO77");
  EXPECT_FALSE(Tiene(b, "Correo enviado")) << b.body;
  EXPECT_TRUE(Tiene(b, "No se ha podido enviar")) << b.body;
  EXPECT_EQ(smtp.Fichero("mail1.eml", 300), "");
  // A mail the server takes: a Message-ID, and the long subject and the
  // recipient's name as encoded words of at most 75 characters.
  site->Write("WEBMAIL.txt", std::regex_replace(WebMail(smtp.Puerto()), std::regex("asunto=Confirme su cuenta"), "asunto=" + asunto));
  const Answer c = Registra(kLocal, "p", "elena.pena@example.org", "DEMO77");
  EXPECT_TRUE(Tiene(c, "Correo enviado")) << c.body;
  const std::string eml = smtp.Fichero("mail1.eml");
  ASSERT_FALSE(eml.empty()) << site->Logs();
  const std::string cabeza = eml.substr(0, eml.find("\r\n\r\n"));
  EXPECT_TRUE(std::regex_search(cabeza, std::regex("\r\nMessage-ID: <[0-9a-f]{32}\\.[0-9]+@example\\.org>\r\n")))
      << cabeza;
  const std::size_t s = cabeza.find("\r\nSubject: ");
  ASSERT_NE(s, std::string::npos) << cabeza;
  // The subject's lines: the first and those folded after it.
  std::size_t fin = s + 2;
  while ((fin = cabeza.find("\r\n", fin)) != std::string::npos && fin + 2 < cabeza.size() && cabeza[fin + 2] == ' ')
    fin += 2;
  const std::string subject = cabeza.substr(s + 11, fin == std::string::npos ? std::string::npos : fin - s - 11);
  const std::regex palabra("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?=");
  std::string decodificado;
  int palabras = 0;
  for (auto i = std::sregex_iterator(subject.begin(), subject.end(), palabra); i != std::sregex_iterator(); ++i) {
    EXPECT_LE(i->length(0), 75) << i->str(0);
    std::string b64 = (*i)[1];
    decodificado += rebase64c(b64);
    ++palabras;
  }
  EXPECT_GT(palabras, 1) << subject;
  EXPECT_EQ(cp1252::Utf8To1252(decodificado), asunto) << subject;
  EXPECT_NE(cabeza.find("\r\nTo: =?UTF-8?B?"), std::string::npos) << cabeza;
  EXPECT_NE(cabeza.find("<elena.pena@example.org>"), std::string::npos) << cabeza;
}

TEST_P(Portal, FailedLoginsAreLimitedAndNewPasswordsConfirmed) {
  Servidor smtp(kScripts + "smtp_sink.py", {"127.0.0.1", "0"});
  site->Write("WEBMAIL.txt", WebMail(smtp.Puerto()));
  // The demo's active account (password PORTAL77).
  EXPECT_TRUE(Tiene(Entra(kLocal, "portal77"), "Sus an&aacute;lisis"));
  EXPECT_TRUE(Tiene(Entra("NADIE", "x"), "no tiene cuenta"));
  for (int i = 0; i < 15; ++i) Entra(kLocal, "mal");
  EXPECT_EQ(Sql("SELECT intentos FROM WEBDniAcceso WHERE dni='00000077'"), "15");
  EXPECT_TRUE(Tiene(Entra(kLocal, "PORTAL77"), "Acceso bloqueado"));
  // New password: the e-mail must match (ignoring case); a wrong one gets
  // the page of a right one, and no mail.
  const Answer no = Post("ACCION=WEBNUEVACLAVE&USR=00000077&PWD=x&EMAIL=" + cgi::Encode("<i>@example.org"));
  EXPECT_TRUE(Tiene(no, "<b>&lt;i&gt;@example.org</b>")) << no.body;
  EXPECT_TRUE(Tiene(no, "Nueva contrase&ntilde;a")) << no.body;
  const Answer si = Post("ACCION=WEBNUEVACLAVE&USR=00000077&PWD=Otra9&EMAIL=ANGELES@example.org", "2024-03-08 09:00:00");
  auto sinCorreo = [](std::string b, const std::string& e) { return b.replace(b.find(e), e.size(), "@"); };
  EXPECT_EQ(sinCorreo(si.body, "ANGELES@example.org"), sinCorreo(no.body, "&lt;i&gt;@example.org"));
  const std::string conf = Confirma(Cuerpo(smtp.Fichero("mail1.eml")));
  ASSERT_FALSE(conf.empty());
  EXPECT_EQ(smtp.Fichero("mail2.eml", 300), "");
  // The account stays active until the mail's link comes back.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM WEBDniAcceso WHERE dni='00000077' AND intentos IS NULL"), "0");
  EXPECT_TRUE(Tiene(ConfirmaDNI(kLocal, conf, "2024-03-08 09:30:00"), "activada"));
  EXPECT_TRUE(Tiene(Entra(kLocal, "otra9", "2024-03-08 09:31:00"), "Acceso bloqueado"));
}

// A request for a new password tells nothing: an unknown DNI, a known DNI
// with a wrong e-mail and the right pair get the same page, byte for byte
// but for the values typed; only the right pair gets a mail, after the
// answer, and its words are those of a new password (someone asked for
// it; ignore it otherwise), as are the pages of its road.
TEST_P(Portal, NewPasswordAnswersEveryCaseAlikeAndOnlyTheRightOneIsMailed) {
  Servidor smtp(kScripts + "smtp_sink.py", {"127.0.0.1", "0"});
  site->Write("WEBMAIL.txt", WebMail(smtp.Puerto()));
  const std::string t0 = "2024-03-08 09:00:00";
  struct Caso {
    const char *que, *dni, *email;
  } casos[] = {{"unknown DNI", "X9999999Z", "angeles@example.org"},
               {"wrong e-mail", kLocal, "otra.persona@example.org"},
               {"remote account, wrong e-mail", "R1000001X", "angeles@example.org"},
               {"right pair", kLocal, "Angeles@Example.org"}};
  std::string primera;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    const Answer a = Post("ACCION=WEBNUEVACLAVE&USR=" + std::string(c.dni) + "&PWD=Nueva55&EMAIL=" + cgi::Encode(c.email), t0);
    EXPECT_EQ(a.status, 200);
    std::string b = a.body;
    for (const std::string& v : {std::string(c.email), std::string(c.dni)}) {
      ASSERT_NE(b.find(v), std::string::npos) << b;
      for (std::size_t p; (p = b.find(v)) != std::string::npos;) b.replace(p, v.size(), "@@");
    }
    if (primera.empty()) primera = b;
    EXPECT_EQ(b, primera);
    EXPECT_NE(b.find("Nueva contrase&ntilde;a</h1>"), std::string::npos) << b;
    EXPECT_EQ(b.find("confirma"), std::string::npos) << b;
  }
  // One mail, to the account's address, in the words of a new password.
  const std::string correo = smtp.Fichero("mail1.eml");
  ASSERT_FALSE(correo.empty());
  EXPECT_EQ(smtp.Fichero("mail2.eml", 500), "");
  EXPECT_NE(correo.find("RCPT: Angeles@Example.org"), std::string::npos) << correo;
  EXPECT_NE(correo.find("Subject: Nueva clave de su cuenta del laboratorio"), std::string::npos) << correo;
  const std::string cuerpo = Cuerpo(correo);
  EXPECT_NE(cuerpo.find("Alguien ha pedido una nueva contrase&ntilde;a para la cuenta del DNI 00000077"),
            std::string::npos) << cuerpo;
  EXPECT_NE(cuerpo.find("Si no la ha pedido usted, no abra el enlace"), std::string::npos) << cuerpo;
  EXPECT_EQ(cuerpo.find("confirmar la cuenta"), std::string::npos) << cuerpo;
  // Its link activates the new password, and the page says so.
  const std::string conf = Confirma(cuerpo);
  ASSERT_FALSE(conf.empty()) << cuerpo;
  const Answer hecho = ConfirmaDNI(kLocal, conf, "2024-03-08 09:10:00");
  EXPECT_TRUE(Tiene(hecho, "Nueva contrase&ntilde;a activada")) << hecho.body;
  EXPECT_FALSE(Tiene(hecho, "Cuenta activada"));
  EXPECT_TRUE(Tiene(Entra(kLocal, "nueva55", "2024-03-08 09:11:00"), "Sus an&aacute;lisis"));
  // A registration keeps its own words.
  Registra("R1000002Y", "Remota3", "luis@example.org", "K1002", t0);
  const std::string registro = smtp.Fichero("mail2.eml");
  EXPECT_NE(registro.find("Subject: Confirme su cuenta"), std::string::npos) << registro;
  EXPECT_TRUE(Tiene(ConfirmaDNI("R1000002Y", Confirma(Cuerpo(registro)), "2024-03-08 09:10:00"), "Cuenta activada"));
}

// A web server may end the program as soon as its answer closes (lighttpd
// sends it SIGTERM at once; other servers end its process group): the work
// that the new password leaves for after the answer is done whole all the
// same, the mail sent or its failure logged.
TEST_P(Portal, NewPasswordIsDoneWholeWhenTheServerEndsTheProgramAtItsAnswer) {
  Servidor smtp(kScripts + "smtp_sink.py", {"127.0.0.1", "0"});
  ASSERT_GT(smtp.Puerto(), 0);
  auto pide = [&](const std::string& email, const std::string& ahora) {
    cgi::Request r;
    r.method = "POST";
    r.body = "ACCION=WEBNUEVACLAVE&USR=" + std::string(kLocal) + "&PWD=Nueva55&EMAIL=" + cgi::Encode(email);
    r.env = {{"YRWEB_NOW", ahora}};
    r.terminaAlResponder = true;
    return site->Run(r);
  };
  site->Write("WEBMAIL.txt", WebMail(smtp.Puerto()));
  const Answer a = pide("angeles@example.org", "2024-03-08 09:00:00");
  EXPECT_EQ(a.status, 200);
  EXPECT_TRUE(Tiene(a, "Nueva contrase&ntilde;a</h1>")) << a.body;
  const std::string correo = smtp.Fichero("mail1.eml");
  ASSERT_FALSE(correo.empty()) << site->Logs();
  const std::string conf = Confirma(Cuerpo(correo));
  ASSERT_FALSE(conf.empty()) << correo;
  EXPECT_TRUE(Tiene(ConfirmaDNI(kLocal, conf, "2024-03-08 09:10:00"), "Nueva contrase&ntilde;a activada"));
  EXPECT_TRUE(Tiene(Entra(kLocal, "nueva55", "2024-03-08 09:11:00"), "Sus an&aacute;lisis"));
  // A mail server that is not there: the failure reaches the log.
  site->Write("WEBMAIL.txt", WebMail(1));
  pide("angeles@example.org", "2024-03-08 10:00:00");
  std::string logs;
  for (int i = 0; i < 100 && logs.find("Error enviando correo") == std::string::npos; ++i) {
    usleep(100000);
    logs = site->Logs();
  }
  EXPECT_NE(logs.find("Error enviando correo"), std::string::npos) << logs;
}

// A new password waits for its mail: the old one keeps working until the
// link comes back, the link works once, a wrong e-mail gets the page of a
// right one, and requests are counted as logins are.
TEST_P(Portal, NewPasswordWaitsForItsMailAndItsLinkWorksOnce) {
  Servidor smtp(kScripts + "smtp_sink.py", {"127.0.0.1", "0"});
  site->Write("WEBMAIL.txt", WebMail(smtp.Puerto()));
  const std::string t0 = "2024-03-08 09:00:00", t1 = "2024-03-08 09:10:00";
  auto pide = [&](const std::string& email, const std::string& pwd) {
    return Post("ACCION=WEBNUEVACLAVE&USR=00000077&PWD=" + pwd + "&EMAIL=" + cgi::Encode(email), t0);
  };
  const Answer mala = pide("intruso@example.org", "Intrusa1");
  const Answer buena = pide("angeles@example.org", "Nueva5");
  auto sinCorreo = [](std::string b, const std::string& e) { return b.replace(b.find(e), e.size(), "@"); };
  EXPECT_EQ(sinCorreo(mala.body, "intruso@example.org"), sinCorreo(buena.body, "angeles@example.org"));
  const std::string correo = smtp.Fichero("mail1.eml");
  EXPECT_NE(correo.find("RCPT: angeles@example.org"), std::string::npos) << correo;
  EXPECT_EQ(smtp.Fichero("mail2.eml", 300), "");
  const std::string conf = Confirma(Cuerpo(correo));
  ASSERT_FALSE(conf.empty());
  // Before the link: the old password logs in, the new one does not.
  EXPECT_TRUE(Tiene(Entra(kLocal, "PORTAL77", t1), "Sus an&aacute;lisis"));
  EXPECT_TRUE(Tiene(Entra(kLocal, "nueva5", t1), "no es correcta"));
  // The link: the new password in force, the old one gone.
  EXPECT_TRUE(Tiene(ConfirmaDNI(kLocal, conf, t1), "activada"));
  EXPECT_TRUE(Tiene(Entra(kLocal, "NUEVA5", t1), "Sus an&aacute;lisis"));
  EXPECT_TRUE(Tiene(Entra(kLocal, "portal77", t1), "no es correcta"));
  // The same link again: refused, nothing changes.
  EXPECT_TRUE(Tiene(ConfirmaDNI(kLocal, conf, t1), "no es v&aacute;lido"));
  EXPECT_TRUE(Tiene(Entra(kLocal, "nueva5", t1), "Sus an&aacute;lisis"));
  // A registration link works once too.
  Registra("R1000002Y", "Remota3", "luis@example.org", "K1002", t0);
  const std::string reg = Confirma(Cuerpo(smtp.Fichero("mail2.eml")));
  ASSERT_FALSE(reg.empty());
  EXPECT_TRUE(Tiene(ConfirmaDNI("R1000002Y", reg, t1), "activada"));
  EXPECT_TRUE(Tiene(ConfirmaDNI("R1000002Y", reg, t1), "no es v&aacute;lido"));
  // Wrong e-mails are limited like logins: after 15 the right one is refused
  // too, and no mail goes out.
  for (int i = 0; i < 15; ++i) pide("otro" + std::to_string(i) + "@example.org", "Intrusa1");
  EXPECT_TRUE(Tiene(pide("angeles@example.org", "Intrusa1"), "Acceso bloqueado"));
  EXPECT_EQ(smtp.Fichero("mail3.eml", 300), "");
  EXPECT_TRUE(Tiene(Entra(kLocal, "nueva5", t1), "Sus an&aacute;lisis"));
}

TEST_P(Portal, MailOverStartTlsWithAVerifiedCertificate) {
  if (geteuid() != 0) GTEST_SKIP() << "port 587 needs root";
  // Port 587 on a loopback address of this test's own.
  const std::string host = "127.0." + std::to_string(1 + getpid() % 250) + "." + std::to_string(2 + (GetParam() == Base::PostgreSQL));
  char plantilla[] = "/tmp/yrweb-cert-XXXXXX";
  const std::string d = std::string(mkdtemp(plantilla)) + "/";
  ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -keyout " + d + "k.pem -out " + d +
                         "c.pem -days 2 -subj /CN=" + host + " -addext subjectAltName=IP:" + host + " 2>/dev/null")
                            .c_str()),
            0);
  Servidor smtp(kScripts + "smtp_sink.py", {host, "587", d + "c.pem", d + "k.pem"});
  ASSERT_EQ(smtp.Puerto(), 587);
  site->Write("ca.pem", LeeFichero(d + "c.pem"));
  (void)!std::system(("rm -rf '" + d + "'").c_str());
  auto mail = [&](const std::string& extra) {
    return "a=[EMAIL]\r\ncorreo=laboratorio@example.org\r\nasunto=Cuenta\r\nSMTPSRV=" + host +
           "\r\nPORT=587\r\nSMTPUSR=user\r\nSMTPPWD=s3cret\r\n" + extra + "texto:\r\n<p>[CONF]</p>\r\n";
  };
  // 587 forces TLS 1 with STARTTLS whatever SSL says; the certificate is
  // trusted by the setting and verified.
  site->Write("WEBMAIL.txt", mail("SSL=SSL3\r\nCERTIFICADOS=ca.pem\r\n"));
  EXPECT_TRUE(Tiene(Registra(kLocal, "p", "a@example.org", "DEMO77"), "Correo enviado"));
  const std::string eml = smtp.Fichero("mail1.eml");
  EXPECT_NE(eml.find("TLS: 1"), std::string::npos) << eml << site->Logs();
  EXPECT_NE(eml.find("LOGIN: user"), std::string::npos) << eml;
  EXPECT_NE(eml.find("RCPT: a@example.org"), std::string::npos) << eml;
  // Not trusted: the mail fails, and the page says so.
  site->Write("WEBMAIL.txt", mail(""));
  const Answer b = Registra(kLocal, "p", "b@example.org", "DEMO77");
  EXPECT_FALSE(Tiene(b, "Correo enviado"));
  EXPECT_TRUE(Tiene(b, "No se ha podido enviar el correo")) << b.body;
  EXPECT_EQ(smtp.Fichero("mail2.eml", 1500), "");
  // A server that is not there: the page says so too.
  site->Write("WEBMAIL.txt", "a=[EMAIL]\r\ncorreo=l@example.org\r\nSMTPSRV=127.0.0.1\r\nPORT=1\r\nSSL=nada\r\ntexto:\r\n");
  const Answer c = Registra(kLocal, "p", "c@example.org", "DEMO77");
  EXPECT_FALSE(Tiene(c, "Correo enviado"));
  EXPECT_TRUE(Tiene(c, "No se ha podido enviar el correo")) << c.body;
  const std::string logs = site->Logs();
  EXPECT_NE(logs.find("Metodo SSL \"nada\" no encontrado"), std::string::npos);
  EXPECT_NE(logs.find("Error enviando correo"), std::string::npos);
  EXPECT_NE(logs.find("Puerto: 587"), std::string::npos);
  EXPECT_EQ(logs.find("s3cret"), std::string::npos);
}

// The remote report service: a remote account's list, its report links,
// the service's answers and failures, and a web user's remote profile.
TEST_P(Portal, RemoteAccountsAndTheRemoteList) {
  char plantilla[] = "/tmp/yrweb-pdf-XXXXXX";
  const std::string d = std::string(mkdtemp(plantilla)) + "/";
  std::string pdf = "%PDF-1.4\n";
  for (int i = 0; i < 6000; ++i) pdf += static_cast<char>((i * 7919) % 256);
  { std::ofstream(d + "r.pdf", std::ios::binary) << pdf; }
  Servidor soap(kScripts + "soap_server.py", {d + "r.pdf"});
  ASSERT_GT(soap.Puerto(), 0);
  site->Write("kepla.txt", "IP=127.0.0.1\r\nPORT=" + std::to_string(soap.Puerto()) + "\r\nCENTRO=C01\r\nESPERA=2\r\n");
  const Answer l = Entra("R1000001X", "remoto1");
  ASSERT_TRUE(Tiene(l, "Sus an&aacute;lisis")) << l.body;
  EXPECT_TRUE(Tiene(l, "REMOTO ALONSO, LUIS")) << l.body;
  const std::string req = soap.Fichero("req1.txt");
  EXPECT_NE(req.find("SOAPACTION_OK=True"), std::string::npos) << req;
  EXPECT_NE(req.find("LENGTH_OK=True"), std::string::npos) << req;
  EXPECT_NE(req.find("ENDS_CRLFCRLF=True"), std::string::npos) << req;
  EXPECT_NE(req.find("HOST=127.0.0.1\n"), std::string::npos) << req;
  EXPECT_NE(req.find("<Parametros>R1000001X</Parametros><Centro>C01</Centro>"), std::string::npos) << req;
  // Newest first; pictures by the service's state; every row links to the report.
  const std::size_t a = l.body.find(">7003<"), b = l.body.find(">7002<"), c = l.body.find(">7001<");
  ASSERT_TRUE(a != std::string::npos && b != std::string::npos && c != std::string::npos) << l.body;
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  std::string kode, id;
  cgi::CadaLectura(l.body,
                   "<img src=\"ok.png\" alt=\"Resultados validados\"></td><td align=\"right\">7001</td><td "
                   "align=\"right\">1/Mar/2024</td><td>&nbsp;</td><td>REMOTO ALONSO, LUIS</td><td></td><td><a "
                   "href=\"yrweb?ACCION=INFORMEKEPLA&KODE=",
                   [&](cgi::Lectura& f) {
                     std::string k, s;
                     if (!kode.empty() || !f.Serie(cgi::HexMayuscula, 1, &k) || !f.Texto("&CENTRO=C01&SESSION=") ||
                         !f.Serie(cgi::NoComilla, 1, &s) ||
                         !f.Texto("\" target=_BLANK><img src=\"pdf.png\" alt=\"Informe de 7001 del 1/Mar/2024\">"))
                       return false;
                     kode = k;
                     id = s;
                     return true;
                   });
  ASSERT_FALSE(kode.empty()) << l.body;
  auto informe = [&](const std::string& k, const std::string& centro) {
    return Post("ACCION=INFORMEKEPLA&KODE=" + k + "&CENTRO=" + centro + "&SESSION=" + id, "2024-03-07 17:01:00");
  };
  const Answer r = informe(kode, "C01");
  EXPECT_TRUE(r.body == pdf) << r.body.substr(0, 300) << site->Logs().substr(site->Logs().size() > 3000 ? site->Logs().size() - 3000 : 0);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM WEBDNILOG WHERE dni='R1000001X' AND tipo='Visualiza informe' AND sid=7001"), "1");
  const std::string pedido = soap.Fichero("req3.txt");
  EXPECT_NE(pedido.find("SOAPACTION_OK=True"), std::string::npos) << pedido;
  EXPECT_NE(pedido.find("LENGTH_OK=True"), std::string::npos) << pedido;
  EXPECT_NE(pedido.find("<Parametros>7001|20240301</Parametros>"), std::string::npos) << pedido;
  // An unknown analysis (ERRORANALISIS in mixed case), an answer that is not Base64.
  const std::string k2 = esconde::Cifra(Claves().kode, 7002, 20240303), k3 = esconde::Cifra(Claves().kode, 7003, 20240305);
  EXPECT_TRUE(Tiene(informe(k2, "C01"), "\xA1" "An\xE1lisis no encontrado!"));
  EXPECT_TRUE(Tiene(informe(k3, "C01"), "no est\xE1 disponible"));
  // Another centre, an analysis that is not the DNI's: refused.
  EXPECT_TRUE(Tiene(informe(kode, "C02"), "Acceso no v\xE1lido"));
  EXPECT_TRUE(Tiene(informe(esconde::Cifra(Claves().kode, 7999, 20240301), "C01"), "Acceso no v\xE1lido"));
  // A web user whose condition points to the service lists its rows.
  site->Sql("INSERT INTO WEBGRUPOS (CODIGO, DESCRIPCION, PARAMETROS, INTENTOS) VALUES ('REMOTOS', 'Remotos', "
            "'SQLWHERE=DEMO0=''#PERF/C01''\nCONSULTA=S', 0)");
  site->Sql("UPDATE WEBUSR SET GRUPO='REMOTOS' WHERE CODIGO='MED1'");
  site->Write("sesion/20240307100000_MED1.0123456789abcdef0123456789abcdef.AUTH",
              "USR=MED1\r\nIP=127.0.0.1\r\nFECHA=20240307\r\nHORA=100000\r\nTUSR=0\r\nCONDICION=DEMO0='#PERF/C01'\r\n");
  const Answer lista = Post("ACCION=LISTA&FECHA=20240301&NOMBRE=uno|Perfil=X&SESIONID=20240307100000_MED1."
                            "0123456789abcdef0123456789abcdef",
                            "2024-03-07 10:01:00");
  EXPECT_TRUE(Tiene(lista, "UNO, ANA")) << lista.body.substr(0, 3000);
  std::string listado;
  for (int i = 1; i <= 12; ++i) {
    const std::string t = soap.Fichero("req" + std::to_string(i) + ".txt", 50);
    if (t.find("Perfil=PERF") != std::string::npos) listado = t;
  }
  EXPECT_NE(listado.find("<Parametros>Perfil=PERF|FechaInicio=20240301|FechaFin=20240301|Apellidos=UNOPERFIL=X"
                         "</Parametros><Centro>C01</Centro>"),
            std::string::npos)
      << listado;
  // Each remote analysis in its cells, with the link to its report in the
  // profile's centre; the link downloads the report from the service.
  const std::string sesionMed = "20240307100000_MED1.0123456789abcdef0123456789abcdef";
  for (const auto& [sid, fecha, dia] : {std::tuple{"7101", "1/Mar/2024", 20240301}, {"7201", "3/Mar/2024", 20240303}}) {
    // The row's cells, then on the same line the first report link of the
    // profile's centre and session.
    const std::string marca = "<a href=\"yrweb?ACCION=INFORMEKEPLA&amp;KODE=";
    std::string codigo;
    cgi::CadaLectura(lista.body, std::string("<TD align=\"right\">") + sid + "</TD><TD align=\"right\">" + fecha + "</TD>",
                     [&](cgi::Lectura& f) {
                       std::string k;
                       if (!codigo.empty() || !f.Luego(cgi::NoFinLinea, marca, [&](cgi::Lectura& e) {
                             return e.Texto(marca) && e.Serie(cgi::HexMayuscula, 1, &k) &&
                                    e.Texto("&amp;CENTRO=C01&amp;SESSION=" + sesionMed + "\" target=_BLANK>");
                           }))
                         return false;
                       codigo = k;
                       return true;
                     });
    ASSERT_FALSE(codigo.empty()) << sid << "\n" << lista.body.substr(0, 4000);
    EXPECT_EQ(codigo, esconde::Cifra(Claves().kode, std::stoll(sid), dia)) << sid;
    const Answer enlace = Post("ACCION=INFORMEKEPLA&KODE=" + codigo + "&CENTRO=C01&SESSION=" + sesionMed,
                               "2024-03-07 10:01:30");
    EXPECT_TRUE(enlace.body == pdf) << sid << " " << enlace.body.substr(0, 300);
  }
  // The web user opens a report of his profile's list; not one outside it.
  site->Sql("UPDATE WEBDniAccesoB SET HOST='C01' WHERE dni='R1000001X'");
  const Answer propio = Post("ACCION=INFORMEKEPLA&KODE=" + esconde::Cifra(Claves().kode, 7101, 20240301) +
                                 "&SESSION=20240307100000_MED1.0123456789abcdef0123456789abcdef",
                             "2024-03-07 10:02:00");
  EXPECT_TRUE(propio.body == pdf) << propio.body.substr(0, 300);
  // Service failures: no answer within the limit, an answer that is not
  // well-formed, a closed connection: an empty list, in time (ESPERA is 2 s a
  // call; without it a call may take 30 s: the bound leaves room for slow
  // sanitizer builds).
  for (const char* dni : {"NUNCA", "NOXML", "CIERRA"}) {
    site->Sql(std::string("INSERT INTO WEBDniAccesoB (dni, pwd, intentos, HOST) VALUES ('") + dni + "', 'x', 0, 'C01')");
    const auto t0 = std::chrono::steady_clock::now();
    const Answer f = Entra(dni, "x");
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_TRUE(Tiene(f, "Sus an&aacute;lisis")) << dni << f.body;
    EXPECT_FALSE(Tiene(f, "INFORMEKEPLA")) << dni;
    EXPECT_LT(s, 20) << dni;
  }
  (void)!std::system(("rm -rf '" + d + "'").c_str());
}

// What a service built with another SOAP stack may send: a result text and
// no stream, a null stream, an answer in UTF-16, "<NIF />", fields left out,
// blanks between analyses, a SOAP fault. No report but a PDF goes out, and
// only a report that went out is recorded as seen; each value is its own
// record's; a fault is a service that does not answer.
TEST_P(Portal, AnswersOfAnotherSoapStack) {
  Servidor soap(kScripts + "soap_server.py", {"/dev/null"});
  ASSERT_GT(soap.Puerto(), 0);
  site->Write("kepla.txt", "IP=127.0.0.1\r\nPORT=" + std::to_string(soap.Puerto()) + "\r\nCENTRO=C01\r\nESPERA=5\r\n");
  site->Sql("INSERT INTO WEBDniAccesoB (dni, pwd, intentos, HOST) VALUES ('R1000003Z', 'x', 0, 'C01')");
  const Answer l = Entra("R1000003Z", "x");
  // The three analyses, blanks and line ends between them; the one without
  // a state has no picture, not the next one's.
  for (const char* ref : {"7004", "7005", "7006"})
    EXPECT_TRUE(Tiene(l, std::string("<td align=\"right\">") + ref + "</td>")) << ref << "\n" << l.body;
  EXPECT_TRUE(Tiene(l, "<td align=\"center\"></td><td align=\"right\">7005</td>")) << l.body;
  EXPECT_TRUE(Tiene(l, "<td align=\"center\"><img src=\"printer.png\" alt=\"Resultados informados\"></td><td align=\"right\">7006</td>")) << l.body;
  const std::vector<std::string> sesiones = cgi::Entre(l.body, "SESSION=", cgi::NoComilla, "\"", 1);
  ASSERT_FALSE(sesiones.empty());
  const std::string id = sesiones.front();
  auto informe = [&](long long sid, int fecha) {
    return Post("ACCION=INFORMEKEPLA&KODE=" + esconde::Cifra(Claves().kode, sid, fecha) + "&CENTRO=C01&SESSION=" + id,
                "2024-03-07 17:01:00");
  };
  // A result text without a stream, a null stream: not available, nothing
  // recorded; an unknown analysis said in UTF-16: not found.
  for (const auto& [sid, fecha] : {std::pair{7004LL, 20240201}, {7005LL, 20240202}}) {
    const Answer a = informe(sid, fecha);
    EXPECT_NE(a.Header("content-type"), "application/pdf") << sid;
    EXPECT_TRUE(Tiene(a, "no est\xE1 disponible")) << sid << " " << a.body.substr(0, 300);
  }
  const Answer u = informe(7006, 20240203);
  EXPECT_TRUE(Tiene(u, "\xA1" "An\xE1lisis no encontrado!")) << u.body.substr(0, 300);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM WEBDNILOG WHERE dni='R1000003Z' AND tipo='Visualiza informe'"), "0");
  // A SOAP fault on the portal's list: the service does not answer.
  site->Sql("INSERT INTO WEBDniAccesoB (dni, pwd, intentos, HOST) VALUES ('FALLO', 'x', 0, 'C01')");
  const Answer f = Entra("FALLO", "x");
  EXPECT_TRUE(Tiene(f, "no responde en este momento")) << f.body;
  // A web user's list: UNO's analyses keep UNO's empty NIF, blanks between
  // analyses drop none; a fault says the service does not answer.
  auto lista = [&](const std::string& perfil) { return Post(ListaRemota(perfil), "2024-03-07 10:01:00"); };
  const Answer net = lista("NET");
  for (const char* ref : {"7301", "7302", "7303"})
    EXPECT_TRUE(Tiene(net, std::string("<TD align=\"right\">") + ref + "</TD>")) << ref << "\n" << net.body.substr(0, 4000);
  std::size_t veces = 0;
  for (std::size_t p = net.body.find("22222222J"); p != std::string::npos; p = net.body.find("22222222J", p + 1)) ++veces;
  EXPECT_EQ(veces, 1u) << net.body.substr(0, 4000);
  const Answer fallo = lista("FALLO");
  EXPECT_TRUE(Tiene(fallo, "no responde en este momento")) << fallo.body.substr(0, 3000);
  // Nor can a report link be checked then: not available, not refused as
  // another patient's.
  const Answer enlace = Post("ACCION=INFORMEKEPLA&KODE=" + esconde::Cifra(Claves().kode, 7301, 20240301) +
                                 "&CENTRO=C01&SESSION=20240307100000_MED1.0123456789abcdef0123456789abcdef",
                             "2024-03-07 10:01:30");
  EXPECT_TRUE(Tiene(enlace, "no est\xE1 disponible")) << enlace.body.substr(0, 300);
  EXPECT_FALSE(Tiene(enlace, "Acceso no v\xE1lido")) << enlace.body.substr(0, 300);
}

// Hostile answers of the remote service: entities of a document type (grown
// to gigabytes when expanded, or a file of the machine) and an element of
// 50,000 attributes give the page without rows, and a list of many analyses is read in one pass or, past the size the
// parser takes, refused; each request within a bound on its processor time.
TEST_P(Portal, HostileRemoteAnswers) {
  Servidor soap(kScripts + "soap_server.py", {"/dev/null"});
  ASSERT_GT(soap.Puerto(), 0);
  site->Write("kepla.txt", "IP=127.0.0.1\r\nPORT=" + std::to_string(soap.Puerto()) + "\r\nCENTRO=C01\r\nESPERA=60\r\n");
  auto pide = [&](const std::string& cuerpo, const std::string& ahora) {
    cgi::Request r;
    r.method = "POST";
    r.body = cuerpo;
    r.env = {{"YRWEB_NOW", ahora}};
    r.cpuSegundos = 120;  // generous for the sanitizer build; the old parse took over an hour here
    return site->Run(r);
  };
  for (const char* dni : {"RISAS", "EXTERNA", "ATRIBUTOS"}) {
    site->Sql(std::string("INSERT INTO WEBDniAccesoB (dni, pwd, intentos, HOST) VALUES ('") + dni + "', 'x', 0, 'C01')");
    const Answer f = pide("ACCION=ACCESOWEB&USR=" + std::string(dni) + "&PWD=x", "2024-03-07 17:00:00");
    EXPECT_FALSE(Tiene(f, "7901") || Tiene(f, "REMOTO ALONSO")) << dni;
    EXPECT_EQ(f.exitCode, 0) << dni;
    EXPECT_TRUE(Tiene(f, "Sus an&aacute;lisis")) << dni << f.body.substr(0, 500);
    EXPECT_FALSE(Tiene(f, "INFORMEKEPLA")) << dni;
    EXPECT_FALSE(Tiene(f, "risas")) << dni;
    EXPECT_FALSE(Tiene(f, "root:")) << dni;
  }
  // A web user whose condition points to the service.
  auto lista = [&](const std::string& perfil) { return pide(ListaRemota(perfil), "2024-03-07 10:01:00"); };
  const Answer grande = lista("GRANDE");  // 30,000 analyses, 2.3 MB (the one-pass reader is timed on more in bench/)
  EXPECT_EQ(grande.exitCode, 0);
  const std::string registro = site->Logs();
  EXPECT_TRUE(Tiene(grande, "100001") && Tiene(grande, "100019"))
      << grande.body.substr(0, 3000) << registro.substr(registro.size() > 3000 ? registro.size() - 3000 : 0);
  EXPECT_TRUE(Tiene(grande, "MUCHOS, MIL")) << grande.body.substr(0, 3000);
  const Answer enorme = lista("ENORME");  // 200,000 analyses, 15 MB: too long
  EXPECT_EQ(enorme.exitCode, 0);
  EXPECT_TRUE(Tiene(enorme, "name=\"SESIONID\"")) << enorme.body.substr(0, 3000);
  EXPECT_FALSE(Tiene(enorme, "100001") || Tiene(enorme, "MUCHOS, MIL")) << enorme.body.substr(0, 3000);
  EXPECT_NE(site->Logs().find("Respuesta mayor que el l"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Bases, Portal, testing::Values(Base::SQLite, Base::PostgreSQL),
                         [](const testing::TestParamInfo<Base>& i) { return std::string(cgi::NombreBase(i.param)); });

}  // namespace
