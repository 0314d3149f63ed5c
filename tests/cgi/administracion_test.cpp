// Web user and group administration through the program, on the demo
// database (SQLite, and PostgreSQL when the test cluster runs): the user and
// group forms with their messages and the rows they write, who may list and
// save what, forged fields and repeated action tokens.
#include <gtest/gtest.h>


#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/Cp1252.h"
#include "tests/cgi/CgiHarness.h"
#include "tests/cgi/Lectura.h"

using cgi::Answer;
using cgi::Base;
using cgi::Encode;
using cgi::SesionDe;
using cgi::Site;

namespace {

// Goes with every request the tests post. The value lies five minutes and two seconds after the
// 20240307 101000 that Id and Abre put into each session, so moving one of the two times means
// moving the other.
const std::map<std::string, std::string> kAhora = {{"YRWEB_NOW", "2024-03-07 10:15:02"}};
// A dot and 32 hex digits, the fixed tail of each session id. Being constant, it lets Id give the
// same id every time instead of a random one.
const char kAzar[] = ".0123456789abcdef0123456789abcdef";

// Session users: the administrator, a group, a plain web user of that group,
// a directory user.
struct Sesion {
  // Goes into the session id and into the USR line of the session file.
  std::string usr;
  // Written as TUSR in the session file. The values in use are 1 administrator, 2 group, 0 web
  // user and 3 directory user.
  int tusr;
};
// The tests lean on the demo rows behind these names: MED1 and ENF1 belong to group C01, while
// MED2 lies outside it and serves as the user that C01 must not reach.
const Sesion kAdmin{"ADMIN", 1}, kGrupo{"C01", 2}, kUsuario{"MED1", 0}, kDirectorio{"ANA", 3};

// For MED1 this gives 20240307101000_MED1 followed by the fixed tail. Abre names the session file
// with it and Pide sends it as SESIONID, so both must go through this one function.
std::string Id(const Sesion& s) { return "20240307101000_" + s.usr + kAzar; }

// The text of the page's error paragraph.
std::string Mensaje(const Answer& a) {
  // The whole opening tag must match. An empty paragraph gives an empty string and a page without
  // the paragraph gives the marker text below, so comparing with "" also proves that the paragraph
  // is there.
  const std::string head = "<p class=\"error\">";
  const std::size_t p = a.body.find(head);
  if (p == std::string::npos) return "<no error paragraph>";
  const std::size_t b = p + head.size();
  // If the closing tag is missing, find returns npos; the length is then huge and substr stops at
  // the end of the body, so the rest of the page shows up in the failed comparison.
  return a.body.substr(b, a.body.find("</p>", b) - b);
}

// Each pair starts with its own "&", so the result can be appended directly to a request or to
// another such string. Only values are passed through Encode; keys go as written.
std::string Campos(const std::vector<std::pair<std::string, std::string>>& campos) {
  std::string r;
  for (const auto& [k, v] : campos) r += "&" + k + "=" + Encode(v);
  return r;
}

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t Cuenta(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// Each test runs once per database. SetUp builds a site and writes a session file for each kind of
// user; a test then posts forms with Pide and reads the tables back with One. Refusals are checked
// by taking Usuarios or Grupos before the request and comparing afterwards, which catches a stray
// change to any of the columns read as well as added or lost rows.
class Administracion : public testing::TestWithParam<Base> {
 protected:
  // GTEST_SKIP returns from this function and the test body is then not run, so no test sees the
  // null site that the skip leaves behind.
  void SetUp() override {
    if (!cgi::BaseDisponible(GetParam())) GTEST_SKIP() << "no PostgreSQL test cluster";
    site = std::make_unique<Site>(GetParam());
    for (const Sesion& s : {kAdmin, kGrupo, kUsuario, kDirectorio}) Abre(s);
  }
  // The file name depends only on the user, so a second call addresses the same session with
  // another action token. No form in these tests sends the default 555, so a form counts as
  // repeated only where a test arranges it.
  void Abre(const Sesion& s, const std::string& accion = "555") {
    site->Write("sesion/" + Id(s) + ".AUTH", "USR=" + s.usr +
                                                 "\r\nIP=127.0.0.1\r\nFECHA=20240307\r\nHORA=101000\r\nTUSR=" +
                                                 std::to_string(s.tusr) + "\r\nACCIONID=" + accion + "\r\n");
  }
  // The fields are joined on without a separator, so campos must be empty or begin with "&".
  Answer Pide(const Sesion& s, const std::string& accion, const std::string& campos) {
    return site->Post("ACCION=" + accion + "&SESIONID=" + Id(s) + campos, kAhora);
  }
  // Only line ends at the tail are dropped. A result of several rows keeps its inner ones, and
  // columns come separated by "|", which is how the expected strings are written.
  std::string One(const std::string& sql) {
    std::string r = site->Sql(sql);
    while (!r.empty() && (r.back() == '\n' || r.back() == '\r')) r.pop_back();
    return r;
  }
  // Every user row with its id row, so that a half-made user shows.
  std::string Usuarios() {
    // The left join keeps a user that has no id row, with the CONSTS columns empty, and the count
    // appended after "#" reveals an id row that has no user. ITEMS holds ORDEN padded to nine
    // digits, 42 as 000000042, and each database has its own function for that.
    return One("SELECT W.CODIGO, W.ORDEN, W.GRUPO, W.DESCRIPCION, W.CLAVE, C.ITEMS, C.VALORN FROM WEBUSR W "
               "LEFT JOIN CONSTS C ON C.BLOQUE='IDUSR' AND C.ITEMS=" +
               std::string(GetParam() == Base::SQLite ? "printf('%09d', W.ORDEN)" : "lpad(W.ORDEN::text, 9, '0')") +
               " ORDER BY W.CODIGO") +
           "\n#" + One("SELECT COUNT(*) FROM CONSTS WHERE BLOQUE='IDUSR'");
  }
  // Includes CLAVE and PARAMETROS, so a refused form that altered just the password or one stored
  // key would still make the before and after texts differ.
  std::string Grupos() { return One("SELECT CODIGO, DESCRIPCION, CLAVE, PARAMETROS, COMENTARIO FROM WEBGRUPOS ORDER BY CODIGO"); }
  // Googletest creates a new fixture object for each test, so rows, triggers and sessions set up
  // through one test's site object are set up again by any other test that needs them.
  std::unique_ptr<Site> site;
};

// Builds a complete user form, with MODIFICAR.X in front. The permission test also uses that field
// to tell user forms from group forms, so it has to stay in every string made here.
std::string Usuario(const std::string& modo, const std::string& codigo, const std::string& desc,
                    const std::string& grupo, const std::string& c1, const std::string& c2) {
  return "&MODIFICAR.X=1" + Campos({{"MODO", modo}, {"CODIGO", codigo}, {"DESCRIPCION", desc}, {"GRUPO", grupo},
                                    {"XCLAVE1", c1}, {"XCLAVE2", c2}});
}

}  // namespace

// The rejected forms run first against unchanged tables; then one valid user is created, logs in
// and is modified. The later steps all work on that NUEVO row, so their order matters.
TEST_P(Administracion, UserFormsGiveTheirMessageAndWriteOnlyWhenValid) {
  const std::string maxOrden = One("SELECT MAX(ORDEN) FROM WEBUSR");
  // The rejected duplicates quote this number in their message and the later valid creation must
  // still receive it, so a refused form may not use up an id.
  const int siguiente = std::stoi(maxOrden) + 1;
  // VALORN is a second numbering, independent of ORDEN. Rows with zero or negative values are left
  // out, and the new id row is expected to get this maximum plus one.
  const std::string maxValorn = One("SELECT MAX(VALORN) FROM CONSTS WHERE BLOQUE='IDUSR' AND VALORN>0");
  char nueve[16];
  // Nine digits with leading zeros, 57 becoming 000000057, the form used both in the duplicate
  // message and in CONSTS.ITEMS. The buffer of 16 holds any 32-bit int with its terminator.
  std::snprintf(nueve, sizeof nueve, "%09d", siguiente);
  struct Caso {
    // An empty mensaje marks a form that is valid, which the loop below skips.
    std::string campos, mensaje;
  } malos[] = {
      // The last failing rule gives the message.
      {Usuario("CREAR", std::string(26, 'A'), "", "C01", "a", "b"), "Las claves no coinciden"},
      {Usuario("CREAR", std::string(26, 'A'), "Nuevo", "C01", "a", "a"), "(" + std::string(26, 'A') + ") código incorrecto"_w},
      {Usuario("CREAR", "", "Nuevo", "C01", "a", "a"), "() código incorrecto"_w},
      {Usuario("CREAR", "AB CD", "Nuevo", "C01", "a", "a"), "(AB CD) código incorrecto"_w},
      {Usuario("CREAR", "AB'CD", "Nuevo", "C01", "a", "a"), "(AB'CD) código incorrecto"_w},
      {Usuario("CREAR", "NUEVO", "", "C01", "a", "a"), "Descripción obligatoria"_w},
      {Usuario("CREAR", "NUEVO", "\r\n", "C01", "a", "a"), "Descripción obligatoria"_w},
      {Usuario("CREAR", "NUEVO", "Nuevo", "", "a", "a"), "Grupo obligatorio"},
      {Usuario("CREAR", "NUEVO", "Nuevo", "NOHAY", "a", "a"), "Grupo obligatorio"},
      {Usuario("CREAR", "NUEVO", "Nuevo", "C01", "", ""), "Clave Obligatoria"},
      {Usuario("CREAR", "NUEVO", "Nuevo", "C01", "a", "B"), ""},  // case is ignored: saved below
      // A code of a group or of a user is taken.
      {Usuario("CREAR", "C01", "Nuevo", "C01", "a", "a"),
       std::string("Identificador ") + nueve + " con Código (C01) ya existente"_w},
      {Usuario("CREAR", "med1", "Nuevo", "C01", "a", "a"),
       std::string("Identificador ") + nueve + " con Código (MED1) ya existente"_w},
      // Changing a user that is not there is not a success.
      {Usuario("MODIFICAR", "NOHAY", "Nuevo", "C01", "", ""), "(NOHAY) código incorrecto"_w},
  };
  // Without MODO (or with another one) nothing is saved and nothing is said.
  for (const std::string modo : {"", "BORRAR"}) {
    const std::string antes = Usuarios();
    const Answer a = Pide(kAdmin, "USRLIS", Usuario(modo, "OTRO", "Otro", "C01", "a", "a"));
    // Either an empty error paragraph or none at all is accepted here; what matters is that no
    // message text appears.
    EXPECT_EQ(a.body.find("<p class=\"error\"></p>") != std::string::npos || Mensaje(a) == "<no error paragraph>",
              true) << modo;
    EXPECT_EQ(Usuarios(), antes) << modo;
  }
  for (const auto& c : malos) {
    // Sending the valid form here would create NUEVO, take the expected number and break the
    // creation checked further down.
    if (c.mensaje.empty()) continue;
    const std::string antes = Usuarios();
    const Answer a = Pide(kAdmin, "USRLIS", c.campos);
    EXPECT_EQ(Mensaje(a), c.mensaje) << c.campos;
    EXPECT_EQ(Usuarios(), antes) << c.campos;
  }
  // A valid new user: both rows, the ids one above the largest, the password scrambled.
  const Answer a = Pide(kAdmin, "USRLIS", Usuario("crear", "nuevo", "Nuevo\r\nTUSR=1", "c01", "Clave", "CLAVE"));
  EXPECT_EQ(a.body.find("<p class=\"error\"></p>") != std::string::npos, true) << Mensaje(a);
  // The form sent "nuevo" and "c01", so both codes are stored in upper case. The line break inside
  // the description is gone, which leaves NuevoTUSR=1 as one text, and QUIEN records the user who
  // saved.
  EXPECT_EQ(One("SELECT CODIGO, ORDEN, GRUPO, DESCRIPCION, QUIEN, INTENTOS, CADUCIDAD, TERMINAL FROM WEBUSR "
                "WHERE CODIGO='NUEVO'"),
            "NUEVO|" + std::to_string(siguiente) + "|C01|NuevoTUSR=1|ADMIN|0|30000101|");
  EXPECT_EQ(One(std::string("SELECT DESCRIPCION, VALORT, VALORN FROM CONSTS WHERE BLOQUE='IDUSR' AND ITEMS='") +
                nueve + "'"),
            "NuevoTUSR=1|WEB|" + std::to_string(std::stoi(maxValorn) + 1));
  EXPECT_NE(One("SELECT CLAVE FROM WEBUSR WHERE CODIGO='NUEVO'"), "clave");
  // Codes with Ñ belong to the code set.
  const Answer n = Pide(kAdmin, "USRLIS", Usuario("CREAR", "PEÑA"_w, "Pena", "C02", "x", "x"));
  EXPECT_EQ(n.body.find("<p class=\"error\"></p>") != std::string::npos, true) << Mensaje(n);
  // The underscore matches exactly one character, so the query finds PEÑA without the Ñ or its
  // encoding appearing in the SQL.
  EXPECT_EQ(One("SELECT COUNT(*) FROM WEBUSR WHERE CODIGO LIKE 'PE_A' AND GRUPO='C02'"), "1");

  // The new user logs in with his password (any case); the session file holds
  // one line per key.
  const Answer login = site->Post("ACCION=ACCESO&USR=nuevo&PWD=cLaVe", kAhora);
  const std::string id = SesionDe(login);
  ASSERT_FALSE(id.empty()) << login.body;
  const std::string sesion = site->Read("sesion/" + id + ".AUTH");
  // The description came in with a line break before TUSR=1. Had it reached the session file, it
  // would have made a second TUSR line claiming the administrator's type. Here it must stay within
  // DESCUSR, with one real TUSR line saying 0. The count looks for a preceding newline, so the
  // text inside DESCUSR does not match.
  EXPECT_NE(sesion.find("DESCUSR=NuevoTUSR=1\r\n"), std::string::npos) << sesion;
  EXPECT_EQ(Cuenta(sesion, "\nTUSR="), 1u) << sesion;
  EXPECT_NE(sesion.find("\nTUSR=0\r\n"), std::string::npos) << sesion;

  // Modifying without a password keeps CLAVE; with one, the login takes the new one.
  const std::string clave = One("SELECT CLAVE FROM WEBUSR WHERE CODIGO='NUEVO'");
  // Both password fields are empty, which on MODIFICAR means leave CLAVE alone, whereas on CREAR
  // it is an error. The description must change in the user row and in its id row.
  Pide(kAdmin, "USRLIS", Usuario("MODIFICAR", "NUEVO", "Otro nombre", "C02", "", ""));
  EXPECT_EQ(One("SELECT CLAVE, GRUPO, DESCRIPCION FROM WEBUSR WHERE CODIGO='NUEVO'"), clave + "|C02|Otro nombre");
  EXPECT_EQ(One(std::string("SELECT DESCRIPCION FROM CONSTS WHERE BLOQUE='IDUSR' AND ITEMS='") + nueve + "'"),
            "Otro nombre");
  Pide(kAdmin, "USRLIS", Usuario("MODIFICAR", "NUEVO", "Otro nombre", "C02", "Segunda", "segunda"));
  EXPECT_NE(One("SELECT CLAVE FROM WEBUSR WHERE CODIGO='NUEVO'"), clave);
  // Checked after the change, so the old password must now be refused, which shows as an empty
  // session id, and the new one accepted in whatever case it is typed.
  EXPECT_TRUE(SesionDe(site->Post("ACCION=ACCESO&USR=NUEVO&PWD=cLaVe", kAhora)).empty());
  EXPECT_FALSE(SesionDe(site->Post("ACCION=ACCESO&USR=NUEVO&PWD=SEGUNDA", kAhora)).empty());
}

// Six requests for new users run at once under the same administrator session. If two of them read
// the same maximum before either had written, they would share an id; the counts below would show
// it.
TEST_P(Administracion, ParallelCreationsGetDistinctIds) {
  const int antes = std::stoi(One("SELECT COUNT(*) FROM WEBUSR"));
  constexpr int kN = 6;
  std::vector<Answer> answers(kN);
  std::vector<std::thread> threads;
  for (int i = 0; i < kN; ++i)
    threads.emplace_back([&, i] {
      // Each thread writes only its own element of a vector that is already at full size, so no
      // lock is needed. The elements are read only after all threads have been joined.
      answers[i] = Pide(kAdmin, "USRLIS",
                        Usuario("CREAR", "PAR" + std::to_string(i), "Paralelo", "C01", "a", "a"));
    });
  for (auto& t : threads) t.join();
  for (int i = 0; i < kN; ++i) EXPECT_EQ(Mensaje(answers[i]), "") << i;
  EXPECT_EQ(std::stoi(One("SELECT COUNT(*) FROM WEBUSR")), antes + kN);
  // A distinct count equal to the row count means that no ORDEN occurs twice. The next check does
  // the same for VALORN among the id rows.
  EXPECT_EQ(One("SELECT COUNT(DISTINCT ORDEN) FROM WEBUSR"), One("SELECT COUNT(*) FROM WEBUSR"));
  EXPECT_EQ(One("SELECT COUNT(DISTINCT VALORN) FROM CONSTS WHERE BLOQUE='IDUSR'"),
            One("SELECT COUNT(*) FROM CONSTS WHERE BLOQUE='IDUSR'"));
  // Every user has his id row.
  const std::string nueve =
      GetParam() == Base::SQLite ? "printf('%09d', W.ORDEN)" : "lpad(W.ORDEN::text, 9, '0')";
  // The inner join drops a new user whose id row is missing or carries another description, so the
  // count reaches six only if every pair is complete.
  EXPECT_EQ(One("SELECT COUNT(*) FROM WEBUSR W JOIN CONSTS C ON C.BLOQUE='IDUSR' AND C.ITEMS=" + nueve +
                " AND C.DESCRIPCION='Paralelo' WHERE W.DESCRIPCION='Paralelo'"),
            std::to_string(kN));
}

// Creating a user writes two rows, and a trigger makes the second one fail. The id row written
// before it must disappear as well, or its number would stay taken by a user who does not exist.
TEST_P(Administracion, AFailedSecondRowLeavesNoHalfUser) {
  // The user row is refused by the database after the id row was written.
  if (GetParam() == Base::SQLite) {
    site->Sql("CREATE TRIGGER NO_WEBUSR BEFORE INSERT ON WEBUSR BEGIN SELECT RAISE(ABORT, 'refused'); END");
  } else {
    // PostgreSQL triggers need a function to call. Names without quotes fold to lower case there,
    // so webusr is the same table as WEBUSR.
    site->Sql("CREATE FUNCTION no_webusr() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ "
              "LANGUAGE plpgsql; CREATE TRIGGER no_webusr BEFORE INSERT ON webusr FOR EACH ROW EXECUTE "
              "FUNCTION no_webusr();");
  }
  const std::string antes = Usuarios();
  const Answer a = Pide(kAdmin, "USRLIS", Usuario("CREAR", "MEDIO", "Medio", "C01", "a", "a"));
  EXPECT_EQ(Mensaje(a), "No se pudo grabar: error de la base de datos");
  // The count of id rows at the end of Usuarios is what makes this check work: an id row left
  // alone would not appear in the list of users.
  EXPECT_EQ(Usuarios(), antes);
  // The text raised by the trigger must not reach the page; the user gets the general message
  // only.
  EXPECT_EQ(a.body.find("refused"), std::string::npos);
}

// Goes from refused forms to formula errors, then saves group G1, logs in through it and finally
// modifies it. The later steps need the G1 row that the valid form creates.
TEST_P(Administracion, GroupFormsCheckConditionsAndStoreOneLinePerKey) {
  const std::string base = Campos({{"CONSULTA", "S"}, {"ESTADO", "S"}});
  // Fills in a form that is valid apart from what the caller varies. The passwords differ only in
  // case, which counts as equal, and the comment carries a line break. Arguments after filtros are
  // optional: extra adds raw fields and demosl replaces the list of demographics.
  auto grupo = [&](const std::string& modo, const std::string& codigo, const std::string& condicion,
                   const std::string& filtros, const std::string& extra = "", const std::string& demosl = "DEMO1, DEMO2") {
    return Campos({{"MODO", modo}, {"CODIGO", codigo}, {"DESCRIPCION", "Grupo " + codigo}, {"XCLAVE1", "gg"},
                   {"XCLAVE2", "GG"}, {"CONDICION", condicion}, {"FILTROS", filtros}, {"COMENTARIO", "uno\r\ndos"},
                   {"DEMOSL", demosl}}) +
           base + extra;
  };
  // The eleven-letter code is too long. PETICIONES=S makes both MODELO1 and MODELO2 compulsory, so
  // each row leaves one out. A backslash is refused in a filter's name and in its formula, because
  // the stored line uses it to separate the written formula from its SQL.
  struct Caso {
    std::string campos, mensaje;
  } malos[] = {
      {grupo("CREAR", "ABCDEFGHIJK", "DEMO0=\"X\"", ""), "(ABCDEFGHIJK) código incorrecto"_w},
      {grupo("CREAR", "G 1", "DEMO0=\"X\"", ""), "(G 1) código incorrecto"_w},
      {grupo("CREAR", "G1", "", ""), "Condición de Acceso a Análisis Obligatoria"_w},
      {grupo("CREAR", "G1", "DEMO0=\"X\"", "", "&PETICIONES=S&MODELO2=HOJA1"), "Modelo de Rutina Obligatorio"},
      {grupo("CREAR", "G1", "DEMO0=\"X\"", "", "&PETICIONES=S&MODELO1=HOJA1"), "Modelo de Volante Obligatorio"},
      {grupo("CREAR", "G1", "DEMO0=\"X\"", "", "", "DEMO1,EXTRA1"), "Demográfico para listado erroneo"_w},
      {grupo("CREAR", "G1", "DEMO0=\"X\"", "", "", "DEMO1,NOMBRE"), "Demográfico para listado erroneo"_w},
      {grupo("CREAR", "G1", "DEMO0=\"X\"", "Uno\\dos=DEMO1=\"A\""), "Condición errónea"_w},
      {grupo("CREAR", "G1", "DEMO0=\"X\"", "Uno=DEMO1=\"A\\B\""), "Condición errónea"_w},
      {grupo("CREAR", "c01", "DEMO0=\"X\"", ""), "(C01) código ya existente"_w},
      {grupo("CREAR", "MED1", "DEMO0=\"X\"", ""), "(MED1) código ya existente"_w},
      {grupo("MODIFICAR", "NOHAY", "DEMO0=\"X\"", ""), "(NOHAY) código incorrecto"_w},
      {Campos({{"MODO", "CREAR"}, {"CODIGO", "G1"}, {"DESCRIPCION", "G"}, {"CONDICION", "DEMO0=\"X\""}}),
       "Clave Obligatoria"},
  };
  for (const auto& c : malos) {
    const std::string antes = Grupos();
    const Answer a = Pide(kAdmin, "GRUPOLIS", c.campos);
    EXPECT_EQ(Mensaje(a), c.mensaje) << c.campos;
    EXPECT_EQ(Grupos(), antes) << c.campos;
  }
  // Formula errors give the formula component's message after the fixed text.
  for (const std::string cond : {"NOMBRE=\"X\"", "DEMO1=", "DEMO1=\"A\" & ", "DEMO10=\"A\"", "EXTRA1=\"A\"",
                                 "DEMO0=\"C01\"\r\nSQLWHERE=1=1"}) {
    // Each bad formula is tried twice, as the access condition and as a filter named Malo. In the
    // last one the second line tries to bring in an SQLWHERE key of its own; it must be refused as
    // a formula rather than stored.
    const std::string antes = Grupos();
    const Answer a = Pide(kAdmin, "GRUPOLIS", grupo("CREAR", "G1", cond, ""));
    // rfind with position 0 can match only at the start, so this tests a prefix and leaves the
    // wording of the formula error free.
    EXPECT_EQ(Mensaje(a).rfind("Condición o Filtro: "_w, 0), 0u) << cond << " " << Mensaje(a);
    EXPECT_EQ(Grupos(), antes) << cond;
    const Answer f = Pide(kAdmin, "GRUPOLIS", grupo("CREAR", "G1", "DEMO0=\"X\"", "Malo=" + cond));
    EXPECT_EQ(Mensaje(f).rfind("Condición o Filtro: "_w, 0), 0u) << cond << " " << Mensaje(f);
  }

  // A valid group: the condition and filters stored as written and as SQL,
  // literals quoted, values kept to one line.
  const Answer a = Pide(kAdmin, "GRUPOLIS",
                        grupo("crear", "g1", "DEMO0=\"C0'1\" & FECHA>20240101",
                              "Urgentes=DEMO3=\"S\"\r\n\r\nTodos=*\r\nMios=DEMO0=\"c01\",\"C02\"",
                              "&DEMO3=" + Encode("X\r\nSQLWHERE=1=1")));
  EXPECT_EQ(Mensaje(a), "");
  // One removes the final line end. Adding it back lets every key be searched with its CRLF, the
  // last one included, which proves that the value ends there.
  const std::string params = One("SELECT PARAMETROS FROM WEBGRUPOS WHERE CODIGO='G1'") + "\r\n";
  // In the SQL form "&" becomes AND, double quotes become single ones and the quote inside C0'1 is
  // doubled. CONDICION keeps the formula exactly as typed, so that the form can show it again.
  EXPECT_NE(params.find("SQLWHERE=(DEMO0='C0''1' AND FECHA>20240101)\r\n"), std::string::npos) << params;
  EXPECT_NE(params.find("CONDICION=DEMO0=\"C0'1\" & FECHA>20240101\r\n"), std::string::npos) << params;
  EXPECT_NE(params.find("FILTRO0=Urgentes=DEMO3=\"S\"\\DEMO3='S'\r\n"), std::string::npos) << params;
  EXPECT_NE(params.find("FILTRO1=Todos=*\\*\r\n"), std::string::npos) << params;
  EXPECT_NE(params.find("FILTRO2=Mios=DEMO0=\"c01\",\"C02\"\\DEMO0 IN  ('C01','C02')\r\n"), std::string::npos)
      << params;
  EXPECT_NE(params.find("DEMO3=XSQLWHERE=1=1\r\n"), std::string::npos) << params;
  EXPECT_NE(params.find("CONSULTA=S\r\n"), std::string::npos) << params;
  EXPECT_EQ(params.find("MONITOR="), std::string::npos) << params;
  // DEMO3 was sent with a line break before SQLWHERE=1=1. The text occurs twice but never after a
  // newline, and the genuine key opens the parameters, so only that one can be read as a key.
  EXPECT_EQ(Cuenta(params, "SQLWHERE="), 2u) << params;  // its own line and inside DEMO3's value
  EXPECT_EQ(Cuenta(params, "\nSQLWHERE="), 0u) << params;
  EXPECT_EQ(params.rfind("SQLWHERE=", 0), 0u) << params;
  EXPECT_NE(One("SELECT COMENTARIO FROM WEBGRUPOS WHERE CODIGO='G1'").find("uno"), std::string::npos);

  // A user of the new group logs in and his session carries the group's SQL condition.
  EXPECT_EQ(Mensaje(Pide(kAdmin, "USRLIS", Usuario("CREAR", "U1", "Usuario uno", "G1", "pw", "pw"))), "");
  const std::string id = SesionDe(site->Post("ACCION=ACCESO&USR=U1&PWD=pw", kAhora));
  ASSERT_FALSE(id.empty());
  // The session holds the SQL form, not the typed formula, and ends in AND so that a further
  // condition can follow it.
  EXPECT_NE(site->Read("sesion/" + id + ".AUTH").find("CONDICION=(DEMO0='C0''1' AND FECHA>20240101) AND "),
            std::string::npos)
      << site->Read("sesion/" + id + ".AUTH");
  // The group logs in with its own password.
  EXPECT_FALSE(SesionDe(site->Post("ACCION=ACCESO&USR=G1&PWD=GG", kAhora)).empty());

  // Modifying keeps the keys the form does not carry and drops filters no longer given.
  const std::string crlf = GetParam() == Base::SQLite ? " || char(13, 10) || " : " || chr(13) || chr(10) || ";
  // Replaces the stored parameters with keys the form does not carry, a leftover FILTRO5 and an
  // old SQLWHERE. The modification below must keep the first, drop the second and replace the
  // third.
  site->Sql("UPDATE WEBGRUPOS SET PARAMETROS='VALIDAWEB=S'" + crlf + "'CONLOGO=S'" + crlf + "'DIRECTO=carpeta'" + crlf +
            "'FILTRO5=Viejo=x\\y'" + crlf + "'SQLWHERE=1=1' WHERE CODIGO='G1'");
  const Answer m = Pide(kAdmin, "GRUPOLIS",
                        Campos({{"MODO", "MODIFICAR"}, {"CODIGO", "G1"}, {"DESCRIPCION", "Cambiado"},
                                {"CONDICION", "DEMO0=\"C01\""}, {"FILTROS", "Solo=DEMO1=\"A\""}}));
  EXPECT_EQ(Mensaje(m), "");
  const std::string despues = One("SELECT PARAMETROS FROM WEBGRUPOS WHERE CODIGO='G1'") + "\r\n";
  // A single comparison is stored without the parentheses that the earlier condition with AND
  // received.
  for (const std::string k : {"VALIDAWEB=S\r\n", "CONLOGO=S\r\n", "DIRECTO=carpeta\r\n", "SQLWHERE=DEMO0='C01'\r\n",
                              "FILTRO0=Solo=DEMO1=\"A\"\\DEMO1='A'\r\n"})
    EXPECT_NE(despues.find(k), std::string::npos) << k << despues;
  EXPECT_EQ(despues.find("FILTRO5"), std::string::npos) << despues;
  EXPECT_EQ(despues.find("CONSULTA"), std::string::npos) << despues;
  // The password was not given: the group still logs in with the old one.
  EXPECT_FALSE(SesionDe(site->Post("ACCION=ACCESO&USR=G1&PWD=gg", kAhora)).empty());
}

// The steps share one database and build on each other: first the lists, then the saves, the
// attempt counts, the repeated tokens and finally the loaded forms, which expect descriptions
// saved earlier in this test.
TEST_P(Administracion, EachKindListsAndSavesOnlyWhatItAdministers) {
  // Two different attempt counts give two row styles in the list: 6 shows MED1 as inactivo and 2
  // shows ENF1 as errusr.
  site->Sql("UPDATE WEBUSR SET INTENTOS=6 WHERE CODIGO='MED1'");
  site->Sql("UPDATE WEBUSR SET INTENTOS=2 WHERE CODIGO='ENF1'");
  // The lists.
  const Answer la = Pide(kAdmin, "USRLIS", "");
  for (const std::string c : {">ADMIN<", ">MED1<", ">MED2<", ">ENF1<"}) EXPECT_NE(la.body.find(c), std::string::npos) << c;
  EXPECT_NE(la.body.find("<TR class=\"inactivo\"><TD><input type=\"image\" src=\"../public/images/modificar.gif\" "
                         "alt=\"Modificar\" border=\"0\" onclick=\"return check('MED1')\"></TD><TD>MED1</TD>"),
            std::string::npos);
  EXPECT_NE(la.body.find("<TR class=\"errusr\"><TD><input type=\"image\" src=\"../public/images/modificar.gif\" "
                         "alt=\"Modificar\" border=\"0\" onclick=\"return check('ENF1')\"></TD><TD>ENF1</TD>"),
            std::string::npos);
  EXPECT_NE(la.body.find("<tr class=\"cablistado\"><td><input type=\"image\" src=\"../public/images/crear.gif\" "
                         "border=\"0\" alt=\"Crear Usuario\" onclick=\"return check('')\"></td>" +
                         "<td>Código</td><td>Nombre</td><td>Grupo</td><td>Ultimo Acceso</td></tr>"_w),
            std::string::npos);
  const std::string total = One("SELECT COUNT(*) FROM WEBUSR");
  EXPECT_NE(la.body.find("Total Usuarios: " + total + "</TD>"), std::string::npos);
  const Answer lg = Pide(kGrupo, "USRLIS", "");
  EXPECT_NE(lg.body.find(">MED1<"), std::string::npos);
  EXPECT_NE(lg.body.find(">ENF1<"), std::string::npos);
  EXPECT_EQ(lg.body.find(">MED2<"), std::string::npos);
  EXPECT_EQ(lg.body.find(">ADMIN<"), std::string::npos);
  // MED1 and ENF1 are the two users of C01. Checking the total as well as the names would catch a
  // third user slipping into the list.
  EXPECT_NE(lg.body.find("Total Usuarios: 2</TD>"), std::string::npos);
  // A web user's list holds his own row only, with nothing to create; a
  // directory user's holds nothing.
  const std::string propia = Pide(kUsuario, "USR", "").body;
  EXPECT_NE(propia.find(">" + kUsuario.usr + "<"), std::string::npos) << propia;
  EXPECT_NE(propia.find("Total Usuarios: 1</TD>"), std::string::npos) << propia;
  EXPECT_EQ(propia.find("Crear Usuario"), std::string::npos);
  // The search is case sensitive. Data rows are written with an upper case TR and the heading row
  // with a lower case one, so this asks for no users rather than for no table.
  EXPECT_EQ(Pide(kDirectorio, "USRLIS", "").body.find("<TR"), std::string::npos);
  EXPECT_EQ(Pide(kDirectorio, "USR", "").body.find("Total Usuarios"), std::string::npos);
  for (const Sesion& s : {kUsuario, kDirectorio})
    EXPECT_EQ(Pide(s, "GRUPOLIS", "").body.find("Total Grupos"), std::string::npos) << s.usr;
  EXPECT_EQ(Pide(kGrupo, "GRUPOLIS", "").body.find("Total Grupos"), std::string::npos);
  const Answer ga = Pide(kAdmin, "GRUPOLIS", "");
  EXPECT_NE(ga.body.find("<TR class=\"impar\"><TD><input type=\"image\" src=\"../public/images/modificar.gif\" "
                         "alt=\"Modificar\" border=\"0\" onclick=\"return check('C01')\"></TD><TD>C01</TD>"),
            std::string::npos);
  EXPECT_NE(ga.body.find("Total Grupos: " + One("SELECT COUNT(*) FROM WEBGRUPOS") + "</TD>"), std::string::npos);

  // Clears the counts set above before the saves. MED1 has to log in further on, and a later
  // INTENTOS of 0 then means that a refused request changed nothing.
  site->Sql("UPDATE WEBUSR SET INTENTOS=0");
  // The saves: who, what, and whether it is written.
  const std::string refusal = "Opción no permitida para este usuario"_w;
  // The cases run in order and the accepted ones stay in the database. MED1 becomes "Yo mismo"
  // before its refused changes are tried, so the description read after the loop also shows that
  // none of those got through.
  struct Caso {
    Sesion quien;
    std::string campos, mensaje;
  } casos[] = {
      // A group creates users in its own group only, never changes ADMIN or another group's user.
      {kGrupo, Usuario("CREAR", "NUEVOG", "De C01", "C01", "a", "a"), ""},
      {kGrupo, Usuario("CREAR", "NUEVOH", "De C02", "C02", "a", "a"), refusal},
      {kGrupo, Usuario("CREAR", "NUEVOI", "Sin grupo", "", "a", "a"), refusal},
      {kGrupo, Usuario("MODIFICAR", "MED2", "Otro", "C01", "", ""), refusal},
      {kGrupo, Usuario("MODIFICAR", "ADMIN", "Otro", "C01", "a", "a"), refusal},
      {kGrupo, Usuario("CREAR", "ADMIN", "Otro", "C01", "a", "a"), refusal},
      {kGrupo, Usuario("MODIFICAR", "ENF1", "Enfermera", "C01", "", ""), ""},
      // A plain user changes his own password and description only.
      {kUsuario, Usuario("MODIFICAR", "MED1", "Yo mismo", "C01", "nueva", "nueva"), ""},
      {kUsuario, Usuario("MODIFICAR", "MED1", "Yo", "C02", "", ""), refusal},
      {kUsuario, Usuario("MODIFICAR", "ENF1", "Yo", "C01", "", ""), refusal},
      {kUsuario, Usuario("CREAR", "MIO", "Yo", "C01", "a", "a"), refusal},
      // A directory user administers nothing.
      {kDirectorio, Usuario("CREAR", "ANA", "Ana", "C01", "a", "a"), refusal},
      {kDirectorio, Usuario("MODIFICAR", "MED1", "Ana", "C01", "", ""), refusal},
      // Groups: the administrator only.
      {kGrupo, "&MODO=MODIFICAR&CODIGO=C01&DESCRIPCION=X&CONDICION=" + Encode("DEMO0=\"C02\""), refusal},
      {kUsuario, "&MODO=CREAR&CODIGO=G9&DESCRIPCION=X&XCLAVE1=a&XCLAVE2=a&CONDICION=" + Encode("DEMO0=\"C02\""),
       refusal},
  };
  for (const auto& c : casos) {
    const std::string antesU = Usuarios(), antesG = Grupos();
    // Group forms are written out by hand without MODIFICAR.X, so its absence selects the GRUPOLIS
    // action.
    const bool esGrupo = c.campos.find("MODIFICAR.X") == std::string::npos;
    const Answer a = Pide(c.quien, esGrupo ? "GRUPOLIS" : "USRLIS", c.campos);
    if (c.mensaje.empty()) {
      EXPECT_EQ(a.body.find("class=\"error\"></p>") != std::string::npos || Mensaje(a) == "<no error paragraph>",
                true) << c.quien.usr << c.campos << Mensaje(a);
      // The accepted cases are all user forms, so it is enough to see the users change. A refused
      // case must leave both tables as they were.
      EXPECT_NE(Usuarios(), antesU) << c.quien.usr << c.campos;
    } else {
      EXPECT_EQ(Mensaje(a), c.mensaje) << c.quien.usr << c.campos;
      EXPECT_EQ(Usuarios(), antesU) << c.quien.usr << c.campos;
      EXPECT_EQ(Grupos(), antesG) << c.quien.usr << c.campos;
    }
  }
  EXPECT_EQ(One("SELECT GRUPO, QUIEN FROM WEBUSR WHERE CODIGO='NUEVOG'"), "C01|C01");
  EXPECT_EQ(One("SELECT GRUPO, DESCRIPCION FROM WEBUSR WHERE CODIGO='MED1'"), "C01|Yo mismo");
  // The plain user logs in with his new password.
  EXPECT_FALSE(SesionDe(site->Post("ACCION=ACCESO&USR=MED1&PWD=NUEVA", kAhora)).empty());

  // Attempt counts: the administrator and the user's own group only.
  Pide(kGrupo, "USRLIS", "&DESACTIVAR.X=1&CODIGO=MED2");
  // MED2 is not in C01, so the group's request leaves the count at 0. MED1 may not change even his
  // own. The pair on ENF1 shows the permitted effect: deactivating sets 1000 and activating sets
  // 0.
  EXPECT_EQ(One("SELECT INTENTOS FROM WEBUSR WHERE CODIGO='MED2'"), "0");
  Pide(kUsuario, "USRLIS", "&DESACTIVAR.X=1&CODIGO=MED1");
  EXPECT_EQ(One("SELECT INTENTOS FROM WEBUSR WHERE CODIGO='MED1'"), "0");
  Pide(kGrupo, "USRLIS", "&DESACTIVAR.X=1&CODIGO=ENF1");
  EXPECT_EQ(One("SELECT INTENTOS FROM WEBUSR WHERE CODIGO='ENF1'"), "1000");
  Pide(kAdmin, "USRLIS", "&ACTIVAR.X=1&CODIGO=ENF1");
  EXPECT_EQ(One("SELECT INTENTOS FROM WEBUSR WHERE CODIGO='ENF1'"), "0");

  // A request that repeats the session's action token writes nothing.
  Abre(kAdmin, "321");
  const std::string antes = Usuarios();
  // The form sends the token that Abre has just put into the session, so it counts as already
  // handled. The answer must not be the refusal either, because the administrator is allowed to do
  // this.
  const Answer r = Pide(kAdmin, "USRLIS", Usuario("CREAR", "REPETIDO", "R", "C01", "a", "a") + "&ACCIONID=321");
  EXPECT_EQ(Usuarios(), antes);
  EXPECT_EQ(r.body.find(refusal), std::string::npos);
  Abre(kAdmin, "322");
  const std::string gantes = Grupos();
  Pide(kAdmin, "GRUPOLIS", "&MODO=CREAR&CODIGO=G9&DESCRIPCION=X&XCLAVE1=a&XCLAVE2=a&CONDICION=" +
                               Encode("DEMO0=\"C02\"") + "&ACCIONID=322");
  EXPECT_EQ(Grupos(), gantes);
  // Each repeat is given a token of its own, so that this deactivation is stopped by 323 matching
  // and not by anything the two earlier requests left in the session.
  Abre(kAdmin, "323");
  Pide(kAdmin, "USRLIS", "&DESACTIVAR.X=1&CODIGO=MED2&ACCIONID=323");
  EXPECT_EQ(One("SELECT INTENTOS FROM WEBUSR WHERE CODIGO='MED2'"), "0");

  // Loading a row into the form: a group reads its own users only, a plain user himself.
  EXPECT_NE(Pide(kGrupo, "USR", "&CODIGO=ENF1").body.find("value=\"Enfermera\""), std::string::npos);
  // The form still appears for a user of another group, but with the description empty instead of
  // the stored one.
  EXPECT_NE(Pide(kGrupo, "USR", "&CODIGO=MED2").body.find("name=\"DESCRIPCION\" maxlength=\"80\" value=\"\""),
            std::string::npos);
  // A plain user who asks for MED2 is given his own row. The text expected here is the description
  // saved by the accepted MED1 case above.
  EXPECT_NE(Pide(kUsuario, "USR", "&CODIGO=MED2").body.find("value=\"Yo mismo\""), std::string::npos);
}

TEST_P(Administracion, SavesSaySoAndConditionErrorsSayWhereKeepingTheForm) {
  // Returns the first notice, or an empty string when the page has none, so an absent notice and
  // an empty one compare alike.
  auto aviso = [](const Answer& a) {
    const std::vector<std::string> avisos = cgi::Entre(a.body, "<p class=\"aviso\">", cgi::NoMenor, "</p>");
    return avisos.empty() ? std::string() : avisos.front();
  };
  // The group form without its condition, so that the same fields can be sent with a wrong
  // formula, a right one and the right one again.
  const std::string grupo = Campos({{"MODO", "CREAR"}, {"CODIGO", "G7"}, {"DESCRIPCION", "Grupo siete"},
                                    {"XCLAVE1", "a"}, {"XCLAVE2", "a"}, {"DEMO0", "C07"}});
  // A text in single quotes: the message says where, the form keeps what was typed.
  const std::string antes = Grupos();
  const Answer e = Pide(kAdmin, "GRUPOLIS", grupo + Campos({{"CONDICION", "DEMO0='C07'"}, {"ACCIONID", "700"}}));
  // Positions count from one: DEMO0 takes 1 to 5, the equals sign 6, and the opening single quote
  // is at 7.
  EXPECT_EQ(Mensaje(e), "Condición o Filtro: Símbolo inesperado en la posición 7: 'C07'"_w) << e.body;
  EXPECT_EQ(Grupos(), antes);
  EXPECT_EQ(aviso(e), "");
  for (const char* kept : {"value=\"Grupo siete\"", "value=\"DEMO0='C07'\"", "value=\"C07\""})
    EXPECT_NE(e.body.find(kept), std::string::npos) << kept << "\n" << e.body;
  EXPECT_NE(e.body.find("entre comillas dobles"), std::string::npos);
  // A new token, because this is a new submission of the corrected form. The next request repeats
  // 701 on purpose and must be recognised as already sent.
  const Answer g = Pide(kAdmin, "GRUPOLIS", grupo + Campos({{"CONDICION", "DEMO0=\"C07\""}, {"ACCIONID", "701"}}));
  EXPECT_EQ(Mensaje(g), "");
  EXPECT_EQ(aviso(g), "Grupo G7 grabado");
  // Sent again: not saved again, and it says so.
  const Answer r = Pide(kAdmin, "GRUPOLIS", grupo + Campos({{"CONDICION", "DEMO0=\"C07\""}, {"ACCIONID", "701"}}));
  EXPECT_EQ(Mensaje(r), "");
  EXPECT_EQ(aviso(r), "Este formulario ya se había enviado: no se graba otra vez"_w);
  // Users: mismatched passwords say so; a save says it saved.
  const Answer u = Pide(kAdmin, "USRLIS", Usuario("CREAR", "MED9", "Nueve", "G7", "x1", "x2") + "&ACCIONID=702");
  EXPECT_EQ(Mensaje(u), "Las claves no coinciden");
  EXPECT_EQ(aviso(u), "");
  // The refused attempt used 702, so this one takes 703; sending the same number again could bring
  // the already sent notice instead of a save. The group named here is the G7 saved above.
  const Answer v = Pide(kAdmin, "USRLIS", Usuario("CREAR", "MED9", "Nueve", "G7", "x1", "x1") + "&ACCIONID=703");
  EXPECT_EQ(Mensaje(v), "");
  EXPECT_EQ(aviso(v), "Usuario MED9 grabado");
  // A web user's own password change.
  const Answer w = Pide(kUsuario, "USRLIS", Usuario("MODIFICAR", "MED1", "Yo", "C01", "n1", "n1") + "&ACCIONID=704");
  EXPECT_EQ(Mensaje(w), "");
  // A web user saving his own row gets a notice about the password, not the "Usuario MED9 grabado"
  // form that the administrator sees.
  EXPECT_EQ(aviso(w), "Su contraseña se ha cambiado"_w);
}

// Runs every TEST_P of the fixture on both databases, including the one defined below, since
// googletest combines tests and values when the program starts. The names from NombreBase become
// part of the test names, so they must be distinct and limited to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Bases, Administracion, testing::Values(Base::SQLite, Base::PostgreSQL),
                         [](const testing::TestParamInfo<Base>& i) { return std::string(cgi::NombreBase(i.param)); });

// A group's stored parameters reach the group form inside their attributes:
// a check box shows only its mark, a text field its escaped value.
TEST_P(Administracion, GroupParametersStayInsideTheirAttributes) {
  const std::string crlf = GetParam() == Base::SQLite ? " || char(13, 10) || " : " || chr(13) || chr(10) || ";
  // Writes the parameters straight into the table, past the checks of the form. Two values carry
  // attribute text that would become real attributes if the page printed them unescaped; ESTADO
  // and MONITOR are ordinary values for comparison.
  site->Sql("UPDATE WEBGRUPOS SET PARAMETROS='CONSULTA=S autofocus onfocus=alert(1)'" + crlf + "'ESTADO=S'" + crlf +
            "'DEMO0=x\" onmouseover=\"alert(2)'" + crlf + "'MONITOR=N' WHERE CODIGO='C01'");
  const Answer a = Pide(kAdmin, "GRUPO", "&CODIGO=C01");
  // Stops here if the form was not shown. The two searches that follow expect to find nothing and
  // would also succeed on an error page.
  ASSERT_NE(a.body.find("name=\"DESCRIPCION\""), std::string::npos) << a.body.substr(0, 2000);
  EXPECT_EQ(a.body.find("autofocus"), std::string::npos);
  EXPECT_EQ(a.body.find("onfocus"), std::string::npos);
  // Only the exact value S ticks a box. The CONSULTA value merely begins with S, so it stays
  // unticked and none of its text is printed; N leaves MONITOR unticked too.
  EXPECT_NE(a.body.find("<input type=\"checkbox\" name=\"CONSULTA\" value=\"S\" >"), std::string::npos);
  EXPECT_NE(a.body.find("<input type=\"checkbox\" name=\"ESTADO\" value=\"S\" checked>"), std::string::npos);
  EXPECT_NE(a.body.find("<input type=\"checkbox\" name=\"MONITOR\" value=\"S\" >"), std::string::npos);
  // The quotes inside the value come out as &quot;, so the attribute ends only at its own closing
  // quote and onmouseover remains plain text.
  EXPECT_NE(a.body.find("value=\"x&quot; onmouseover=&quot;alert(2)\""), std::string::npos);
}
