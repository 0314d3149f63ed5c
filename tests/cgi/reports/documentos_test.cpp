// The group's published folder, stored documents, the evolution page and the
// field lookups through the CGI program, on SQLite and PostgreSQL: who reaches
// what (a patient only his own), the page's columns and links, and bad input.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/text/Cp1252.h"
#include "tests/cgi/CgiHarness.h"
#include "tests/cgi/Lectura.h"

using cgi::Answer;
using cgi::Base;
using cgi::Site;

namespace {

const char kAzar[] = ".0123456789abcdef0123456789abcdef";
const std::string kPaciente = "00000250";  // the demo's patient with 25 analyses
const std::time_t kInicio = std::time(nullptr);

std::string Hoy(const char* formato) {
  char buf[32];
  std::strftime(buf, sizeof buf, formato, std::localtime(&kInicio));
  return buf;
}

using cgi::Digito;
using cgi::Entre;
using cgi::NoComilla;

std::size_t Cuenta(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

class DocumentosWeb : public testing::TestWithParam<Base> {
 protected:
  void SetUp() override {
    if (!cgi::BaseDisponible(GetParam())) GTEST_SKIP() << "no PostgreSQL test cluster";
    site = std::make_unique<Site>(GetParam());
    ahora = {{"YRWEB_NOW", Hoy("%Y-%m-%d %H:%M:%S")}};
    struct { const char* usr; int tusr; } sesiones[] = {
        {"ADMIN", 1}, {"MED1", 0}, {"MED2", 0}, {"C01", 2}, {"00000250", -1}, {"00000077", -1}};
    for (const auto& s : sesiones)
      site->Write("sesion/" + Sesion(s.usr) + ".AUTH",
                  std::string("USR=") + s.usr + "\r\nIP=127.0.0.1\r\nFECHA=" + Hoy("%Y%m%d") +
                      "\r\nHORA=" + Hoy("%H%M%S") + "\r\nTUSR=" + std::to_string(s.tusr) + "\r\nVALIDA=S\r\n");
    fecha = Sql("SELECT FECHA FROM ADATOS WHERE SID=96001");
  }
  static std::string Sesion(const std::string& usr) { return Hoy("%Y%m%d") + "115900_" + usr + kAzar; }
  Answer Pide(const std::string& usr, const std::string& accion, const std::string& campos) {
    return site->Get("ACCION=" + accion + "&SESIONID=" + Sesion(usr) + (campos.empty() ? "" : "&" + campos), ahora);
  }
  std::string Sql(const std::string& sql) {
    std::string r = site->Sql(sql);
    while (!r.empty() && (r.back() == '\n' || r.back() == '\r')) r.pop_back();
    return r;
  }
  std::unique_ptr<Site> site;
  std::map<std::string, std::string> ahora;
  std::string fecha;
};

TEST_P(DocumentosWeb, FolderListingNewestNameFirstAndOnlyFoldersUnderThePublishedOne) {
  for (const char* f : {"calendario-recogidas.txt", "instrucciones-muestras.txt", "tarifas.txt"})
    site->Remove(std::string("public/ficheros/") + f);
  for (const char* f : {"b", "a", "c"}) site->Write(std::string("public/ficheros/") + f, f);
  ASSERT_EQ(std::system(("mkdir -p '" + site->Path("public/ficheros/zcarpeta") + "'").c_str()), 0);
  const Answer a = Pide("C01", "DIR", "");
  EXPECT_EQ(Entre(a.body, "<tr><td><a href=\"../public/ficheros/", NoComilla, "\">"),
            (std::vector<std::string>{"c", "b", "a"}))
      << a.body;
  // A name that is markup is written as text and its link encoded.
  site->Write("public/ficheros/x<img src=1 onerror=alert(1)>.txt", "x");
  const Answer b = Pide("C01", "DIR", "");
  EXPECT_EQ(b.body.find("<img src=1"), std::string::npos);
  EXPECT_NE(b.body.find(">x&lt;img src=1 onerror=alert(1)&gt;.txt</a>"), std::string::npos) << b.body;
  EXPECT_NE(b.body.find("x%3Cimg%20src%3D1%20onerror%3Dalert%281%29%3E.txt\""), std::string::npos);
  // A path of several folders under the published one, with either separator.
  ASSERT_EQ(std::system(("mkdir -p '" + site->Path("public/ficheros/sub/dos") + "'").c_str()), 0);
  site->Write("public/ficheros/sub/dos/informe 1.txt", "1");
  site->Write("public/ficheros/sub/dos/acta.txt", "2");
  for (const char* directo : {"ficheros/sub/dos", "ficheros\\sub\\dos"}) {
    Sql(std::string("UPDATE WEBGRUPOS SET PARAMETROS=REPLACE(PARAMETROS, 'DIRECTO=ficheros', 'DIRECTO=") + directo +
        "') WHERE CODIGO='C01'");
    const Answer d = Pide("C01", "DIR", "");
    EXPECT_EQ(Entre(d.body, "<tr><td><a href=\"../public/ficheros/sub/dos/", NoComilla, "\">"),
              (std::vector<std::string>{"informe%201.txt", "acta.txt"}))
        << directo << d.body;
    Sql(std::string("UPDATE WEBGRUPOS SET PARAMETROS=REPLACE(PARAMETROS, 'DIRECTO=") + directo +
        "', 'DIRECTO=ficheros') WHERE CODIGO='C01'");
  }
  // A link inside the published folder that leads out of it.
  site->Write("sesion/secreto.txt", "x");
  ASSERT_EQ(std::system(("ln -s '" + site->Path("sesion") + "' '" + site->Path("public/ficheros/fuera") + "'").c_str()),
            0);
  // Folder settings that leave the published folder, or name none, list nothing.
  for (const char* directo : {"..", "../sesion", "/etc", "ficheros/../..", "vacia", "ficheros/fuera",
                              "ficheros//sub", "ficheros/./sub", "\\etc", "c:ficheros"}) {
    Sql(std::string("UPDATE WEBGRUPOS SET PARAMETROS=REPLACE(PARAMETROS, 'DIRECTO=ficheros', 'DIRECTO=") +
        directo + "') WHERE CODIGO='C01'");
    const Answer c = Pide("C01", "DIR", "");
    EXPECT_EQ(c.body.find("<tr><td><a href="), std::string::npos) << directo << c.body;
    EXPECT_NE(c.body.find("<table class=\"listado\""), std::string::npos) << directo;
    Sql(std::string("UPDATE WEBGRUPOS SET PARAMETROS=REPLACE(PARAMETROS, 'DIRECTO=") + directo +
        "', 'DIRECTO=ficheros') WHERE CODIGO='C01'");
  }
}

TEST_P(DocumentosWeb, StoredDocumentsRawAndBase64WithTheAccessCheck) {
  const std::string campos = "XSID=96001&XFECHA=" + fecha + "&PRUEBA=";
  struct Caso {
    const char* usr;
    std::string prueba;
    std::string espera;  // a text of the PDF, or of the error page
    bool pdf;
  } casos[] = {
      {"MED1", "GLU", "Consentimiento informado del paciente 00000250", true},  // Base64 after "B64"
      {"MED1", "HB", "Electrocardiograma del paciente 00000250", true},         // raw bytes
      {"C01", "hb", "No existe documento", false},  // the test code is taken as it stands
      {"ADMIN", "GLU", "Consentimiento informado", true},
      {"MED1", "CREA", "No existe documento", false},
      {"MED1", "GL'U", "No existe documento", false},
      {"MED2", "GLU", "Acceso denegado al análisis"_w, false},  // another centre's analysis
      {"00000250", "HB", "Electrocardiograma", true},                  // the patient's own document
      {"00000077", "HB", "Acceso denegado al análisis"_w, false},  // another patient's
  };
  for (const auto& c : casos) {
    const Answer a = Pide(c.usr, "PDF", campos + cgi::Encode(c.prueba));
    if (c.pdf) {
      EXPECT_EQ(a.Header("content-type"), "application/pdf") << c.usr << " " << c.prueba << a.body;
      EXPECT_EQ(a.body.rfind("%PDF-1.4", 0), 0u) << c.usr << " " << c.prueba;
      EXPECT_EQ(a.Header("content-disposition"), "filename=\"96001-" + fecha + ".pdf\"");
    } else {
      EXPECT_NE(a.Header("content-type"), "application/pdf") << c.usr << " " << c.prueba;
    }
    EXPECT_NE(a.body.find(c.espera), std::string::npos) << c.usr << " " << c.prueba << "\n" << a.body;
  }
  // Bad analysis numbers: the analysis is not found, cleanly.
  for (const char* sid : {"abc", "-1", "99999999999999999999", "0"}) {
    const Answer a = Pide("MED1", "PDF", std::string("XSID=") + sid + "&XFECHA=" + fecha + "&PRUEBA=GLU");
    EXPECT_NE(a.body.find("no encontrado"), std::string::npos) << sid << a.body;
  }
  // Every served file was sent and deleted; none under a shared name.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DOCUMENTOS WHERE SID=96001"), "2");
  for (const char* f : {"pdf/96001-" , "pdf/D"}) EXPECT_FALSE(site->Exists(f));
  const std::string log = site->Logs();
  EXPECT_NE(log.find("Analisis 96001 - " + fecha), std::string::npos);
}

// The list row of an analysis with stored documents links each of them; the
// link, followed as the page's script posts it, answers the document. Who may
// not see the analysis gets no row, no link, and a refusal when asking by hand.
TEST_P(DocumentosWeb, StoredDocumentsLinkedFromTheListRowOfTheirAnalysis) {
  // SID&date&test of every document link.
  auto enlaces = [&](const std::string& body) {
    std::vector<std::string> r;
    cgi::CadaLectura(body, "href=\"?accion=PDF&amp;XSID=", [&](cgi::Lectura& l) {
      std::string sid, dia, prueba;
      if (!l.Serie(Digito, 1, &sid) || !l.Texto("&amp;XFECHA=") || !l.Serie(Digito, 1, &dia) ||
          !l.Texto("&amp;PRUEBA=") || !l.Serie(cgi::MayusculaODigito, 1, &prueba) || !l.Texto("\""))
        return false;
      r.push_back(sid + "&" + dia + "&" + prueba);
      return true;
    });
    return r;
  };
  const std::string otra = Sql("SELECT FECHA FROM ADATOS WHERE SID=96002");
  struct Caso {
    const char* usr;
    std::string lista;                 // the list asked for
    std::vector<std::string> esperan;  // SID&date&test of each link, in order
    std::vector<std::string> textos;   // a text of each linked document
  } casos[] = {
      {"MED1", "SID=96001", {"96001&" + fecha + "&GLU", "96001&" + fecha + "&HB"},
       {"Consentimiento informado del paciente 00000250", "Electrocardiograma del paciente 00000250"}},
      {"MED1", "SID=96002&FECHA=" + otra, {}, {}},        // an analysis without documents
      {"00000250", "SID=96001", {"96001&" + fecha + "&GLU", "96001&" + fecha + "&HB"},
       {"Consentimiento informado", "Electrocardiograma"}},  // the patient's own analysis
      {"MED2", "SID=96001", {}, {}},                       // another centre's analysis
      {"00000077", "SID=96001", {}, {}},                   // another patient's
  };
  for (const auto& c : casos) {
    const Answer lista = Pide(c.usr, "LISTA", c.lista);
    ASSERT_NE(lista.body.find("<table class=\"listado\""), std::string::npos) << c.usr << "\n" << lista.body;
    const std::vector<std::string> hay = enlaces(lista.body);
    EXPECT_EQ(hay, c.esperan) << c.usr << " " << c.lista;
    EXPECT_EQ(Cuenta(lista.body, "onclick=\"return documento(this)\""), c.esperan.size()) << c.usr;
    for (std::size_t i = 0; i < hay.size() && i < c.textos.size(); ++i) {
      const std::size_t a1 = hay[i].find('&'), a2 = hay[i].rfind('&');
      const Answer doc = Pide(c.usr, "PDF", "XSID=" + hay[i].substr(0, a1) + "&XFECHA=" +
                                                hay[i].substr(a1 + 1, a2 - a1 - 1) + "&PRUEBA=" + hay[i].substr(a2 + 1));
      EXPECT_EQ(doc.Header("content-type"), "application/pdf") << c.usr << " " << hay[i] << doc.body;
      EXPECT_NE(doc.body.find(c.textos[i]), std::string::npos) << c.usr << " " << hay[i];
    }
  }
  for (const char* usr : {"MED2", "00000077"}) {
    const Answer a = Pide(usr, "PDF", "XSID=96001&XFECHA=" + fecha + "&PRUEBA=HB");
    EXPECT_NE(a.Header("content-type"), "application/pdf") << usr;
    EXPECT_NE(a.body.find("Acceso denegado al análisis"_w), std::string::npos) << usr << "\n" << a.body;
  }
  // A document taken off (no longer live) is no longer linked.
  Sql("UPDATE DOCUMENTOS SET BAJA='2001-01-01 00:00:00' WHERE SID=96001 AND PRUEBA='HB'");
  EXPECT_EQ(enlaces(Pide("MED1", "LISTA", "SID=96001").body),
            std::vector<std::string>{"96001&" + fecha + "&GLU"});
}

TEST_P(DocumentosWeb, EvolutionPagesOfTenAnalysesWithTheirLinks) {
  // POS 10: analyses 11 to 20 (newest first), links to positions 0 and 20.
  const Answer a = Pide("MED1", "EVOLUCION", "PID=" + kPaciente + "&POS=10");
  std::vector<std::string> esperadas;
  for (int s = 96011; s <= 96020; ++s) esperadas.push_back(std::to_string(s));
  EXPECT_EQ(Entre(a.body, "<th align=center>", Digito, "<br>", 1), esperadas) << a.body;
  EXPECT_EQ(Entre(a.body, "accion=EVOLUCION&amp;pid=00000250&amp;pos=", Digito, "\"", 1),
            (std::vector<std::string>{"0", "20"}));
  EXPECT_NE(a.body.find("aleft.png"), std::string::npos);
  EXPECT_NE(a.body.find("aright.png"), std::string::npos);
  // The session id is posted by the page's form (and held by the site's header), never part of a link.
  EXPECT_EQ(Cuenta(a.body, Sesion("MED1")), 2u);
  EXPECT_NE(a.body.find("<header class=\"cabecera\" data-sesion=\"" + Sesion("MED1") + "\">"), std::string::npos);
  EXPECT_EQ(a.body.find("SESIONID="), std::string::npos);
  // A page of the site: doctype, language, title, style sheet, the main part.
  EXPECT_EQ(a.body.rfind("<!DOCTYPE html>\r\n<html lang=\"es\"><head><meta charset=\"windows-1252\"><title>", 0), 0u);
  EXPECT_NE(a.body.find("<link rel=\"stylesheet\" href=\"../public/estilo.css\">"), std::string::npos);
  EXPECT_NE(a.body.find("<main><br>"), std::string::npos);
  EXPECT_EQ(a.body.substr(a.body.size() - 29), "</table></main></body></html>");
  EXPECT_NE(a.body.find("MU\xD1OZ GARC\xCD" "A, \xCD\xD1IGO"), std::string::npos);
  EXPECT_NE(a.body.find("<small>" + Hoy("%d/%m/%Y %H:%M") + "</small>"), std::string::npos);
  // Section heads: haematology with its coagulation subsection, biochemistry.
  const std::size_t hem = a.body.find("<b class=\"grande\">Hematología</b>"_w);
  const std::size_t coa = a.body.find("<b>Coagulación</b>"_w);
  const std::size_t bio = a.body.find("<b class=\"grande\">Bioquímica</b>"_w);
  EXPECT_TRUE(hem != std::string::npos && coa > hem && bio > coa && bio != std::string::npos) << a.body;
  EXPECT_NE(a.body.find("<tr><td colspan=11>"), std::string::npos);
  // Glucose of 160 (analyses 11 and 16) is flagged.
  EXPECT_EQ(Cuenta(a.body, "<b class=rojo>160</b>&nbsp;</td>"), 2u);

  // POS 20: analyses 21 to 25, a link back to 10 and none forward.
  const Answer b = Pide("MED1", "EVOLUCION", "PID=" + kPaciente + "&POS=20");
  EXPECT_EQ(Entre(b.body, "<th align=center>", Digito, "<br>", 1),
            (std::vector<std::string>{"96021", "96022", "96023", "96024", "96025"}));
  EXPECT_EQ(Entre(b.body, "pos=", Digito, "\"", 1), std::vector<std::string>{"10"});
  EXPECT_EQ(b.body.find("aright.png"), std::string::npos);
  EXPECT_NE(b.body.find("<tr><td colspan=6>"), std::string::npos);

  // POS 0: the pending creatinine (of the demo's sample "-") shows
  // "Pendiente", though its value is high.
  const Answer c = Pide("MED1", "EVOLUCION", "PID=" + kPaciente);
  EXPECT_NE(c.body.find("<th align=left class=cabeza>Creatinina<br>-</th><td align=right>Pendiente&nbsp;</td>"),
            std::string::npos)
      << c.body;
  EXPECT_EQ(c.body.find("2.50"), std::string::npos);
  EXPECT_EQ(c.body.find("aleft.png"), std::string::npos);
  // Negative, huge or non-numeric positions count as the first.
  for (const char* pos : {"-5", "abc", "99999999999999"}) {
    const Answer d = Pide("MED1", "EVOLUCION", "PID=" + kPaciente + "&POS=" + pos);
    EXPECT_EQ(Entre(d.body, "<th align=center>", Digito, "<br>", 1).size(), 10u) << pos;
    EXPECT_NE(d.body.find(">96001<br>"), std::string::npos) << pos;
  }
  // Nothing of the page or of the list is left in files beside the program.
  EXPECT_FALSE(site->Exists("sacalo.txt"));
  EXPECT_FALSE(site->Exists("evoluciona.txt"));
}

// The database's empty code is the empty text, "-" only on ORACLE: a sample
// "-" is shown as a sample but on ORACLE. A section level is unused when it
// is empty or SQLNULO (the demo writes "-"), whether the database has a root
// section row or not.
TEST_P(DocumentosWeb, EvolutionEmptyCodeIsTheEmptyTextButOnOracle) {
  const std::string ini = site->Read("nucleus.ini");
  const std::size_t tipo = ini.find("\r\nTipo=\r\n");
  ASSERT_NE(tipo, std::string::npos);
  const std::string oracle = std::string(ini).insert(tipo + 7, "ORACLE");
  struct Caso {
    const char* paso;  // what changes before the page is asked for
    bool oracle;
    bool marcas;  // "-" shown as the sample of the rows
  } casos[] = {
      {"the demo's data", false, true},
      {"Tipo ORACLE", true, false},
      {"no root row, empty levels written as the empty text", false, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.paso);
    site->Write("nucleus.ini", c.oracle ? oracle : ini);
    if (std::string(c.paso).rfind("no root", 0) == 0) {
      Sql("DELETE FROM SECCION WHERE SECCION1=''");
      for (const char* k : {"SECCION2", "SECCION3"}) {
        Sql(std::string("UPDATE SECCION SET ") + k + "='' WHERE " + k + "='-'");
        Sql(std::string("UPDATE PRUEBAS SET ") + k + "='' WHERE " + k + "='-'");
      }
      ASSERT_EQ(Sql("SELECT COUNT(*) FROM SECCION WHERE SECCION1='' OR SECCION1='-'"), "0");
    }
    const Answer a = Pide("MED1", "EVOLUCION", "PID=" + kPaciente + "&POS=10");
    // First-level heads with their names, the second level under its own, no empty head.
    const std::size_t hem = a.body.find("<b class=\"grande\">Hematología</b>"_w);
    const std::size_t coa = a.body.find("<tr><td colspan=11><b>Coagulación</b></td></tr>"_w);
    const std::size_t bio = a.body.find("<b class=\"grande\">Bioquímica</b>"_w);
    EXPECT_TRUE(hem != std::string::npos && coa > hem && bio > coa && bio != std::string::npos) << a.body;
    EXPECT_EQ(a.body.find("<b class=\"grande\"></b>"), std::string::npos);
    EXPECT_EQ(a.body.find("<b></b>"), std::string::npos);
    EXPECT_EQ(a.body.find("<b>-</b>"), std::string::npos);
    // Every row's sample "-", or none.
    EXPECT_EQ(Cuenta(a.body, "<br>-</th>"), c.marcas ? Cuenta(a.body, "<th align=left class=cabeza>") : 0u);
    EXPECT_NE(a.body.find("<th align=left class=cabeza>Hemoglobina"), std::string::npos);
  }
  site->Write("nucleus.ini", ini);
}

TEST_P(DocumentosWeb, EvolutionWithoutTemplateAndWhoMaySeeIt) {
  site->Remove("evo.txt");
  const Answer a = Pide("00000250", "EVOLUCION", "PID=" + kPaciente + "&POS=0");
  EXPECT_NE(a.body.find("<h2>Informe Evoluci\xF3n</h2>\r\n N\xBA Historia <b>00000250</b><table width=95% border=1 "
                        "cellspacing=0 cellspadding=0><tr class=cabeza><th>Prueba</th>"),
            std::string::npos)
      << a.body;
  EXPECT_NE(a.body.find(".cabeza{background-color:#D5D77B}.dos{background-color:#F5F79B}"), std::string::npos);
  EXPECT_EQ(Entre(a.body, "<th align=center>", Digito, "<br>", 1).size(), 10u);
  EXPECT_NE(a.body.find("<tr class=tres>"), std::string::npos);
  EXPECT_NE(a.body.find("<tr class=dos>"), std::string::npos);
  // Another patient's session, another centre's user, a patient id with a
  // quote: no page and not the patient's name.
  struct Caso { const char* usr; std::string pid; } casos[] = {
      {"00000077", kPaciente}, {"MED2", kPaciente}, {"MED1", kPaciente + "'"}, {"MED1", "' OR '1'='1"}};
  for (const auto& c : casos) {
    const Answer b = Pide(c.usr, "EVOLUCION", "PID=" + cgi::Encode(c.pid));
    EXPECT_EQ(b.body.find("MU\xD1OZ"), std::string::npos) << c.usr << " " << c.pid;
    EXPECT_EQ(b.body.find("<th align=center>"), std::string::npos) << c.usr << " " << c.pid;
    EXPECT_TRUE(b.body.find("Acceso") != std::string::npos) << c.usr << " " << c.pid << b.body;
  }
}

TEST_P(DocumentosWeb, FieldLookups) {
  Sql("UPDATE PRUEBAS SET OPCIONAL='GLUC' WHERE CODIGO='GLU'");
  Sql("UPDATE PACIENTE SET FNAC=0 WHERE PID='00000077'");
  struct Caso {
    const char* usr;
    std::string campos;
    std::string respuesta;  // exact, or "~" and a part of it
  } casos[] = {
      {"MED1", "PRUEBA=glu", "ADD=GLU|QUE=Glucosa|"},
      {"MED1", "PRUEBA=gluc", "ADD=GLUC|QUE=Glucosa|"},  // an optional code
      {"MED1", "PRUEBA=URICO", "ADD=URICO|QUE=\xC3\x81" "cido \xC3\xBArico|"},
      {"MED1", "PRUEBA=SUERO", "MENSAJE=C\xC3\xB3" "digo SUERO no encontrado!|"},  // a sample (clase "@")
      {"MED1", "PRUEBA=" + cgi::Encode("G'L\"U"), "ADD=GLU|QUE=Glucosa|"},
      {"00000250", "PRUEBA=GLU", "ADD=GLU|QUE=Glucosa|"},
      {"MED1", "DEMO2=MI", "DEMO2=Medicina Interna|"},
      {"MED1", "DEMO2=MIXXXXXXXXX", "DEMO2=MIXXXXXXXXX|"},  // 11 characters: no lookup
      {"MED1", "DEMO2=" + cgi::Encode("M'I"), "DEMO2=Medicina Interna|"},
      {"MED1", "DEMO20=MI", ""},
      {"MED1", "", ""},
      {"MED1", "PID=00000250&PRUEBA=GLU", "~PID=00000250|APE1=MU\xD1OZ|APE2=GARC\xCD" "A|NOMBRE=\xCD\xD1IGO|SEXO=H|FNAC="},
      {"MED1", "PID=" + cgi::Encode("0000'0250"), "~|EXTRA0=DNI|"},
      {"MED1", "PID=00000077", "~PID=00000077|APE1=O'DONNELL|"},
      // Patients' records are not for patient sessions.
      {"00000250", "PID=00000250", "MENSAJE=Acceso no permitido|"},
      {"00000077", "PID=00000250", "MENSAJE=Acceso no permitido|"},
  };
  for (const auto& c : casos) {
    const Answer a = Pide(c.usr, "RTABLA", c.campos);
    if (!c.respuesta.empty() && c.respuesta[0] == '~')
      EXPECT_NE(a.body.find(c.respuesta.substr(1)), std::string::npos) << c.usr << " " << c.campos << "\n" << a.body;
    else
      EXPECT_EQ(a.body, c.respuesta) << c.usr << " " << c.campos;
    if (!a.body.empty()) {
      EXPECT_EQ(a.Header("content-type"), "text/plain") << c.campos;
    }
    // Never the password column.
    EXPECT_EQ(a.body.find("PWD="), std::string::npos) << c.campos;
  }
  const Answer p = Pide("MED1", "RTABLA", "PID=00000077");
  EXPECT_EQ(p.body.find("FNAC="), std::string::npos) << p.body;
  const Answer q = Pide("MED1", "RTABLA", "PID=00000250");
  const std::string fnac = Sql("SELECT FNAC FROM PACIENTE WHERE PID='00000250'");
  EXPECT_NE(q.body.find("|FNAC=" + fnac.substr(6, 2) + "-" + fnac.substr(4, 2) + "-" + fnac.substr(0, 4) + "|"),
            std::string::npos)
      << q.body;
}

INSTANTIATE_TEST_SUITE_P(Bases, DocumentosWeb, testing::Values(Base::SQLite, Base::PostgreSQL),
                         [](const testing::TestParamInfo<Base>& i) { return std::string(cgi::NombreBase(i.param)); });

}  // namespace
