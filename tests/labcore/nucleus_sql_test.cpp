/*
 * Checks the statements TNucleus builds and runs: the live-row condition, the readers of values,
 * rows and blobs, commands, access records, temporary file numbers and the differences between
 * databases. A row counts as live while its BAJA is 3000-01-01. The NucleusSql tests run on each
 * back end with a fresh site, table T and nucleus per test, while the others need SQLite alone.
 * Failures take two routes that callers must tell apart: LeeBase gives an empty list and logs on
 * request, whereas Leetexto raises and EjecutaQuery does one or the other according to its flag.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "labcore/Nucleus.h"
#include "platform/text/Cp1252.h"
#include "tests/db/Sitio.h"

using testdb::Kind;
using testdb::Sitio;

// ------------------------------------------------------------ live-row condition

struct VivasCase {
  const char* sql;
  const char* expected;
};

class ConFilasVivasTest : public testing::TestWithParam<VivasCase> {};

TEST_P(ConFilasVivasTest, AddsTheConditionBeforeOrderByOrOnALineOfItsOwn) {
  Sitio s(Kind::SQLite, Sitio::Esquema);
  s.Ini();
  TNucleus n("nucleus.ini");
  EXPECT_EQ(n.ConFilasVivas(GetParam().sql), GetParam().expected);
}

// The added text starts with "and", so the statements passed in already have a WHERE. Before ORDER
// BY or LIMIT the condition goes in ahead of the white space, which is why "x=1\r\nOrder By a"
// keeps its line break after the condition; with neither clause it is appended after a line break.
// The letter case of the original is kept.
INSTANTIATE_TEST_SUITE_P(
    Nucleus, ConFilasVivasTest,
    testing::Values(
        VivasCase{"select a from t where x=1 order by a",
                  "select a from t where x=1 and baja='3000-01-01 00:00:00' order by a"},
        VivasCase{"SELECT A FROM T WHERE X=1 ORDER BY A",
                  "SELECT A FROM T WHERE X=1 and baja='3000-01-01 00:00:00' ORDER BY A"},
        VivasCase{"select a from t where x=1\r\nOrder By a",
                  "select a from t where x=1 and baja='3000-01-01 00:00:00'\r\nOrder By a"},
        VivasCase{"select a from t where x=1", "select a from t where x=1\r\nand baja='3000-01-01 00:00:00'"},
        // A name that only contains the word is not the clause.
        VivasCase{"select orden from t where ordenado=1",
                  "select orden from t where ordenado=1\r\nand baja='3000-01-01 00:00:00'"},
        // The row-limit suffix stays last.
        VivasCase{"select a from t where x=1 limit 5",
                  "select a from t where x=1 and baja='3000-01-01 00:00:00' limit 5"}));

// ------------------------------------------------------------ helpers on both back ends

class NucleusSql : public testing::TestWithParam<Kind> {
 protected:
  // The back end is checked before anything is built. Rows 1 and 2 are live and row 3 was
  // withdrawn on 2024-01-01, so the row count tells whether a reader added the live-row condition.
  // V is empty in row 1 and NULL in row 3.
  void SetUp() override {
    YR_REQUIRE_BACKEND(GetParam());
    s_ = std::make_unique<Sitio>(GetParam(), Sitio::Esquema);
    s_->db.Run(
        "CREATE TABLE T (K INTEGER, A VARCHAR(20), N DOUBLE PRECISION, ALTA TIMESTAMP, ZX3 TIMESTAMP, "
        "V VARCHAR(10), BAJA TIMESTAMP);\n"
        "INSERT INTO T VALUES (1, 'uno', 2.50, '2024-01-02 12:00:00', '2024-03-04 05:06:07', '', "
        "'3000-01-01 00:00:00');\n"
        "INSERT INTO T VALUES (2, 'dos', 10, '2024-01-03 00:00:00', '2024-03-04 05:06:07', 'x', "
        "'3000-01-01 00:00:00');\n"
        "INSERT INTO T VALUES (3, 'viejo', 0, '2023-01-03 00:00:00', NULL, NULL, '2024-01-01 00:00:00');\n");
    s_->Ini(ini_);
    n_ = std::make_unique<TNucleus>("nucleus.ini");
  }
  void TearDown() override {
    // The nucleus goes first, as it still uses the database and folder that the site owns.
    n_.reset();
    s_.reset();
  }
  std::string ini_;
  std::unique_ptr<Sitio> s_;
  std::unique_ptr<TNucleus> n_;
};

// The second argument asks for live rows and the third for logging. K > 0 matches all three rows,
// but the added condition drops row 3. Each value is followed by a bar, the last one too.
TEST_P(NucleusSql, LeeBaseLiveRowsAsPipedLinesAndZx3AsDateTime) {
  const TStringList rows = n_->LeeBase("SELECT K, A, ZX3 FROM T WHERE K > 0 ORDER BY K", true, true);
  ASSERT_EQ(rows.Count(), 2u);
  EXPECT_EQ(rows[0], "1|uno|2024-03-04-05-06-07|");
  EXPECT_EQ(rows[1], "2|dos|2024-03-04-05-06-07|");
}

TEST_P(NucleusSql, LeeBaseWithoutLiveRowsGivesNameValueLines) {
  const TStringList rows = n_->LeeBase("SELECT K, A FROM T WHERE K < 3 ORDER BY K", false, false);
  // Two rows of two columns give four lines, with nothing to mark where one row ends.
  ASSERT_EQ(rows.Count(), 4u);
  EXPECT_EQ(rows.Text(), "K=1\r\nA=uno\r\nK=2\r\nA=dos\r\n");
}

TEST_P(NucleusSql, LeeBaseNeverRaisesAndLogsWhenAsked) {
  EXPECT_EQ(n_->LeeBase("SELECT * FROM NOSUCHTABLE", false, false).Count(), 0u);
  EXPECT_EQ(s_->Log().find("NOSUCHTABLE"), std::string::npos);
  EXPECT_EQ(n_->LeeBase("SELECT * FROM NOSUCHTABLE", true, true).Count(), 0u);
  const std::string log = s_->Log();
  // The statement is logged as it was run, with the added condition, and each of its lines is
  // indented by a tab.
  EXPECT_NE(log.find("\r\n\tSELECT * FROM NOSUCHTABLE\r\n\tand baja="), std::string::npos) << log;
}

TEST_P(NucleusSql, ReadersOfValuesRowsAndColumns) {
  EXPECT_EQ(n_->Leetexto("SELECT K, A, N FROM T WHERE K=:K", {Param("K", 1)}), "1|uno|2.5");
  EXPECT_EQ(n_->Leetexto("SELECT K FROM T WHERE K=99"), "");
  // ALTA after the first column is written as an SQL date-time; the first column never.
  EXPECT_EQ(n_->LeeDato("SELECT A, K, ALTA FROM T WHERE K=1"), "uno|1|2024-01-02 12:00:00");
  // As the first column the same date comes out day first, not in the SQL form.
  EXPECT_EQ(n_->LeeDato("SELECT ALTA FROM T WHERE K=1"), "02/01/2024 12:00:00");

  // With true, dates come as day numbers: 45293.5 is noon on 2 January 2024, counted from 30
  // December 1899. With false they come as date text.
  const TStringList r = n_->LeeRegistro("SELECT K, A, V, ALTA FROM T WHERE K=1", true);
  EXPECT_EQ(r.Text(), "K=1\r\nA=uno\r\nALTA=45293.5\r\n");  // V is empty and left out
  EXPECT_EQ(n_->LeeRegistro("SELECT ALTA FROM T WHERE K=2", false).Values("ALTA"),
            DateTimeToStr(EncodeDate(2024, 1, 3)));
  EXPECT_TRUE(n_->LeeRegistro("SELECT K FROM T WHERE K=99", false).Empty());

  // LeeTabla and LeeVarios add no live-row condition, so the withdrawn row 3 is listed.
  EXPECT_EQ(n_->LeeTabla("SELECT K, A FROM T ORDER BY K", ';').Text(), "1;uno\r\n2;dos\r\n3;viejo\r\n");
  EXPECT_EQ(n_->LeeVarios("SELECT A FROM T ORDER BY K"), "uno,dos,viejo,");
  EXPECT_THROW(n_->Leetexto("SELECT * FROM NOSUCHTABLE"), Exception);
}

TEST_P(NucleusSql, EjecutaQueryRaisesOrLogs) {
  n_->EjecutaQuery("UPDATE T SET A=:A WHERE K=2", false, {Param("A", "dós"_w)});
  EXPECT_EQ(n_->Leetexto("SELECT A FROM T WHERE K=2"), "dós"_w);
  // With false the error is raised and not logged; with true it is logged and the caller goes on.
  EXPECT_THROW(n_->EjecutaQuery("UPDATE NOSUCHTABLE SET X=1", false), Exception);
  EXPECT_EQ(s_->Log().find("Error en: "), std::string::npos);
  n_->EjecutaQuery("UPDATE NOSUCHTABLE SET X=1", true);
  const std::string log = s_->Log();
  const std::size_t at = log.find("Error en: ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NE(log.find("\r\n\tUPDATE NOSUCHTABLE SET X=1", at), std::string::npos);
}

TEST_P(NucleusSql, BlobsAndThePictureHook) {
  std::string picture = "GIF89a";
  // The bytes run from 0 to 250 and repeat, so zero bytes are included. As 251 shares no factor
  // with a power of two, a lost or misplaced block of such a size would change the content.
  for (int i = 0; i < 300000; ++i) picture += static_cast<char>(i % 251);
  s_->db.Run(std::string("CREATE TABLE P (K INTEGER, B ") + (GetParam() == Kind::SQLite ? "BLOB" : "BYTEA") + ");\n");
  odbc::TParameter b;
  b.name = "B";
  b.SetBlob(picture);
  n_->EjecutaQuery("INSERT INTO P VALUES (1, :B)", false, {b});
  EXPECT_EQ(n_->LeeBinario("SELECT B FROM P WHERE K=1"), picture);
  EXPECT_EQ(n_->LeeBinario("SELECT B FROM P WHERE K=2"), "");

  // The old text shows that the call replaces the content rather than adding to it.
  std::string bytes = "old";
  n_->CargaGrafico("#SELECT B FROM P WHERE K=1", bytes);
  EXPECT_EQ(bytes, picture);
  n_->CargaGrafico("#select A from T where K=1", bytes);
  EXPECT_EQ(bytes, "uno");
  // Only one SELECT runs: anything else is refused and logged.
  for (const char* bad : {"#DELETE FROM P", "#SELECT 1; DELETE FROM P", "#SELECT 1 -- x\nDELETE FROM P",
                          "#selectx from P"}) {
    // A refusal must also empty the buffer, or the caller would go on showing the previous
    // picture. "#selectx" is refused because the keyword has to be a whole word.
    n_->CargaGrafico(bad, bytes);
    EXPECT_EQ(bytes, "") << bad;
  }
  EXPECT_EQ(n_->Leetexto("SELECT COUNT(*) FROM P"), "1");
  EXPECT_NE(s_->Log().find("CargaGrafico: sentencia rechazada: DELETE FROM P"), std::string::npos);
}

// A first argument that is empty or blank means the patient: the pid if it has at most 10
// characters, otherwise the SID. The 11 characters of "12345678901" therefore give "1234", while
// "MED1" is stored as passed.
TEST_P(NucleusSql, InsertLopd2ChoosesWhoAccessed) {
  n_->Adatos->SID = "1234";
  n_->Adatos->FECHA = "20240614";
  n_->Paciente->pid = "12345678901";  // longer than 10: the SID stands for it
  SetClock([] { return EncodeDate(2024, 6, 14) + EncodeTime(10, 11, 12, 0); });
  n_->InsertLopd2("", "W");
  n_->Paciente->pid = "100001";
  n_->InsertLopd2(" ", "W");
  n_->InsertLopd2("MED1", "I");
  // The clock is fixed only so that CUANDO can be predicted, and it must be released because it
  // outlives this test.
  ResetClock();
  EXPECT_EQ(n_->LeeTabla("SELECT QUIEN, FECHA, SID, MODULO, CUANDO FROM LOPD2 ORDER BY QUIEN", '|').Text(),
            "100001|20240614|1234|W|14/06/2024 10:11:12\r\n"
            "1234|20240614|1234|W|14/06/2024 10:11:12\r\n"
            "MED1|20240614|1234|I|14/06/2024 10:11:12\r\n");
}

TEST_P(NucleusSql, InsertLopd2FailureIsLoggedWithoutThePatient) {
  n_->Adatos->SID = "1234";
  n_->Adatos->FECHA = "20240614";
  n_->Paciente->pid = "PAC9876";
  n_->EjecutaQuery("DROP TABLE LOPD2", false);
  EXPECT_NO_THROW(n_->InsertLopd2("", "W"));
  const std::string log = s_->Log();
  EXPECT_NE(log.find("Error en LOPD2: "), std::string::npos);
  EXPECT_EQ(log.find("PAC9876"), std::string::npos);  // bound values never reach the log
}

TEST_P(NucleusSql, CalculaFicheroReadsTheClientsFolder) {
  EXPECT_EQ(n_->CalculaFichero(), "");  // no C_cliente
  n_->C_cliente = 2;
  // C_cliente is the index into demo that holds the client's code. The apostrophe checks that the
  // code reaches the query without breaking its text.
  n_->Adatos->demo[2] = "O'C1";
  n_->EjecutaQuery("INSERT INTO CLIENTES (CODIGO, DISCO) VALUES ('O''C1', 'informes/oc1')", false);
  EXPECT_EQ(n_->CalculaFichero(), "informes/oc1");
}

// The first call creates the CONSTS row with 1 and later calls count up from it. Names have eight
// digits, so a stored 100000001 is past the range and the next number is 1 again.
TEST_P(NucleusSql, TemporaryFileNumbersCountFromOneAndWrap) {
  EXPECT_EQ(n_->FicheroTemporal(), s_->folder + "TMP/00000001.tmp");
  EXPECT_EQ(n_->Leetexto("SELECT DESCRIPCION, VALORT, VALORN FROM CONSTS WHERE BLOQUE='SISTEMA' AND ITEMS='TEMPORAL'"),
            "Fichero Temporal||1");
  EXPECT_EQ(n_->FicheroTemporal(), s_->folder + "TMP/00000002.tmp");
  n_->EjecutaQuery("UPDATE CONSTS SET VALORN=100000001 WHERE ITEMS='TEMPORAL'", false);
  EXPECT_EQ(n_->FicheroTemporal(), s_->folder + "TMP/00000001.tmp");
}

TEST_P(NucleusSql, FiftyProcessesDrawFiftyDistinctNumbers) {
  // The connection is closed before forking, since children sharing one open connection would
  // corrupt its traffic. Each child opens its own.
  n_.reset();
  constexpr int kProcesses = 50;
  int results[2], go[2];
  ASSERT_EQ(pipe(results), 0);
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kProcesses; ++i) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The read below sees the end of the pipe only when no process holds its writing end, so
      // each child must close the copy it inherited.
      close(go[1]);
      char c;
      if (read(go[0], &c, 1) != 0) _exit(3);  // all start when the pipe closes
      try {
        TNucleus n("nucleus.ini");
        const std::string name = n.FicheroTemporal() + "\n";
        // _exit leaves at once, so the child does not run the rest of the tests or the destructors
        // copied from the parent. A write this short goes into the pipe whole, so names from
        // different children do not mix.
        _exit(write(results[1], name.data(), name.size()) == static_cast<ssize_t>(name.size()) ? 0 : 2);
      } catch (const std::exception& e) {
        fprintf(stderr, "child: %s\n", e.what());
        _exit(1);
      }
    }
    children.push_back(pid);
  }
  close(go[0]);
  close(go[1]);
  // Without this the reading loop would never see the end of the pipe.
  close(results[1]);
  int failed = 0;
  // Waiting before reading works because fifty short lines fit in the pipe's buffer. Much longer
  // output would block the children while the parent waits for them.
  for (pid_t c : children) {
    int status = 0;
    waitpid(c, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
  }
  std::string all;
  char buf[4096];
  ssize_t got;
  while ((got = read(results[0], buf, sizeof buf)) > 0) all.append(buf, static_cast<std::size_t>(got));
  close(results[0]);
  EXPECT_EQ(failed, 0);
  const TStringList names(all);
  const std::set<std::string> distinct(names.begin(), names.end());
  EXPECT_EQ(names.Count(), static_cast<std::size_t>(kProcesses));
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kProcesses));
  // The names are padded with zeros, so the last in text order is the highest number. Fifty
  // distinct names ending at 50 mean that no number was skipped.
  EXPECT_EQ(*distinct.rbegin(), s_->folder + "TMP/00000050.tmp");
}

// On PostgreSQL a second connection ends the server process of the first, so the nucleus learns of
// the loss only at its next statement. SQLite has no server process, so there the connection is
// simply closed.
TEST_P(NucleusSql, LostConnectionRaisesFromReadersAndLeeBaseLogs) {
  if (GetParam() == Kind::PostgreSQL) {
    const std::string pid = n_->Leetexto("SELECT pg_backend_pid()");
    odbc::TConnection other;
    other.SetConnectionString(s_->db.Conn());
    other.Open("", "");
    odbc::TQuery k(other);
    k.SetSQL("SELECT pg_terminate_backend(" + pid + ")");
    k.Open();
  } else {
    n_->Conexion->Close();
  }
  EXPECT_THROW(n_->Leetexto("SELECT K FROM T"), Exception);
  EXPECT_EQ(n_->LeeBase("SELECT K FROM T", false, true).Count(), 0u);
  EXPECT_NE(s_->Log().find("\r\n\tSELECT K FROM T"), std::string::npos);
  // The connection can be opened again.
  n_->Conexion->Reconnect();
  EXPECT_EQ(n_->Leetexto("SELECT COUNT(*) FROM T"), "3");
}

INSTANTIATE_TEST_SUITE_P(Db, NucleusSql, YR_BACKENDS);

// ------------------------------------------------------------ dates and row limits

TEST(NucleusDialecto, PasaFechaAndRowLimits) {
  Sitio s(Kind::SQLite, Sitio::Esquema);
  s.Ini();
  TNucleus n("nucleus.ini");
  const TDateTime t = EncodeDate(2024, 1, 2) + EncodeTime(3, 4, 5, 0);
  EXPECT_EQ(n.PasaFecha(t), "2024-01-02 03:04:05");
  EXPECT_EQ(n.LimitaFilas("SELECT A FROM T ORDER BY A", 5), "SELECT A FROM T ORDER BY A LIMIT 5");
  n.formato = "mm/dd/yyyy hh:nn:ss";
  EXPECT_EQ(n.PasaFecha(t), "01/02/2024 03:04:05");
  // An empty format would write empty date literals: the classic form.
  n.formato.clear();
  EXPECT_EQ(n.PasaFecha(t), "01/02/2024 03:04:05");
  // A filled SQLTOP moves the limit to just after "select", with the count in place of %d;
  // otherwise LIMIT goes at the end.
  n.SQLTOP = "TOP %d";
  EXPECT_EQ(n.LimitaFilas("select A from T", 1), "select TOP 1 A from T");
}

// ------------------------------------------------------------ root section key

// The empty text on every database but ORACLE, whatever the rows hold: a
// root row written with an empty first key and "-" further on is the root.
TEST(NucleusRaiz, RootSectionKeyIsTheEmptyTextButOnOracle) {
  struct Caso {
    const char* tipo;
    const char* fila;  // a live SECCION row's three keys, or none
    const char* clave;
  } casos[] = {
      {"", "'', '', ''", ""},       {"", "'', '-', '-'", ""}, {"", "'-', '-', '-'", ""}, {"", nullptr, ""},
      {"oracle", "'-', '-', '-'", "-"}, {"ORACLE", nullptr, "-"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.tipo) + " " + (c.fila ? c.fila : "no row"));
    // A new site for each case, so that a root row from one case cannot decide the next.
    Sitio s(Kind::SQLite, Sitio::Esquema);
    if (c.fila)
      s.db.Run(std::string("INSERT INTO SECCION (SECCION1, SECCION2, SECCION3, DESCRIPCION, BAJA) VALUES (") +
               c.fila + ", 'Laboratorio', '3000-01-01 00:00:00');\n");
    // The database behind it stays SQLite; only the Tipo setting changes, and "oracle" counts the
    // same as "ORACLE".
    s.Ini(std::string("Tipo=") + c.tipo + "\r\n");
    TNucleus n("nucleus.ini");
    EXPECT_EQ(n.ClaveSeccionRaiz(), c.clave);
  }
}
