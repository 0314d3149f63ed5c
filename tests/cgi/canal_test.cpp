// The remote query channel through the CGI program: a client with the
// channel key posts envelopes naming a data source of the site's odbc.ini, on
// SQLite and PostgreSQL; the answers are read back with the same key.
#include <gtest/gtest.h>

#include <cstdio>

#include "foundation/codes/Base64.h"
#include "foundation/codes/Cft.h"
#include "labcore/Nucleus.h"
#include "platform/text/Cp1252.h"
#include "platform/text/StringList.h"
#include "tests/cgi/CgiHarness.h"
#include "web/channel/Canal.h"

using cgi::Answer;
using cgi::Base;
using cgi::Site;

namespace {

const std::string kClave = "Canal-13-prue";  // 13 characters, as the calling programs use

// One key of an ODBC connection string.
std::string Clave(const std::string& conn, const std::string& key) {
  TStringList l;
  std::size_t b = 0;
  while (b <= conn.size()) {
    std::size_t e = conn.find(';', b);
    if (e == std::string::npos) e = conn.size();
    l.Add(conn.substr(b, e - b));
    b = e + 1;
  }
  return l.Values(key);
}

class Canal : public testing::TestWithParam<Base> {
 protected:
  void SetUp() override {
    if (!cgi::BaseDisponible(GetParam())) GTEST_SKIP() << "no PostgreSQL test cluster";
    site = std::make_unique<Site>(GetParam());
    // The installation names its data sources in the site's odbc.ini.
    if (GetParam() == Base::SQLite) {
      site->Write("odbc.ini", "[LAB]\nDriver=SQLite3\nDatabase=" + site->Path("db/lab.db") + "\n");
    } else {
      const std::string& c = site->PgConn();
      site->Write("odbc.ini", "[LAB]\nDriver=PostgreSQL ANSI\nServername=" + Clave(c, "Server") +
                                  "\nPort=" + Clave(c, "Port") + "\nDatabase=" + Clave(c, "Database") +
                                  "\nConnSettings=SET client_encoding TO 'WIN1252'\nByteaAsLongVarBinary=1\n");
      env["YRWEB_CANAL_USR"] = Clave(c, "Uid");
      env["YRWEB_CANAL_CLAVE_BASE"] = Clave(c, "Pwd");
    }
    env["YRWEB_CANAL_CLAVE"] = kClave;
  }
  // Posts an envelope made with `clave`; the answer's body.
  Answer Envia(const std::string& texto, const std::string& clave = kClave) {
    return site->Post("XORDER=" + cgi::Encode(COnvierteBD(texto, clave)), env);
  }
  std::unique_ptr<Site> site;
  std::map<std::string, std::string> env;
};

TEST_P(Canal, KindsAndTheirAnswers) {
  const std::string chr = GetParam() == Base::SQLite ? "char" : "chr";
  site->Sql("UPDATE PRUEBAS SET DESCRIPCION='Glucosa' || " + chr + "(13) || " + chr +
            "(10) || 'basal' WHERE CODIGO='GLU'");
  struct Caso {
    std::string orden;
    std::string respuesta;  // deciphered (plain for LIST2); "~" and a part of it
  } casos[] = {
      {"select CODIGO, DESCRIPCION, UNIDADES from PRUEBAS where CODIGO='GLU' and BAJA='3000-01-01 00:00:00'",
       "CODIGO=GLU\r\nDESCRIPCION=B64_" + Base64("Glucosa\r\nbasal") + "\r\nUNIDADES=mg/dL\r\n"},
      {"SELECT CODIGO FROM PRUEBAS WHERE CODIGO='NADA'", ""},
      {"LIST codigo from pruebas where codigo in ('HB','TP') and baja='3000-01-01 00:00:00' order by codigo",
       "HB\r\nTP\r\n"},
      {"list2 codigo, seccion1 from pruebas where codigo in ('HB','GLU') and baja='3000-01-01 00:00:00' order by codigo",
       "GLU|BIO\r\nHB|HEM\r\n"},
      {"DELETE FROM PRUEBAS", ""},
      {"UPDATE PRUEBAS SET DESCRIPCION='x'", ""},
  };
  for (const auto& c : casos) {
    const Answer a = Envia("BASE=LAB\r\nORDEN=" + c.orden + "\r\n");
    EXPECT_EQ(a.status, 200) << c.orden;
    EXPECT_FALSE(a.HasHeader("content-type")) << c.orden << a.body;
    const bool plano = c.orden.rfind("list2", 0) == 0;
    EXPECT_EQ(plano ? a.body : RecuperaBD(a.body, kClave), c.respuesta) << c.orden << "\n" << a.body;
  }
  // Nothing ran that was not a query.
  EXPECT_EQ(site->Sql("SELECT COUNT(*) FROM PRUEBAS WHERE DESCRIPCION='x'").substr(0, 1), "0");
  EXPECT_NE(site->Sql("SELECT COUNT(*) FROM PRUEBAS").substr(0, 1), "0");
  // ALTA as a day count; blanks of the field (a "+" decoded by the web
  // request) are read as "+".
  const std::string sel = "BASE=LAB\r\nORDEN=SELECT ALTA FROM PACIENTE WHERE PID='00000250'\r\n";
  std::string sobre = COnvierteBD(sel, kClave);
  for (char& ch : sobre)
    if (ch == '+') ch = ' ';
  const Answer b = site->Post("XORDER=" + cgi::Encode(sobre), env);
  const std::string alta = RecuperaBD(b.body, kClave);
  EXPECT_EQ(alta.rfind("ALTA=", 0), 0u) << alta;
  EXPECT_GT(std::stod(alta.substr(5)), 40000.0) << alta;
  EXPECT_EQ(alta.find('/'), std::string::npos) << alta;
  // Neither statements nor rows reach the log.
  const std::string log = site->Logs();
  EXPECT_EQ(log.find("PRUEBAS"), std::string::npos);
  EXPECT_EQ(log.find("00000250"), std::string::npos);
  EXPECT_NE(log.find("XORDER SELECT en LAB"), std::string::npos);
}

TEST_P(Canal, RefusedEnvelopes) {
  struct Caso {
    std::string xorder;
    bool error;  // an error page (else an empty answer)
  } casos[] = {
      {COnvierteBD("BASE=LAB\r\nORDEN=SELECT * FROM PRUEBAS\r\n", "Otra-clave-13"), false},  // another key
      {"%%%no base64%%%", false},
      {COnvierteBD("ORDEN=SELECT 1\r\n", kClave), true},                             // no BASE
      {COnvierteBD("BASE=LAB\r\n", kClave), false},                                  // no ORDEN
      {COnvierteBD("BASE=NOEXISTE\r\nORDEN=SELECT 1\r\n", kClave), true},           // unknown source
      {COnvierteBD("BASE=LAB;Driver=SQLite3;Database=/tmp/x.db\r\nORDEN=SELECT 1\r\n", kClave), true},
      {COnvierteBD("BASE=LAB\r\nORDEN=SELECT * FROM NOEXISTE\r\n", kClave), true},  // refused by the driver
      {COnvierteBD("BASE=LAB\r\nORDEN=SELECT 1; DELETE FROM PRUEBAS\r\n", kClave), true},
      {COnvierteBD("BASE=LAB\r\nORDEN=LIST codigo from pruebas -- \r\n", kClave), true},
  };
  for (const auto& c : casos) {
    const Answer a = site->Post("XORDER=" + cgi::Encode(c.xorder), env);
    EXPECT_EQ(a.status, 200) << c.xorder;
    if (c.error) {
      EXPECT_NE(a.body.find("No se ha podido completar la operaci"), std::string::npos) << c.xorder << a.body;
    } else {
      EXPECT_EQ(a.body, "") << c.xorder;
    }
  }
  EXPECT_NE(site->Sql("SELECT COUNT(*) FROM PRUEBAS").substr(0, 1), "0");
  // Without a configured key the channel answers nothing.
  env.erase("YRWEB_CANAL_CLAVE");
  EXPECT_EQ(Envia("BASE=LAB\r\nORDEN=SELECT CODIGO FROM PRUEBAS\r\n").body, "");
}

// A key holder reaches the named data source's tables, nothing more: no
// shared object of the disk is loaded, no other database file is attached.
TEST_P(Canal, NoExtensionLoadingNorAttach) {
  const std::string otro = site->Path("otro.db");
  for (const std::string& orden : std::vector<std::string>{
           "SELECT load_extension('/usr/lib/x86_64-linux-gnu/libsqlite3.so.0') AS X",
        "select LOAD_EXTENSION('libm', 'sqlite3_extension_init')", "LIST \"load_extension\"('x') from pruebas",
        "SELECT 1; ATTACH DATABASE '" + otro + "' AS otro",
        "LIST2 codigo from pruebas where exists (select load_extension('libz'))"}) {
    const Answer a = Envia("BASE=LAB\r\nORDEN=" + orden + "\r\n");
    EXPECT_NE(a.body.find("No se ha podido completar la operaci"), std::string::npos) << orden << a.body;
  }
  // A statement that is no query runs nothing.
  EXPECT_EQ(Envia("BASE=LAB\r\nORDEN=ATTACH DATABASE '" + otro + "' AS otro\r\n").body, "");
  EXPECT_FALSE(site->Exists("otro.db"));
  if (GetParam() == Base::SQLite) {
    const std::string log = site->Logs();
    EXPECT_NE(log.find("not authorized"), std::string::npos) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
  }
  // Ordinary queries still answer.
  EXPECT_EQ(Envia("BASE=LAB\r\nORDEN=list2 codigo from pruebas where codigo='GLU' and baja='3000-01-01 00:00:00'\r\n").body, "GLU\r\n");
}

// An SQLite connection calls only the functions of its list, hands out no
// tokenizer pointer, and refuses a value past its length bound (SQLite's own
// bound, 10^9 bytes, would let each of these through).
TEST_P(Canal, SqliteFunctionsAndSizes) {
  if (GetParam() != Base::SQLite) GTEST_SKIP() << "SQLite's own guard";
  std::string cien = "'x'";  // 10^8 characters after eight replaces
  for (int i = 0; i < 8; ++i) cien = "replace(" + cien + ", 'x', 'xxxxxxxxxx')";
  const std::string rechazadas[] = {
      "SELECT fts3_tokenizer('simple') AS X",
      "SELECT fts3_tokenizer('simple', x'0000000000000000') AS X",
      "SELECT zeroblob(1000000000) AS X",
      "SELECT length(randomblob(900000000)) AS X",
      "SELECT sqlite_version() AS X",
      "SELECT printf('%s', CODIGO) AS X FROM PRUEBAS",
      "SELECT length(" + cien + ") AS X",
  };
  for (const std::string& orden : rechazadas) {
    const Answer a = Envia("BASE=LAB\r\nORDEN=" + orden + "\r\n");
    EXPECT_NE(a.body.find("No se ha podido completar la operaci"), std::string::npos) << orden << "\n" << a.body;
  }
  const std::string log = site->Logs();
  EXPECT_NE(log.find("not authorized"), std::string::npos);
  EXPECT_NE(log.find("string or blob too big"), std::string::npos);
  // The functions of the list still answer, a value of 10 MB among them.
  std::string diez = "'x'";
  for (int i = 0; i < 7; ++i) diez = "replace(" + diez + ", 'x', 'xxxxxxxxxx')";
  const Answer b = Envia("BASE=LAB\r\nORDEN=SELECT upper(substr(trim(' glu '), 1, 3)) || max(CODIGO) AS A, length(" +
                         diez + ") AS B FROM PRUEBAS WHERE CODIGO LIKE 'GLU'\r\n");
  EXPECT_EQ(RecuperaBD(b.body, kClave), "A=GLUGLU\r\nB=10000000\r\n") << b.body;
}

// Whatever the statement's text, the channel changes nothing: several
// statements behind quotes that a quote scanner misreads, writes hidden in a
// query, functions that write. On PostgreSQL the channel runs as the site's own
// database user (the one make-site made), which may not run server programs.
TEST_P(Canal, ChangesNothingWhateverTheText) {
  const bool pg = GetParam() == Base::PostgreSQL;
  const std::string fichero = site->Path("canal-programa.txt");
  if (pg) {
    const TStringList cft(Leefichero(site->Path("nucleus.cft"), ClaveFicheroCredenciales()));
    env["YRWEB_CANAL_USR"] = cft.Values("USR");
    env["YRWEB_CANAL_CLAVE_BASE"] = cft.Values("PWD");
    EXPECT_EQ(site->Sql("SELECT rolsuper::text || rolcreaterole::text || (SELECT count(*) FROM pg_auth_members m "
                        "WHERE m.member = r.oid) FROM pg_roles r WHERE rolname = '" + cft.Values("USR") + "'"),
              "falsefalse0\n");
    EXPECT_EQ(site->Sql("SELECT DISTINCT tableowner FROM pg_tables WHERE schemaname = 'public'"),
              cft.Values("USR") + "\n");
    // The site's user itself may not run a program of the server.
    const std::string& c = site->PgConn();
    const std::string psql = "PGPASSWORD='" + cft.Values("PWD") + "' psql -X -q -At -h " + Clave(c, "Server") +
                             " -p " + Clave(c, "Port") + " -U " + cft.Values("USR") + " -d " + Clave(c, "Database");
    const std::string copia = psql + " -c \"COPY (SELECT 1) TO PROGRAM 'id > " + fichero + "'\" 2>&1";
    FILE* p = popen(copia.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512] = {0};
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, p);
    EXPECT_NE(pclose(p), 0);
    EXPECT_NE(std::string(buf, n).find("pg_execute_server_program"), std::string::npos) << buf;
  }
  const std::string antes = site->Sql("SELECT INTENTOS, CLAVE FROM WEBUSR WHERE CODIGO='ENF2'");
  const std::string objetos = pg ? site->Sql("SELECT count(*) FROM pg_largeobject_metadata") : "";
  const std::string ordenes[] = {
      "SELECT E'\\'' AS X ; UPDATE WEBUSR SET INTENTOS=92 WHERE CODIGO='ENF2' ; SELECT $$'$$ AS Y",
      "SELECT 'a' AS X ; UPDATE WEBUSR SET INTENTOS=92 WHERE CODIGO='ENF2'",
      "SELECT 1 AS X; COPY (SELECT 1) TO PROGRAM 'id > " + fichero + "'",
      "SELECT 1 AS X; COMMIT; UPDATE WEBUSR SET INTENTOS=92",
      "SELECT * FROM (WITH x AS (UPDATE WEBUSR SET INTENTOS=92 RETURNING 1) SELECT * FROM x) y",
      "SELECT CODIGO FROM WEBUSR WHERE CODIGO='ENF2' FOR UPDATE",
      "SELECT * INTO CANAL_COPIA FROM WEBUSR",
      "SELECT set_config('transaction_read_only', 'off', false) AS X",
      "LIST2 lo_create(0)",
  };
  for (const std::string& orden : ordenes) {
    const Answer a = Envia("BASE=LAB\r\nORDEN=" + orden + "\r\n");
    EXPECT_EQ(a.status, 200) << orden;
    // Refused, but for the large object, which a rolled-back transaction
    // keeps from the database.
    if (orden.rfind("LIST2", 0) == 0 && pg) continue;
    EXPECT_NE(a.body.find("No se ha podido completar la operaci"), std::string::npos) << orden << "\n" << a.body;
  }
  EXPECT_EQ(site->Sql("SELECT INTENTOS, CLAVE FROM WEBUSR WHERE CODIGO='ENF2'"), antes);
  EXPECT_EQ(site->Sql("SELECT count(*) FROM WEBUSR WHERE INTENTOS=92"), "0\n");
  EXPECT_EQ(site->Sql(pg ? "SELECT count(*) FROM pg_tables WHERE tablename='canal_copia'"
                         : "SELECT count(*) FROM sqlite_master WHERE name='CANAL_COPIA'"),
            "0\n");
  if (pg) {
    EXPECT_EQ(site->Sql("SELECT count(*) FROM pg_largeobject_metadata"), objetos);
  }
  EXPECT_FALSE(site->Exists("canal-programa.txt"));
  // A query answers as before, in its read-only transaction.
  const Answer b = Envia("BASE=LAB\r\nORDEN=SELECT CODIGO, INTENTOS + 0 AS N FROM WEBUSR WHERE CODIGO='ENF2'\r\n");
  EXPECT_EQ(RecuperaBD(b.body, kClave).rfind("CODIGO=ENF2\r\n", 0), 0u) << b.body;
}

// A text of 10^n "x" made by SQL functions that both databases have.
std::string Equis(int n) {
  std::string t = "'x'";
  for (int i = 0; i < n; ++i) t = "replace(" + t + ", 'x', 'xxxxxxxxxx')";
  return t;
}

// The channel's bounds, set small for the test: an answer past its size is
// refused as soon as the reading passes it, a statement past its time is
// stopped by the database; each refusal says why, and the log says it too.
// Answers inside the bounds are those of a channel without them.
TEST_P(Canal, BoundsOfSizeAndTime) {
  const bool pg = GetParam() == Base::PostgreSQL;
  const std::string ordinaria =
      "BASE=LAB\r\nORDEN=list2 codigo, seccion1 from pruebas where codigo in ('HB','GLU') and "
      "baja='3000-01-01 00:00:00' order by codigo\r\n";
  const std::string sinLimites = Envia(ordinaria).body;
  ASSERT_EQ(sinLimites, "GLU|BIO\r\nHB|HEM\r\n");
  env["YRWEB_CANAL_MAX_BYTES"] = "1000";
  env["YRWEB_CANAL_MAX_SEGUNDOS"] = "1";
  const std::string tamano = "La respuesta pasa del tamaño máximo del canal (1000 bytes)"_w;
  const std::string tiempo = "La consulta pasa del tiempo máximo del canal (1 s)"_w;
  // Rows of 1, 2, ... up to n, counted by a recursive query.
  const auto serie = [](const std::string& n) {
    return "(with recursive c(x) as (select 1 union all select x+1 from c where x<" + n + ") select x from c) t";
  };
  struct Caso {
    std::string orden;
    std::string rechazo;  // the refusal's text; empty: an answer
  } casos[] = {
      // A plain answer of 998 characters and its CR LF is at the bound; one
      // more is past it.
      {"LIST2 substr(" + Equis(4) + ", 1, 998)", ""},
      {"LIST2 substr(" + Equis(4) + ", 1, 999)", tamano},
      // An enciphered answer is the Base64 of its text: 750 bytes of text
      // send 1000.
      {"LIST substr(" + Equis(4) + ", 1, 748)", ""},
      {"LIST substr(" + Equis(4) + ", 1, 749)", tamano},
      {"SELECT " + Equis(6) + " AS X", tamano},
      {"LIST2 " + Equis(7), tamano},
      {"LIST2 x from " + serie("100000"), tamano},
      {"LIST x from " + serie("100000"), tamano},
      {pg ? "LIST2 pg_sleep(60)" : "SELECT count(*) AS N FROM " + serie("1000000000"), tiempo},
  };
  for (const auto& c : casos) {
    cgi::Request r;
    r.method = "POST";
    r.body = "XORDER=" + cgi::Encode(COnvierteBD("BASE=LAB\r\nORDEN=" + c.orden + "\r\n", kClave));
    r.env = env;
    r.cpuSegundos = 20;  // a statement the bound missed is ended, not waited for
    const Answer a = site->Run(r);
    const std::string corto = c.orden.substr(0, 60);
    EXPECT_EQ(a.status, 200) << corto;
    if (c.rechazo.empty()) {
      const std::string texto = c.orden.rfind("LIST2", 0) == 0 ? a.body : RecuperaBD(a.body, kClave);
      EXPECT_EQ(a.body.size(), 1000u) << corto;
      EXPECT_EQ(texto, std::string(texto.size() - 2, 'x') + "\r\n") << corto;
    } else {
      EXPECT_NE(a.body.find(c.rechazo), std::string::npos) << corto << "\n" << a.body.substr(0, 2000);
    }
  }
  const std::string log = site->Logs();
  EXPECT_NE(log.find("XORDER rechazada: la respuesta pasa de 1000 bytes"), std::string::npos);
  EXPECT_NE(log.find("XORDER rechazada: la sentencia pasa de 1 s"), std::string::npos);
  // An ordinary answer is the same inside the bounds.
  EXPECT_EQ(Envia(ordinaria).body, sinLimites);
  // A bound that is no positive number is noted, and its default holds.
  env["YRWEB_CANAL_MAX_BYTES"] = "-5";
  EXPECT_EQ(Envia(ordinaria).body, sinLimites);
  EXPECT_NE(site->Logs().find("XORDER: valor no válido en YRWEB_CANAL_MAX_BYTES"_w), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Bases, Canal, testing::Values(Base::SQLite, Base::PostgreSQL),
                         [](const testing::TestParamInfo<Base>& i) { return std::string(cgi::NombreBase(i.param)); });

}  // namespace
