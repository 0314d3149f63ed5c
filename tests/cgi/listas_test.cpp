// The analysis lists through the CGI program: every list mode, the monitor,
// the state icons, paging, the CSV file read back, who sees which rows, and
// bad input that must neither fail nor widen a list.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <set>

#include "platform/text/Cp1252.h"
#include "tests/cgi/CgiHarness.h"
#include "tests/cgi/Lectura.h"

using cgi::Answer;
using cgi::Base;
using cgi::Site;

namespace {

const char kAzar[] = ".0123456789abcdef0123456789abcdef";
const std::string kPaciente = "00000077";

// The program's clock for the whole test: the moment the test starts (the
// demo generator's today, and no older than the lists' files it writes, which
// housekeeping would remove after three minutes).
const std::time_t kInicio = std::time(nullptr);

std::string Hoy(const char* formato) {
  std::time_t t = kInicio;
  char buf[32];
  std::strftime(buf, sizeof buf, formato, std::localtime(&t));
  return buf;
}

// The integer date n days before today.
std::string DiaAtras(int n) {
  std::time_t t = kInicio - static_cast<std::time_t>(n) * 86400;
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y%m%d", std::localtime(&t));
  return buf;
}

using cgi::CadaLectura;
using cgi::Lectura;

// The rest of a right-aligned cell's opening tag after "<TD align=", with or
// without the quotes.
bool DerechaSigue(Lectura& l) { return l.Opcional("\"") && l.Texto("right") && l.Opcional("\"") && l.Texto(">"); }
bool Derecha(Lectura& l) { return l.Texto("<TD align=") && DerechaSigue(l); }

// The SIDs and patient ids of a list page's body rows: a SID is a
// right-aligned cell of digits followed by another right-aligned cell.
std::vector<std::string> Sids(const Answer& a) {
  std::vector<std::string> r;
  CadaLectura(a.body, "<TD align=", [&](Lectura& l) {
    std::string sid;
    if (!DerechaSigue(l) || !l.Serie(cgi::Digito, 1, &sid) || !l.Texto("</TD>") || !Derecha(l)) return false;
    r.push_back(sid);
    return true;
  });
  return r;
}
// The rest of a body row's opening tag after "<TR class=": odd or even.
bool FilaSigue(Lectura& l) { return l.Opcional("im") && l.Texto("par valign=\"top\"><TD>"); }
std::set<std::string> Pids(const Answer& a) {
  std::set<std::string> r;
  // Analysis rows start with the patient id; patient rows with a button, then the id.
  CadaLectura(a.body, "<TR class=", [&](Lectura& l) {
    std::string p;
    if (!FilaSigue(l) || !l.Serie(cgi::NoMenor, 0, &p) || !l.Texto("</TD>")) return false;
    if (p != "&nbsp;") r.insert(p);
    return true;
  });
  CadaLectura(a.body, "<TR class=", [&](Lectura& l) {
    std::string p;
    if (!FilaSigue(l) || !l.Texto("<input") || !l.Serie(cgi::NoMayor, 0) || !l.Texto(">")) return false;
    l.Quizas([](Lectura& i) { return i.Texto("<img") && i.Serie(cgi::NoMayor, 0) && i.Texto(">"); });
    if (!l.Texto("</TD><TD>") || !l.Serie(cgi::NoMenor, 0, &p) || !l.Texto("</TD>")) return false;
    r.insert(p);
    return true;
  });
  return r;
}

// A state cell: the name of its icon and the words of its alt text, read
// after "<TD align=center><img src=\"../public/images/".
const char kCeldaEstado[] = "<TD align=center><img src=\"../public/images/";
bool EstadoSigue(Lectura& l, std::string* icono, std::string* palabras) {
  return l.Serie(cgi::Minuscula, 1, icono) && l.Texto(".gif\" border=\"0\" alt=\"") &&
         l.Serie(cgi::NoComilla, 1, palabras) && l.Texto("\">");
}
std::vector<std::string> Estados(const Answer& a, bool palabras) {
  std::vector<std::string> r;
  CadaLectura(a.body, kCeldaEstado, [&](Lectura& l) {
    std::string icono, texto;
    if (!EstadoSigue(l, &icono, &texto)) return false;
    r.push_back(palabras ? texto : icono);
    return true;
  });
  return r;
}

// The names of the CSV files a page offers: csv('L<32 hex>-<16 hex>.csv').
std::vector<std::string> Csvs(const std::string& body) {
  std::vector<std::string> r;
  CadaLectura(body, "csv('", [&](Lectura& l) {
    const std::size_t desde = l.Pos();
    if (!l.Texto("L") || !l.Serie(cgi::HexMinuscula, 32, nullptr, 32) || !l.Texto("-") ||
        !l.Serie(cgi::HexMinuscula, 16, nullptr, 16) || !l.Texto(".csv"))
      return false;
    const std::string nombre = l.Desde(desde);
    if (!l.Texto("')")) return false;
    r.push_back(nombre);
    return true;
  });
  return r;
}

class Listas : public testing::TestWithParam<Base> {
 protected:
  void SetUp() override {
    if (!cgi::BaseDisponible(GetParam())) GTEST_SKIP() << "no PostgreSQL test cluster";
    site = std::make_unique<Site>(GetParam());
    ahora = {{"YRWEB_NOW", Hoy("%Y-%m-%d %H:%M:%S")}};
    struct { const char* usr; int tusr; } sesiones[] = {
        {"ADMIN", 1}, {"MED1", 0}, {"MED2", 0}, {"C01", 2}, {"00000077", -1}};
    for (const auto& s : sesiones)
      site->Write("sesion/" + Sesion(s.usr) + ".AUTH",
                  std::string("USR=") + s.usr + "\r\nIP=127.0.0.1\r\nFECHA=" + Hoy("%Y%m%d") +
                      "\r\nHORA=" + Hoy("%H%M%S") + "\r\nTUSR=" + std::to_string(s.tusr) + "\r\nVALIDA=S\r\n");
  }
  static std::string Sesion(const std::string& usr) { return Hoy("%Y%m%d") + "115900_" + usr + kAzar; }
  // The numbers 1 to n as a table N(I), to start a statement that copies rows.
  static std::string Numeros(std::size_t n) {
    return "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < " + std::to_string(n) + ") ";
  }
  Answer Lista(const std::string& usr, const std::string& campos, const std::string& accion = "LISTA") {
    return site->Get("ACCION=" + accion + "&SESIONID=" + Sesion(usr) + (campos.empty() ? "" : "&" + campos), ahora);
  }
  std::string Sql(const std::string& sql) {
    std::string r = site->Sql(sql);
    while (!r.empty() && (r.back() == '\n' || r.back() == '\r')) r.pop_back();
    return r;
  }
  std::set<std::string> Filas(const std::string& sql) {
    std::set<std::string> r;
    std::string t = Sql(sql);
    std::size_t b = 0;
    while (b < t.size()) {
      std::size_t e = t.find('\n', b);
      if (e == std::string::npos) e = t.size();
      if (e > b) r.insert(t.substr(b, e - b));
      b = e + 1;
    }
    return r;
  }
  // The template the last request ended with.
  std::string Plantilla() {
    const std::string log = site->Logs();
    const std::size_t p = log.rfind("Plantilla:");
    return p == std::string::npos ? "?" : log.substr(p + 10, log.find('\r', p) - p - 10);
  }
  std::unique_ptr<Site> site;
  std::map<std::string, std::string> ahora;
};

TEST_P(Listas, PatientModeShowsEveryStateIconAndWritesTheCsv) {
  // A patient id of digits also finds its PIDFMT spelling "00000077".
  const Answer a = Lista("MED1", "PID=77");
  EXPECT_EQ(Plantilla(), "LISTA.HTM");
  EXPECT_EQ(Pids(a), std::set<std::string>{kPaciente}) << a.body;
  // The locked analysis 95006 is never listed; the others newest first.
  EXPECT_EQ(Sids(a), (std::vector<std::string>{"95001", "95002", "95003", "95004", "95005"}));
  // No results or all pending: red; some pending: orange; validated (V, h): green; reported: blue.
  const std::vector<std::string> iconos = Estados(a, false);
  EXPECT_EQ(iconos, (std::vector<std::string>{"rojo", "rojo", "naranja", "verde", "azul"}));
  // Each icon says its state in words.
  EXPECT_EQ(Estados(a, true),
            (std::vector<std::string>{"Resultados pendientes", "Resultados pendientes", "Resultados en parte pendientes",
                                      "Resultados validados", "Resultados informados"}));
  EXPECT_NE(a.body.find("warning.png\" title=\"Muestra recibida fuera de plazo\" alt=\"Incidencia\">"), std::string::npos);
  EXPECT_NE(a.body.find("warning.png\" title=\"Muestra recibida fuera de plazo\""), std::string::npos);
  // Locked analyses are never listed: the lock column shows its placeholder.
  EXPECT_NE(a.body.find("\"><img src=\"../public/images/nada.gif\" title=\"\" alt=\"\">"), std::string::npos);
  EXPECT_EQ(a.body.find("Candado.png\" title="), std::string::npos);
  EXPECT_NE(a.body.find("Total Análisis: 5"_w), std::string::npos);
  // The icon columns have heads, and a legend under the list says what each icon means.
  EXPECT_NE(a.body.find("<TD>Estado</TD>"), std::string::npos);
  EXPECT_NE(a.body.find("<TD>Pruebas</TD><TD>Informe</TD><TD>Evoluci\xF3n</TD><TD>Documentos</TD></TR>"), std::string::npos);
  const std::size_t leyenda = a.body.find("<TR class=\"leyenda\">");
  ASSERT_NE(leyenda, std::string::npos) << a.body;
  EXPECT_GT(leyenda, a.body.find("Total Análisis: 5"_w));
  for (const char* icono : {"rojo.gif\" alt=\"\"> Todos los resultados pendientes (o ninguno)",
                            "naranja.gif\" alt=\"\"> Algunos resultados pendientes",
                            "verde.gif\" alt=\"\"> Ninguno pendiente, no todos informados",
                            "azul.gif\" alt=\"\"> Todos los resultados informados", "warning.png\" alt=\"\"> Incidencia",
                            "pdf.gif\" alt=\"\"> Informe en PDF", "pdf2.gif\" alt=\"\"> Informe de evoluci\xF3n"})
    EXPECT_NE(a.body.find(icono, leyenda), std::string::npos) << icono;
  EXPECT_NE(a.body.find("O'DONNELL PEÑA,ÁNGELES"_w), std::string::npos);
  EXPECT_NE(a.body.find("title=\"Glucosa\">GLU</span>"), std::string::npos);
  // A demographic cell shows the code, its description from the analysis as hint.
  EXPECT_NE(a.body.find("<TD><span title=\"Dra. Núñez Ortega\">M001</span></TD><TD><span title=\"Medicina Interna\">MI</span></TD>"_w),
            std::string::npos) << a.body;
  EXPECT_EQ(a.body.find(">Dra. Núñez Ortega</span>"_w), std::string::npos);
  // The CSV: a random name (not the session id), fetched through the program.
  const std::vector<std::string> nombres = Csvs(a.body);
  ASSERT_EQ(nombres.size(), 1u) << a.body;
  EXPECT_EQ(a.body.find(Sesion("MED1") + ".csv"), std::string::npos);
  const std::string bytes = site->Read("pdf/" + nombres[0]);
  // Readable by the program's user only, like every file the program makes.
  struct stat st {};
  ASSERT_EQ(stat(site->Path("pdf/" + nombres[0]).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::size_t logs = 0;
  for (const auto& e : std::filesystem::directory_iterator(site->Path("log"))) {
    ASSERT_EQ(stat(e.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << e.path();
    ++logs;
  }
  EXPECT_GT(logs, 0u);
  EXPECT_EQ(bytes.substr(0, bytes.find("\r\n") + 2),
            "\"Nº Historia\",\"Nombre\",\"E\",\"Análisis\",\"Fecha\",\"Médico\",\"Servicio\",\"Pruebas\"\r\n"_w);
  EXPECT_NE(bytes.find("\r\n\"00000077\",\"O'DONNELL PEÑA,ÁNGELES\",\"N\",\"95001\","_w), std::string::npos);
  EXPECT_NE(bytes.find("\r\n\"\",\"\",\"I\",\"95005\","), std::string::npos);
  EXPECT_NE(bytes.find(",\"Dra. Núñez Ortega\",\"Medicina Interna\",\"GLU,CREA\"\r\n"_w), std::string::npos);
  EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1);
  // Another session cannot take it without a session; the owner gets it once.
  const Answer sin = site->Get("ACCION=ft&FILE=" + nombres[0], ahora);
  EXPECT_NE(sin.Header("content-type"), "text/csv; charset=windows-1252");
  const Answer csv = site->Get("ACCION=ft&FILE=" + nombres[0] + "&SESIONID=" + Sesion("MED1"), ahora);
  EXPECT_EQ(csv.Header("content-type"), "text/csv; charset=windows-1252");
  EXPECT_EQ(csv.Header("content-disposition"), "attachment; filename=\"analisis.csv\"");
  EXPECT_EQ(csv.body, bytes);
  EXPECT_FALSE(site->Exists("pdf/" + nombres[0]));
  // Quotes inside values are doubled.
  Sql("UPDATE ADATOS SET DEMOS='1=Dr. \"Pepe\" Gil' WHERE SID=95003");
  const Answer b = Lista("MED1", "PID=00000077");
  const std::string otro = site->Read("pdf/" + Csvs(b.body).at(0));
  EXPECT_NE(otro.find(",\"Dr. \"\"Pepe\"\" Gil\","), std::string::npos) << otro;
  // A field without a description in the analysis shows its code with an
  // empty hint, and the CSV gets its (empty) description, whatever the code
  // table holds; a code "*" shows the description in its place.
  Sql("UPDATE ADATOS SET DEMOS='2=Urgencias', DEMO1='M001', DEMO2='*' WHERE SID=95003");
  const Answer c = Lista("MED1", "PID=00000077");
  const std::string sinDescripcion = site->Read("pdf/" + Csvs(c.body).at(0));
  const std::size_t linea = sinDescripcion.find(",\"95003\",");
  ASSERT_NE(linea, std::string::npos) << sinDescripcion;
  const std::string fila = sinDescripcion.substr(linea, sinDescripcion.find("\r\n", linea) - linea);
  EXPECT_NE(fila.find(",\"\",\"Urgencias\",\"GLU,CREA\""), std::string::npos) << fila;
  EXPECT_NE(c.body.find("<TD><span title=\"\">M001</span></TD><TD><span title=\"Urgencias\">Urgencias</span></TD>"),
            std::string::npos) << c.body;
}

TEST_P(Listas, AnalysisModesAndTheMonitor) {
  const std::string f95004 = Sql("SELECT FECHA FROM ADATOS WHERE SID=95004");
  struct Caso { std::string accion, campos, plantilla; std::vector<std::string> contiene, falta; } casos[] = {
      {"LISTA", "SID=95003", "LISTA.HTM", {"95003"}, {"95004"}},
      {"LISTA", "SID=95003&FECHA=" + f95004, "LISTA.HTM", {}, {"95003"}},
      {"LISTA", "FECHA=" + f95004, "LISTA.HTM", {"95004"}, {"95003"}},
      {"LISTA", "DEMOS=MI", "LISTA.HTM", {}, {}},
      {"MONITOR", "DIAS=10&ESTADO=T", "MONITOR.HTM", {"95001", "95005"}, {"95006"}},
      {"MONITOR", "DIAS=10", "MONITOR.HTM", {"95001", "95003"}, {"95005"}},
      {"MONITOR", "", "MONITOR.HTM", {}, {"95001"}},
  };
  for (const Caso& c : casos) {
    const Answer a = Lista("ADMIN", c.campos, c.accion);
    EXPECT_EQ(Plantilla(), c.plantilla) << c.campos;
    const std::vector<std::string> s = Sids(a);
    const std::set<std::string> sids(s.begin(), s.end());
    for (const auto& x : c.contiene) EXPECT_TRUE(sids.count(x)) << c.accion << " " << c.campos << " " << x;
    for (const auto& x : c.falta) EXPECT_FALSE(sids.count(x)) << c.accion << " " << c.campos << " " << x;
  }
  const Answer m = Lista("ADMIN", "DIAS=10&ESTADO=T", "MONITOR");
  const std::string total = "<TR class=\"cablistado\" align=right><TD colspan=9>Total Análisis: "_w;
  EXPECT_NE(m.body.find(total), std::string::npos);
  EXPECT_NE(m.body.find("<TD align=center><img src=\"../public/images/naranja.gif\""), std::string::npos);
  // The name and EXTRA4 searches list patients.
  Sql("UPDATE PACIENTE SET EXTRA4='T-77' WHERE PID='00000077'");
  const std::string pena = "O'Donnell Peña"_w;
  const std::vector<std::string> busquedas = {"NOMBRE=o%27donnell", "NOMBRE=" + cgi::Encode(pena), "EXTRA4=T-77"};
  for (const std::string& campos : busquedas) {
    const Answer a = Lista("ADMIN", campos);
    EXPECT_EQ(Plantilla(), "LISTA2.HTM") << campos;
    EXPECT_EQ(Pids(a), std::set<std::string>{kPaciente}) << campos << a.body;
    EXPECT_NE(a.body.find("<input type=\"image\" src=\"../public/images/consulta.gif\" "
                          "alt=\"Análisis de O'DONNELL PEÑA,ÁNGELES\" onclick=\"HazParametros('00000077')\">"_w),
              std::string::npos) << a.body;
    EXPECT_NE(a.body.find("<TD>Mujer</TD>"), std::string::npos) << a.body;
  }
}

// A day of 450 more analyses, and the same SIDs on another day with other
// states: each row of the day list, of the monitor and of the patient's page
// shows the state of its own results and links its own stored documents.
TEST_P(Listas, EveryRowOfALongDayShowsItsOwnStateAndDocuments) {
  const std::string dia = Sql("SELECT FECHA FROM ADATOS WHERE SID=95004");
  const std::string ayer = Sql("SELECT FECHA FROM ADATOS WHERE SID=95003");
  ASSERT_NE(dia, ayer);
  const std::string copias = Numeros(450);
  for (const std::string& f : {dia, ayer}) {
    Sql(copias + "INSERT INTO ADATOS (SID, FECHA, PID, PRUEBAS, GLOBAL, DEMO0, BLOQUEADO, ALTA, BAJA) SELECT 600000 + N.I, " +
        f + ", A.PID, A.PRUEBAS, A.GLOBAL, A.DEMO0, A.BLOQUEADO, A.ALTA, A.BAJA FROM ADATOS A, N WHERE A.SID=95004");
  }
  // On the day, by SID modulo 4: all pending (red), one of two pending
  // (orange), all reported (blue), no results (red); the day before, all validated (green).
  Sql(copias + "INSERT INTO AVALOR (SID, FECHA, PRUEBA, MUESTRA, VALOR, STATUS, ORDEN, ALTA, BAJA) SELECT 600000 + N.I, "
      "V.FECHA, V.PRUEBA, V.MUESTRA, V.VALOR, CASE WHEN N.I % 4 = 0 THEN 'P' WHEN N.I % 4 = 1 AND V.PRUEBA = 'GLU' "
      "THEN 'd' WHEN N.I % 4 = 1 THEN 'V' ELSE 'H' END, V.ORDEN, V.ALTA, V.BAJA FROM AVALOR V, N "
      "WHERE V.SID=95004 AND N.I % 4 <> 3");
  Sql(copias + "INSERT INTO AVALOR (SID, FECHA, PRUEBA, MUESTRA, VALOR, STATUS, ORDEN, ALTA, BAJA) SELECT 600000 + N.I, " +
      ayer + ", V.PRUEBA, V.MUESTRA, V.VALOR, 'V', V.ORDEN, V.ALTA, V.BAJA FROM AVALOR V, N WHERE V.SID=95004");
  // Every third analysis of the day has two stored documents; a withdrawn one never shows.
  Sql(copias + "INSERT INTO DOCUMENTOS (SID, FECHA, PRUEBA, DATOS, ALTA, BAJA) SELECT 600000 + N.I, " + dia +
      ", P.C, 'x', A.ALTA, CASE WHEN P.C = 'TSH' THEN A.ALTA ELSE A.BAJA END FROM ADATOS A, N, "
      "(SELECT 'HB' AS C UNION ALL SELECT 'GLU' UNION ALL SELECT 'TSH') P WHERE A.SID=95004 AND N.I % 3 = 0");
  // Incident results (which count for the state like any result): every
  // fifth analysis of the day that has results, every seventh of the day before.
  Sql(copias + "INSERT INTO AVALOR (SID, FECHA, PRUEBA, MUESTRA, VALOR, COMENTARIO, STATUS, ORDEN, ALTA, BAJA) "
      "SELECT 600000 + N.I, " + dia + ", 'INCID', '-', '1', 'Inc ' || N.I || ' D', CASE WHEN N.I % 4 = 0 THEN 'P' "
      "WHEN N.I % 4 = 1 THEN 'V' ELSE 'H' END, 99, V.ALTA, V.BAJA FROM AVALOR V, N WHERE V.SID=95004 AND "
      "V.PRUEBA='GLU' AND N.I % 5 = 0 AND N.I % 4 <> 3");
  Sql(copias + "INSERT INTO AVALOR (SID, FECHA, PRUEBA, MUESTRA, VALOR, COMENTARIO, STATUS, ORDEN, ALTA, BAJA) "
      "SELECT 600000 + N.I, " + ayer + ", 'INCID', '-', '1', 'Inc ' || N.I || ' A', 'V', 99, V.ALTA, V.BAJA "
      "FROM AVALOR V, N WHERE V.SID=95004 AND V.PRUEBA='GLU' AND N.I % 7 = 0");
  // A patient's rows carry their marks after the state and write align=right bare.
  // A row of the copies: its state icon, its marks (images), its SID (6 and
  // five digits) and its date.
  struct Fila { std::string icono, marcas, sid, fecha; };
  auto filas = [](const Answer& a) {
    std::vector<Fila> r;
    CadaLectura(a.body, kCeldaEstado, [&](Lectura& l) {
      Fila f;
      std::string cifras;
      if (!EstadoSigue(l, &f.icono, nullptr)) return false;
      l.Repetida([](Lectura& i) { return i.Texto("<img ") && i.Serie(cgi::NoMayor, 0) && i.Texto(">"); }, &f.marcas);
      if (!l.Texto("</TD>") || !Derecha(l) || !l.Texto("6") || !l.Serie(cgi::Digito, 5, &cifras, 5) ||
          !l.Texto("</TD>") || !Derecha(l) || !l.Serie(cgi::NoMenor, 1, &f.fecha) || !l.Texto("</TD>"))
        return false;
      f.sid = "6" + cifras;
      r.push_back(f);
      return true;
    });
    return r;
  };
  // A document link of the copies: SID, date and test.
  struct Enlace { std::string sid, fecha, prueba; };
  auto enlaces = [](const Answer& a) {
    std::vector<Enlace> r;
    CadaLectura(a.body, "XSID=", [&](Lectura& l) {
      Enlace e;
      std::string cifras;
      if (!l.Texto("6") || !l.Serie(cgi::Digito, 5, &cifras, 5) || !l.Texto("&amp;XFECHA=") ||
          !l.Serie(cgi::Digito, 1, &e.fecha) || !l.Texto("&amp;PRUEBA=") || !l.Serie(cgi::Mayuscula, 1, &e.prueba) ||
          !l.Texto("\""))
        return false;
      e.sid = "6" + cifras;
      r.push_back(e);
      return true;
    });
    return r;
  };
  const std::string paciente = Sql("SELECT PID FROM ADATOS WHERE SID=95004");
  auto esperado = [](int i, bool delDia) -> std::string {
    if (!delDia) return "verde";
    return i % 4 == 1 ? "naranja" : i % 4 == 2 ? "azul" : "rojo";
  };
  struct Caso { std::string accion, campos; bool ambos, paciente; } casos[] = {
      {"LISTA", "FECHA=" + dia, false, false},
      {"MONITOR", "DIAS=10&ESTADO=T", true, false},
      {"LISTA", "PID=" + paciente, true, true}};
  for (const Caso& c : casos) {
    const Answer a = Lista("ADMIN", c.campos, c.accion);
    // The day as the page writes it, from the row of the demo's own analysis of that day.
    std::vector<std::string> texto;
    CadaLectura(a.body, "<TD align=", [&](Lectura& l) {
      std::string t;
      if (!DerechaSigue(l) || !l.Texto("95004</TD>") || !Derecha(l) || !l.Serie(cgi::NoMenor, 1, &t) ||
          !l.Texto("</TD>"))
        return false;
      texto.push_back(t);
      return true;
    });
    ASSERT_EQ(texto.size(), 1u) << c.accion;
    std::set<std::string> vistos;
    for (const Fila& f : filas(a)) {
      const std::string sid = f.sid, fecha = f.fecha, marcas = f.marcas;
      const int i = std::stoi(sid) - 600000;
      const bool delDia = fecha == texto[0];
      vistos.insert(sid + "/" + fecha);
      EXPECT_EQ(f.icono, esperado(i, delDia)) << c.campos << " " << sid << " " << fecha;
      // Only the patient's page shows the incident mark, each with its own comment.
      const bool incidencia = delDia ? i % 5 == 0 && i % 4 != 3 : i % 7 == 0;
      const std::string aviso = "warning.png\" title=\"Inc " + std::to_string(i) + (delDia ? " D" : " A") + "\"";
      EXPECT_EQ(marcas.find(aviso) != std::string::npos, c.paciente && incidencia) << c.campos << " " << sid << marcas;
      EXPECT_EQ(marcas.find("warning.png") != std::string::npos, c.paciente && incidencia) << c.campos << " " << sid;
    }
    EXPECT_EQ(vistos.size(), c.ambos ? 900u : 450u) << c.accion;
    std::map<std::string, std::string> documentos;
    for (const Enlace& e : enlaces(a)) {
      EXPECT_EQ(e.fecha, dia) << c.accion;
      documentos[e.sid] += e.prueba + " ";
    }
    EXPECT_EQ(documentos.size(), 150u) << c.accion;
    for (const auto& [sid, pruebas] : documentos) {
      EXPECT_EQ((std::stoi(sid) - 600000) % 3, 0) << sid;
      EXPECT_EQ(pruebas, "GLU HB ") << sid;
    }
  }
}

// The day list and the monitor hold at most 1000 analyses: one more than
// that and the page says that it shows only the first ones; a list of 1000
// says nothing.
TEST_P(Listas, ListsCutAtTheirCapSayThatTheyShowOnlyTheFirstRows) {
  const std::string dia = Sql("SELECT FECHA FROM ADATOS WHERE SID=95004");
  const std::string ayer = Sql("SELECT FECHA FROM ADATOS WHERE SID=95003");
  const std::string aviso = "Solo se muestran las primeras 1000 filas";
  const std::size_t antes = Sids(Lista("ADMIN", "FECHA=" + dia)).size();
  ASSERT_LT(antes, 1000u);
  auto copias = [&](int desde, std::size_t n, const std::string& fecha) {
    Sql(Numeros(n) + "INSERT INTO ADATOS (SID, FECHA, PID, PRUEBAS, GLOBAL, DEMO0, BLOQUEADO, ALTA, BAJA) SELECT " +
        std::to_string(desde) + " + N.I, " + fecha + ", A.PID, A.PRUEBAS, A.GLOBAL, A.DEMO0, '0', '" +
        Hoy("%Y-%m-%d %H:%M:%S") + "', A.BAJA FROM ADATOS A, N WHERE A.SID=95004");
  };
  copias(700000, 1001 - antes, dia);
  copias(710000, 1001, ayer);
  for (const std::string& campos : {"FECHA=" + dia, std::string("DIAS=1&ESTADO=T")}) {
    const Answer a = Lista("ADMIN", campos, campos[0] == 'F' ? "LISTA" : "MONITOR");
    EXPECT_EQ(Sids(a).size(), 1000u) << campos;
    EXPECT_NE(a.body.find("Total An"), std::string::npos) << campos;
    EXPECT_NE(a.body.find(aviso), std::string::npos) << campos;
  }
  Sql("DELETE FROM ADATOS WHERE SID=700001");
  const Answer mil = Lista("ADMIN", "FECHA=" + dia);
  EXPECT_EQ(Sids(mil).size(), 1000u);
  EXPECT_EQ(mil.body.find(aviso), std::string::npos);
  // Analyses of the placeholder patient "-", which no list shows, are not
  // counted against the cap: still the 1000 rows, and no notice.
  Sql("INSERT INTO PACIENTE (PID, APE1, ALTA, BAJA) SELECT '-', 'NADIE', ALTA, BAJA FROM PACIENTE WHERE PID='" +
      kPaciente + "' AND BAJA='3000-01-01 00:00:00' AND NOT EXISTS (SELECT 1 FROM PACIENTE WHERE PID='-')");
  Sql(Numeros(5) + "INSERT INTO ADATOS (SID, FECHA, PID, PRUEBAS, GLOBAL, DEMO0, BLOQUEADO, ALTA, BAJA) SELECT 10 + N.I, " +
      dia + ", '-', A.PRUEBAS, A.GLOBAL, A.DEMO0, '0', A.ALTA, A.BAJA FROM ADATOS A, N WHERE A.SID=95004");
  const Answer conGuion = Lista("ADMIN", "FECHA=" + dia);
  EXPECT_EQ(Sids(conGuion).size(), 1000u);
  EXPECT_EQ(conGuion.body.find(aviso), std::string::npos);
  Sql("DELETE FROM ADATOS WHERE PID='-'");
  // The name search's patient table: 1001 more patients of the same name key,
  // each with an analysis.
  const std::string numeros = Numeros(1001);
  Sql(numeros + "INSERT INTO PACIENTE (PID, APE1, APE2, NOMBRE, SEXO, FNAC, SELECTOR, ALTA, BAJA) SELECT 'Z' || "
      "(10000 + N.I), P.APE1, P.APE2, P.NOMBRE, P.SEXO, P.FNAC, P.SELECTOR, P.ALTA, P.BAJA FROM PACIENTE P, N "
      "WHERE P.PID='" + kPaciente + "' AND P.BAJA='3000-01-01 00:00:00'");
  Sql(numeros + "INSERT INTO ADATOS (SID, FECHA, PID, PRUEBAS, GLOBAL, DEMO0, BLOQUEADO, ALTA, BAJA) SELECT 720000 + "
      "N.I, A.FECHA, 'Z' || (10000 + N.I), A.PRUEBAS, A.GLOBAL, A.DEMO0, '0', A.ALTA, A.BAJA FROM ADATOS A, N "
      "WHERE A.SID=95004");
  const Answer nombres = Lista("ADMIN", "NOMBRE=o%27donnell");
  EXPECT_EQ(Plantilla(), "LISTA2.HTM");
  EXPECT_EQ(Pids(nombres).size(), 1000u);
  EXPECT_NE(nombres.body.find(aviso), std::string::npos);
}

TEST_P(Listas, AnIncidentInSeveralSamplesHintsTheLowestSamplesComment) {
  Sql("DELETE FROM AVALOR WHERE SID=95004 AND PRUEBA='INCID'");
  for (const char* muestra : {"ZB", "ZA", "ZC"})
    Sql(std::string("INSERT INTO AVALOR (SID, FECHA, PRUEBA, MUESTRA, VALOR, COMENTARIO, STATUS, ORDEN, ALTA, BAJA) "
                    "SELECT SID, FECHA, 'INCID', '") + muestra + "', '1', 'Muestra " + muestra +
        "', 'V', 99, ALTA, BAJA FROM AVALOR WHERE SID=95004 AND PRUEBA='GLU'");
  const Answer a = Lista("ADMIN", "PID=" + Sql("SELECT PID FROM ADATOS WHERE SID=95004"));
  EXPECT_NE(a.body.find("warning.png\" title=\"Muestra ZA\" alt=\"Incidencia\">"), std::string::npos) << a.body;
}

TEST_P(Listas, PagesOfTwentyReachEveryRow) {
  // The placeholder patient "-" with analyses of the group among the others:
  // no page shows them, and they take no place on any page.
  Sql("INSERT INTO PACIENTE (PID, APE1, NOMBRE, ALTA, BAJA) SELECT '-', 'NADIE', 'NADIE', ALTA, BAJA FROM PACIENTE "
      "WHERE PID='" + kPaciente + "'");
  Sql(Numeros(3) + "INSERT INTO ADATOS (SID, FECHA, PID, PRUEBAS, GLOBAL, DEMO2, BLOQUEADO, ALTA, BAJA) SELECT "
      "700000 + N.I, " + DiaAtras(1) + ", '-', '+GLU\\', 'A', 'MI', '0', A.ALTA, A.BAJA FROM ADATOS A, N "
      "WHERE A.SID=95004");
  const std::set<std::string> esperados = Filas(
      "SELECT B.SID || '-' || B.FECHA FROM ADATOS B, PACIENTE A WHERE A.PID=B.PID AND A.BAJA='3000-01-01 00:00:00' AND "
      "B.BAJA='3000-01-01 00:00:00' AND B.DEMO2='MI' AND B.BLOQUEADO<>'1' AND A.PID<>'-' AND B.FECHA>=" +
      DiaAtras(180));
  ASSERT_GT(esperados.size(), 20u);
  std::set<std::string> vistos;
  int desdeFila = 0, paginas = 0;
  while (paginas < 50) {
    const Answer a = Lista("ADMIN", "DEMOS=MI&DESDE=" + std::to_string(desdeFila));
    ++paginas;
    // SIDs count per day: an analysis is its SID and its date.
    std::vector<std::string> filas;
    CadaLectura(a.body, "<TD align=\"right\">", [&](Lectura& l) {
      const std::size_t desde = l.Pos();
      if (!l.Serie(cgi::Digito, 1) || !l.Texto("</TD><TD align=\"right\">") || !l.Serie(cgi::NoMenor, 0)) return false;
      const std::string fila = l.Desde(desde);
      if (!l.Texto("</TD>")) return false;
      filas.push_back(fila);
      return true;
    });
    for (const auto& s : filas)
      EXPECT_TRUE(vistos.insert(s).second) << "row shown twice: " << s;
    const std::vector<std::string> sids = Sids(a);
    EXPECT_LE(sids.size(), 20u);
    EXPECT_EQ(a.body.find("NADIE"), std::string::npos) << desdeFila;
    // The page's CSV holds the page's rows, in its order.
    const std::vector<std::string> csv = Csvs(a.body);
    ASSERT_EQ(csv.size(), 1u);
    // The fourth field of every line but the first.
    std::vector<std::string> cuartos;
    CadaLectura(site->Read("pdf/" + csv[0]), "\r\n\"", [&](Lectura& l) {
      std::string sid;
      for (int campo = 0; campo < 3; ++campo)
        if (!l.Serie(cgi::NoComilla, 0) || !l.Texto("\",\"")) return false;
      if (!l.Serie(cgi::Digito, 1, &sid) || !l.Texto("\"")) return false;
      cuartos.push_back(sid);
      return true;
    });
    EXPECT_EQ(cuartos, sids)
        << desdeFila;
    EXPECT_EQ(a.body.find("SESIONID=" + Sesion("ADMIN")), std::string::npos) << "session id in a link";
    const std::vector<std::string> sig = cgi::Entre(a.body, "desde=", cgi::Digito, "\" title=\"Siguientes\"", 1);
    if (desdeFila > 0) {
      EXPECT_NE(a.body.find("desde=" + std::to_string(std::max(0, desdeFila - 20)) + "\" title=\"Anteriores\""),
                std::string::npos);
    }
    if (sig.empty()) break;
    EXPECT_EQ(sig[0], std::to_string(desdeFila + 20));
    desdeFila = std::stoi(sig[0]);
  }
  // Within the 180 days every one of the group's rows is on exactly one page.
  EXPECT_EQ(vistos.size(), esperados.size());
  EXPECT_EQ(paginas, static_cast<int>((vistos.size() + 19) / 20));
  // The row before the last starts a page of the last two rows; the last
  // row and past the end, negative or not a number: the first page.
  const int n = static_cast<int>(vistos.size());
  const Answer penultima = Lista("ADMIN", "DEMOS=MI&DESDE=" + std::to_string(n - 2));
  EXPECT_EQ(Sids(penultima).size(), 2u);
  EXPECT_NE(penultima.body.find("title=\"Anteriores\""), std::string::npos);
  for (const std::string& d : std::vector<std::string>{std::to_string(n - 1), std::to_string(n), "-5", "abc"}) {
    const Answer a = Lista("ADMIN", "DEMOS=MI&DESDE=" + d);
    EXPECT_EQ(Sids(a).size(), 20u) << d;
    EXPECT_NE(a.body.find("title=\"Siguientes\""), std::string::npos) << d;
    EXPECT_EQ(a.body.find("title=\"Anteriores\""), std::string::npos) << d;
  }
}

TEST_P(Listas, EachUserSeesOnlyItsOwnRowsInEveryMode) {
  const std::string f95003 = Sql("SELECT FECHA FROM ADATOS WHERE SID=95003");
  const std::string otro = Sql("SELECT PID FROM ADATOS WHERE DEMO0='C02' AND BLOQUEADO<>'1' ORDER BY SID LIMIT 1");
  const std::set<std::string> deC02 = Filas("SELECT SID FROM ADATOS WHERE DEMO0='C02'");
  const std::string modos[] = {"PID=00000077", "PID=" + otro, "SID=95003", "FECHA=" + f95003, "DEMOS=MI",
                               "NOMBRE=" + cgi::Encode("O'DONNELL"), "MONITOR"};
  struct Usuario { std::string usr; bool vePaciente; };
  const Usuario usuarios[] = {{"ADMIN", true}, {"00000077", true}, {"MED2", false}};
  for (const Usuario& u : usuarios) {
    for (const std::string& modo : modos) {
      const Answer a = modo == "MONITOR" ? Lista(u.usr, "DIAS=30&ESTADO=T", "MONITOR") : Lista(u.usr, modo);
      const std::string what = u.usr + " " + modo;
      if (modo == "MONITOR" && u.usr == kPaciente) {
        // Patients have no monitor.
        EXPECT_NE(a.body.find("Opción no permitida para este usuario"_w), std::string::npos) << what;
        continue;
      }
      EXPECT_TRUE(Plantilla() == "LISTA.HTM" || Plantilla() == "LISTA2.HTM" || Plantilla() == "MONITOR.HTM") << what;
      const std::set<std::string> pids = Pids(a);
      if (u.usr == "00000077") {
        for (const auto& p : pids) EXPECT_EQ(p, kPaciente) << what;
        if (modo != "PID=" + otro) {
          EXPECT_EQ(pids.count(kPaciente), 1u) << what << a.body;
        }
      } else if (u.usr == "MED2") {
        EXPECT_EQ(pids.count(kPaciente), 0u) << what;
        for (const auto& s : Sids(a)) EXPECT_TRUE(deC02.count(s)) << what << " " << s;
      } else if (modo != "PID=" + otro) {
        EXPECT_EQ(pids.count(kPaciente), 1u) << what;
      }
    }
  }
  // The patient's own login by password lands on its list.
  const Answer login = site->Get("ACCION=PACIENTE&PID=00000077&PWD=demo77", ahora);
  EXPECT_EQ(Plantilla(), "LISTA.HTM");
  EXPECT_EQ(Pids(login), std::set<std::string>{kPaciente}) << login.body;
  EXPECT_EQ(Sids(login).size(), 5u);
}

TEST_P(Listas, BadInputGivesAnEmptyOrConfinedListNeverAnError) {
  // A hostile name and demographic text in the database come out as text.
  Sql("UPDATE PACIENTE SET APE2='<script>alert(1)</script>' WHERE PID='00000077'");
  Sql("UPDATE ADATOS SET DEMOS='2=\"><img src=x onerror=alert(2)>' WHERE SID=95003");
  const std::string crlf = GetParam() == Base::SQLite ? "char(13,10)" : "chr(13)||chr(10)";
  Sql("UPDATE WEBGRUPOS SET PARAMETROS=PARAMETROS || " + crlf +
      " || 'FILTRO0=Urgencias\\DEMO2=''URG''' WHERE CODIGO='C01'");
  const std::set<std::string> deC01 = Filas("SELECT SID FROM ADATOS WHERE DEMO0='C01'");
  // What each request lists for MED1: nothing, analyses of its centre, or the showcase patient.
  enum Espera { Nada, Filas, Paciente };
  struct Caso { std::string campos; Espera espera; };
  const Caso casos[] = {
      {"SID=abc", Nada},  // no criterion: the empty demographic filter
      {"SID=-4", Nada},
      {"FECHA=abc", Nada},
      {"AUXFECHA=" + cgi::Encode("31/02/20x4"), Nada},
      {"FECHA=" + Hoy("%Y%m%d") + "&HASTA=20000101", Nada},
      {"NOMBRE=" + cgi::Encode("O'DON%_"), Paciente},  // quote, percent and underscore are no wildcards
      {"NOMBRE=" + cgi::Encode("%%__%%"), Nada},       // no letters: no key, no one
      {"NOMBRE=" + cgi::Encode("de la"), Nada},
      {"NOMBRE=" + cgi::Encode("ÑÁÇ"_w), Nada},
      {"NOMBRE=" + cgi::Encode("o'donnell peña"_w), Paciente},
      {"DEMOS=" + cgi::Encode("x' OR '1'='1"), Nada},
      {"PID=" + cgi::Encode("1' OR '1'='1"), Nada},
      {"EXTRA4=" + cgi::Encode("' OR 1=1 --"), Nada},
      {"DEMOS=MI&DESDE=" + cgi::Encode("1e9"), Filas},
      {"DEMOS=MI&FILTRO=" + cgi::Encode("1=1) OR (1=1"), Filas},
      {"DEMOS=MI&FILTRO=" + cgi::Encode("DEMO0='C02'"), Filas},
      {"DEMOS=URG&FILTRO=" + cgi::Encode("DEMO2='URG'"), Filas},
      {"PID=00000077", Paciente},
  };
  for (const Caso& c : casos) {
    const Answer a = Lista("MED1", c.campos);
    EXPECT_EQ(a.exitCode, 0) << c.campos;
    EXPECT_TRUE(Plantilla() == "LISTA.HTM" || Plantilla() == "LISTA2.HTM") << c.campos << " " << Plantilla();
    EXPECT_EQ(a.body.find("<script>alert"), std::string::npos) << c.campos;
    EXPECT_EQ(a.body.find("<img src=x"), std::string::npos) << c.campos;
    const std::vector<std::string> sids = Sids(a);
    const std::set<std::string> pids = Pids(a);
    if (c.espera == Nada) {
      EXPECT_TRUE(sids.empty() && pids.empty()) << c.campos << a.body;
    }
    if (c.espera == Filas) {
      EXPECT_FALSE(sids.empty()) << c.campos;
    }
    if (c.espera == Paciente) {
      EXPECT_EQ(pids, std::set<std::string>{kPaciente}) << c.campos;
    }
    for (const auto& s : sids) EXPECT_TRUE(deC01.count(s)) << c.campos << " " << s;
  }
  // The user's own filter narrows the list; one that is not the user's is ignored.
  const Answer todos = Lista("MED1", "DEMOS=MI");
  const Answer ajeno = Lista("MED1", "DEMOS=MI&FILTRO=" + cgi::Encode("DEMO2='URG'") + "x");
  EXPECT_EQ(Sids(todos), Sids(ajeno));
  const Answer propio = Lista("MED1", "DEMOS=MI&FILTRO=" + cgi::Encode("DEMO2='URG'"));
  EXPECT_TRUE(Sids(propio).empty());
  const Answer p = Lista("MED1", "PID=00000077");
  EXPECT_NE(p.body.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos) << p.body;
  // A date that does not read says so, in either bound; a date that reads lists.
  for (const std::string& campos : {"AUXFECHA=" + cgi::Encode("mañana"_w), "PID=00000077&FECHA2=" + cgi::Encode("31/02/20x4")}) {
    const Answer mal = Lista("MED1", campos);
    EXPECT_NE(mal.body.find("no se entiende: escríbala como dd/mm/aaaa"_w), std::string::npos) << campos << mal.body;
    EXPECT_TRUE(Sids(mal).empty()) << campos;
  }
  EXPECT_EQ(Lista("MED1", "PID=00000077&AUXFECHA=01/01/2000").body.find("no se entiende"), std::string::npos);
}

TEST_P(Listas, WebMarkSettingShiftsTheFieldsAndShowsItsIcon) {
  // A site whose patients carry a web mark column, named by the setting WEB.
  site->Write("nucleus.ini", site->Read("nucleus.ini") + "WEB=WEB\r\n");
  Sql("ALTER TABLE PACIENTE ADD COLUMN WEB VARCHAR(1)");
  Sql("UPDATE PACIENTE SET WEB='S' WHERE PID='00000077'");
  const Answer p = Lista("MED1", "PID=00000077");
  EXPECT_EQ(Sids(p).size(), 5u) << p.body;
  EXPECT_NE(p.body.find("\"><img src=\"../public/images/web.gif\" title=\"\" alt=\"Marca de la web\">"), std::string::npos);
  const Answer d = Lista("MED1", "SID=95004");
  EXPECT_EQ(Sids(d), std::vector<std::string>{"95004"}) << d.body;
  EXPECT_NE(d.body.find("<TD align=center><img src=\"../public/images/verde.gif\""), std::string::npos);
  // The service by its code, its name as hint.
  EXPECT_NE(d.body.find("<span title=\"Medicina Interna\">MI</span>"), std::string::npos) << d.body;
  const Answer a = Lista("MED1", "NOMBRE=O%20DONNELL");
  EXPECT_NE(a.body.find("<TD>Mujer</TD>"), std::string::npos) << a.body;
  // A setting that is not a column list is refused rather than put into the statement.
  site->Write("nucleus.ini", site->Read("nucleus.ini") + "WEB1=1;DROP TABLE X\r\n");
  const Answer malo = Lista("MED1", "PID=00000077");
  EXPECT_EQ(Plantilla(), "error.htm");
  EXPECT_NE(malo.body.find("no válidos"_w), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Bases, Listas, testing::Values(Base::SQLite, Base::PostgreSQL),
                         [](const testing::TestParamInfo<Base>& i) { return cgi::NombreBase(i.param); });

}  // namespace
