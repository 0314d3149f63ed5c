/*
 * Exercises the ODBC layer: translating connection strings, leaving passwords out of them, and
 * running statements through TConnection and TQuery. The OdbcTest cases run once per back end
 * given by YR_BACKENDS, on a scratch database that SetUp creates and connects to before the test
 * body. A query takes its text with SetSQL, then its parameter values by name, and then runs with
 * Open, which is read with Eof and Next, or with ExecSQL, which returns a row count. The closing
 * tests cover what only PostgreSQL or only SQLite does.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/text/Cp1252.h"
#include "platform/db/Odbc.h"
#include "tests/db/Backends.h"

using odbc::EDatabaseError;
using odbc::FieldType;
using odbc::TConnection;
using odbc::TQuery;
using testdb::Kind;

// ------------------------------------------------------------ connection strings

struct CadenaCase {
  const char* given;
  const char* odbc;
};

class TraduceCadenaTest : public testing::TestWithParam<CadenaCase> {};

TEST_P(TraduceCadenaTest, GivesTheOdbcForm) {
  // The whole string is compared, so the order counts too: translated keys stay in the order in
  // which they were given.
  EXPECT_EQ(odbc::TraduceCadena(GetParam().given), GetParam().odbc);
}

// Provider and Persist Security Info have no ODBC counterpart here and are dropped. Quoted
// Extended Properties are already ODBC text and come out without their quotes.
INSTANTIATE_TEST_SUITE_P(
    Cadenas, TraduceCadenaTest,
    testing::Values(
        CadenaCase{"Provider=MSDASQL.1;Persist Security Info=False;User ID=AUTO;Data Source=Tarvo",
                   "UID=AUTO;DSN=Tarvo"},
        CadenaCase{"Provider=MSDASQL.1;Password=x;User ID=U;Initial Catalog=lab;Data Source=D",
                   "PWD=x;UID=U;DATABASE=lab;DSN=D"},
        CadenaCase{"Provider=MSDASQL.1;Extended Properties=\"DSN=lab;Timeout=5\"", "DSN=lab;Timeout=5"},
        // Already ODBC: unchanged.
        CadenaCase{"Driver=SQLite3;Database=/x/lab.db", "Driver=SQLite3;Database=/x/lab.db"}));

TEST(SinClave, LeavesOutEveryPasswordValue) {
  EXPECT_EQ(odbc::SinClave("Driver=P;Server=h;Uid=u;Pwd=s3cret;Port=1"), "Driver=P;Server=h;Uid=u;Port=1");
  // The braces make the semicolon part of the value. Cutting at the first semicolon would leave
  // "b}" of the password in the result.
  EXPECT_EQ(odbc::SinClave("Provider=MSDASQL.1;Password={a;b};Data Source=D"), "Provider=MSDASQL.1;Data Source=D");
  // A password inside the quoted Extended Properties has to go as well.
  EXPECT_EQ(odbc::SinClave("Provider=MSDASQL.1;Extended Properties=\"DSN=x;PWD=k\""),
            "Provider=MSDASQL.1;Extended Properties=DSN=x");
}

// ------------------------------------------------------------ both back ends

class OdbcTest : public testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    YR_REQUIRE_BACKEND(GetParam());
    // The scratch database comes first, since the connection string is taken from it.
    scratch_ = std::make_unique<testdb::Scratch>(GetParam());
    conn_.SetConnectionString(scratch_->Conn());
    conn_.Open("", "");
  }
  // PostgreSQL has no BLOB type; BYTEA is its column type for raw bytes.
  const char* BlobType() const { return GetParam() == Kind::SQLite ? "BLOB" : "BYTEA"; }
  const char* MemoType() const { return "TEXT"; }

  // Declared before conn_, so it is destroyed after it: members go in reverse order, and the
  // connection object is gone before the scratch database it used.
  std::unique_ptr<testdb::Scratch> scratch_;
  TConnection conn_;
};

TEST_P(OdbcTest, EveryParameterKindRoundTrips) {
  TQuery q(conn_);
  q.SetSQL(std::string("CREATE TABLE T (N BIGINT, F DOUBLE PRECISION, S VARCHAR(40), D TIMESTAMP, M ") +
           MemoType() + ", B " + BlobType() + ", Z VARCHAR(5))");
  q.ExecSQL();

  std::string memo;
  // Grows past 1 MiB with accents, the euro sign and CRLF line ends, so a cut, a character
  // conversion or a changed line end would show in the comparison.
  for (int i = 0; memo.size() < 1024 * 1024; ++i) memo += "Línea ñandú €"_w + std::to_string(i) + "\r\n";
  std::string blob;
  // Since 7 and 256 share no factor, i * 7 % 256 passes through all 256 byte values, zero
  // included, before repeating. A value cut at a zero byte would therefore fail. The 17 extra
  // bytes keep the length from being a round block size.
  for (int i = 0; i < 1024 * 1024 + 17; ++i) blob += static_cast<char>(i * 7 % 256);

  q.SetSQL("INSERT INTO T (N, F, S, D, M, B, Z) VALUES (:N, :F, :S, :D, :M, :B, :Z)");
  // 4000000000 does not fit in a signed 32-bit integer, so the value has to travel as 64 bits. The
  // lower case name also finds :N.
  q.ParamByName("n").SetInteger(4000000000LL);
  q.ParamByName("F").SetFloat(45293.5);
  q.ParamByName("S").SetText("O'Neill «ÁÉÍÓÚ» ü"_w);
  q.ParamByName("D").SetDateTime(EncodeDate(2024, 1, 2) + EncodeTime(12, 30, 5, 0));
  q.ParamByName("M").SetMemo(memo);
  q.ParamByName("B").SetBlob(blob);
  // A null still carries a type, here that of the VARCHAR column.
  q.ParamByName("Z").SetNull(FieldType::Text);
  EXPECT_EQ(q.ExecSQL(), 1);

  q.SetSQL("SELECT N, F, S, D, M, B, Z FROM T");
  q.Open();
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.FieldByName("n").AsInteger(), 4000000000LL);
  EXPECT_DOUBLE_EQ(q.FieldByName("F").AsFloat(), 45293.5);
  EXPECT_EQ(q.FieldByName("F").AsString(), "45293.5");
  EXPECT_EQ(q.FieldByName("S").AsString(), "O'Neill «ÁÉÍÓÚ» ü"_w);
  EXPECT_EQ(q.FieldByName("D").DataType(), FieldType::DateTime);
  EXPECT_DOUBLE_EQ(q.FieldByName("D").AsDateTime(), EncodeDate(2024, 1, 2) + EncodeTime(12, 30, 5, 0));
  // As text, a date-time puts the day before the month: 2 January, not 1 February.
  EXPECT_EQ(q.FieldByName("D").AsString(), "02/01/2024 12:30:05");
  EXPECT_EQ(q.FieldByName("M").AsString(), memo);
  EXPECT_EQ(q.FieldByName("B").DataType(), FieldType::Blob);
  EXPECT_EQ(q.FieldByName("B").Raw(), blob);
  EXPECT_TRUE(q.FieldByName("Z").IsNull());
  // A null reads as an empty string, so only IsNull tells the two apart.
  EXPECT_EQ(q.FieldByName("Z").AsString(), "");
  q.Next();
  EXPECT_TRUE(q.Eof());
}

TEST_P(OdbcTest, DateTimesCompareWithTheLiveRowLiteral) {
  scratch_->Run(
      "CREATE TABLE V (K INTEGER, BAJA TIMESTAMP);\n"
      "INSERT INTO V VALUES (1, '3000-01-01 00:00:00');\n"
      "INSERT INTO V VALUES (2, '2023-05-06 07:08:09');\n");
  TQuery q(conn_);
  // SQLite has no date type and keeps this value as the text inserted, so the literal matches only
  // when written in the same form.
  q.SetSQL("SELECT K FROM V WHERE BAJA='3000-01-01 00:00:00'");
  q.Open();
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.Field(0).AsInteger(), 1);
  // A bound date-time compares alike.
  q.SetSQL("SELECT K FROM V WHERE BAJA < :D");
  // 2024-01-01 lies between the two rows, so only K = 2 is below it. In SQLite this is a
  // comparison of texts, which orders dates correctly only if the bound value is sent in the same
  // year-first form as the stored ones.
  q.ParamByName("D").SetDateTime(EncodeDate(2024, 1, 1));
  q.Open();
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.Field(0).AsInteger(), 2);
}

TEST_P(OdbcTest, FieldNamesIgnoreCaseAndComeUpperCased) {
  TQuery q(conn_);
  q.SetSQL("SELECT 1 AS MiCol, 'x' AS otra");
  q.Open();
  // PostgreSQL folds an unquoted alias to lower case and SQLite keeps it as written; the
  // upper-cased name is the same on both.
  EXPECT_EQ(q.Field(0).FieldName(), "MICOL");
  EXPECT_EQ(q.FieldByName("micol").AsInteger(), 1);
  EXPECT_EQ(q.FindField("OTRA")->AsString(), "x");
  // FindField answers an unknown name with a null pointer, FieldByName with an exception.
  EXPECT_EQ(q.FindField("nada"), nullptr);
  EXPECT_THROW(q.FieldByName("nada"), EDatabaseError);
}

TEST_P(OdbcTest, NamedParametersOutsideQuotesOnly) {
  TQuery q(conn_);
  q.SetSQL("SELECT ':X' AS A, :X AS B, :x AS C -- :Y is a comment\n");
  // :X and :x are one parameter, so a single value fills both places. The quoted ':X' stays plain
  // text and the :Y in the comment is not counted.
  ASSERT_EQ(q.Parameters().size(), 1u);
  q.ParamByName("X").SetText("v");
  q.Open();
  EXPECT_EQ(q.FieldByName("A").AsString(), ":X");
  EXPECT_EQ(q.FieldByName("B").AsString(), "v");
  EXPECT_EQ(q.FieldByName("C").AsString(), "v");
  EXPECT_THROW(q.ParamByName("Y"), EDatabaseError);
}

TEST_P(OdbcTest, ExecSqlCountsTheRowsChanged) {
  scratch_->Run("CREATE TABLE C (K INTEGER);\nINSERT INTO C VALUES (1);\nINSERT INTO C VALUES (2);\n");
  TQuery q(conn_);
  q.SetSQL("UPDATE C SET K = K + 10 WHERE K > :M");
  q.ParamByName("M").SetInteger(0);
  // Both rows, 1 and 2, are above the bound 0.
  EXPECT_EQ(q.ExecSQL(), 2);
}

TEST_P(OdbcTest, UpdateReturningGivesTheNewValuesOrNoRow) {
  scratch_->Run("CREATE TABLE R (K INTEGER, N INTEGER);\nINSERT INTO R VALUES (1, 5);\n");
  TQuery q(conn_);
  // The statement changes data but is run with Open because RETURNING gives rows. It begins with
  // WITH, so its first word does not tell that it is an update.
  q.SetSQL("WITH X AS (SELECT 1) UPDATE R SET N = N + 1 WHERE K = :K RETURNING N");
  q.ParamByName("K").SetInteger(1);
  q.Open();
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.Field(0).AsInteger(), 6);
  q.Close();
  // Close keeps the text and its parameters: a new value and another Open are enough, without
  // SetSQL.
  q.ParamByName("K").SetInteger(2);  // no such row
  q.Open();
  EXPECT_TRUE(q.Eof());
}

// A text run twice in a row is kept prepared for the runs after it: each run
// still answers with its own parameters and with the rows as they are then.
TEST_P(OdbcTest, AStatementRunAgainAndAgainAnswersEachRun) {
  scratch_->Run("CREATE TABLE P (K INTEGER, V VARCHAR(10));\nINSERT INTO P VALUES (1, 'uno');\n"
                "INSERT INTO P VALUES (2, 'dos');\n");
  // Both queries share one connection, so w changes the table while q may still hold its prepared
  // statement.
  TQuery q(conn_), w(conn_);
  // Runs the text on q and joins the first field of the rows, a semicolon after each, so an empty
  // result means no rows at all. The values are set by pon after SetSQL, because the parameter
  // names come from the text.
  auto lee = [&q](const char* sql, auto pon) {
    q.SetSQL(sql);
    pon(q);
    std::string out;
    for (q.Open(); !q.Eof(); q.Next()) out += q.Field(0).AsString() + ";";
    q.Close();
    return out;
  };
  const char* porClave = "SELECT V FROM P WHERE K = :K ORDER BY V";
  // Returns a function that binds k; k is captured by value because that function outlives this
  // call.
  auto clave = [](std::int64_t k) { return [k](TQuery& x) { x.ParamByName("K").SetInteger(k); }; };
  EXPECT_EQ(lee(porClave, clave(1)), "uno;");
  EXPECT_EQ(lee(porClave, clave(2)), "dos;");
  EXPECT_EQ(lee(porClave, clave(3)), "");
  w.SetSQL("INSERT INTO P VALUES (3, 'tres')");
  w.ExecSQL();
  // The same key gave nothing before the insert, so the repeated statement has to read the table
  // again rather than repeat its old answer.
  EXPECT_EQ(lee(porClave, clave(3)), "tres;");
  // A comparison with NULL is not true for any row, so nothing comes back. The next run binds 1
  // again and must not keep the null mark.
  EXPECT_EQ(lee(porClave, [](TQuery& x) { x.ParamByName("K").SetNull(FieldType::Integer); }), "");
  EXPECT_EQ(lee(porClave, clave(1)), "uno;");
  // Another text on the same query, then the first one again.
  EXPECT_EQ(lee("SELECT K FROM P WHERE V = :V", [](TQuery& x) { x.ParamByName("V").SetText("dos"); }), "2;");
  EXPECT_EQ(lee(porClave, clave(2)), "dos;");
  EXPECT_EQ(lee(porClave, clave(2)), "dos;");
  // A run the database refuses leaves the query usable.
  scratch_->Run("DROP TABLE P;\n");
  // The same text that was just run twice, now with its table gone.
  q.SetSQL(porClave);
  q.ParamByName("K").SetInteger(1);
  EXPECT_THROW(q.Open(), EDatabaseError);
  scratch_->Run("CREATE TABLE P (K INTEGER, V VARCHAR(10));\nINSERT INTO P VALUES (1, 'otra');\n");
  // Run twice, so that both the first run after the error and the repeat are checked against the
  // new table's row.
  EXPECT_EQ(lee(porClave, clave(1)), "otra;");
  EXPECT_EQ(lee(porClave, clave(1)), "otra;");
}

// A statement kept prepared whose table gains a column between two runs
// (PostgreSQL: "cached plan must not change result type") is prepared
// again and answers the rows as they are then.
TEST_P(OdbcTest, APreparedStatementFollowsAColumnAddedBetweenRuns) {
  scratch_->Run("CREATE TABLE C (K INTEGER, V VARCHAR(10));\nINSERT INTO C VALUES (1, 'uno');\n");
  TQuery q(conn_);
  // Writes the field names along with the values, so that a column that is missing or added
  // changes the result.
  auto lee = [&q]() {
    q.SetSQL("SELECT * FROM C WHERE K = :K");
    q.ParamByName("K").SetInteger(1);
    std::string out;
    for (q.Open(); !q.Eof(); q.Next())
      for (std::size_t i = 0; i < q.FieldCount(); ++i) out += q.Field(i).FieldName() + "=" + q.Field(i).AsString() + ";";
    q.Close();
    return out;
  };
  EXPECT_EQ(lee(), "K=1;V=uno;");
  EXPECT_EQ(lee(), "K=1;V=uno;");  // prepared now, and kept
  // Another client changes the table (SQLite: its own tool; the program's
  // connections call no printf, which SQLite's ALTER TABLE uses).
  const std::string alter = "ALTER TABLE C ADD COLUMN W VARCHAR(10) DEFAULT 'nueva'";
  if (GetParam() == Kind::SQLite)
    ASSERT_EQ(std::system(("sqlite3 '" + scratch_->Folder() + "lab.db' \"" + alter + "\"").c_str()), 0);
  else
    scratch_->Run(alter + ";\n");
  // The SQLite driver takes the columns from SQLite's prepare, before SQLite
  // sees the other client's change: its first run after it answers the
  // columns known before (prepared or not), and the runs after it all.
  const std::string tercera = lee();
  // The old columns are accepted once, and only on SQLite; the very next run must then show W.
  if (GetParam() == Kind::SQLite && tercera == "K=1;V=uno;") {
    EXPECT_EQ(lee(), "K=1;V=uno;W=nueva;");
  } else {
    // PostgreSQL has to show the new column on the first run after the change.
    EXPECT_EQ(tercera, "K=1;V=uno;W=nueva;");
  }
  EXPECT_EQ(lee(), "K=1;V=uno;W=nueva;");
  EXPECT_EQ(lee(), "K=1;V=uno;W=nueva;");
}

TEST_P(OdbcTest, RejectedStatementRaisesTheDriverMessage) {
  TQuery q(conn_);
  q.SetSQL("SELECT * FROM NOSUCHTABLE");
  try {
    q.Open();
    FAIL() << "no exception";
  } catch (const EDatabaseError& e) {
    // PostgreSQL reports the table name in lower case and SQLite as written, so the search must
    // not depend on case.
    EXPECT_TRUE(ContainsText(e.Message(), "nosuchtable")) << e.Message();
    EXPECT_FALSE(e.SqlState().empty());
  }
  // The query stays usable.
  q.SetSQL("SELECT 2");
  q.Open();
  EXPECT_EQ(q.Field(0).AsInteger(), 2);
}

TEST_P(OdbcTest, ReconnectAfterTheConnectionIsLost) {
  TQuery q(conn_);
  if (GetParam() == Kind::PostgreSQL) {
    // Another session ends this one, as a server restart would.
    q.SetSQL("SELECT pg_backend_pid()");
    q.Open();
    // The process number has to be read before the session ends, and through q itself, since it
    // identifies the session of conn_.
    const auto pid = q.Field(0).AsInteger();
    q.Close();
    TConnection other;
    other.SetConnectionString(scratch_->Conn());
    other.Open("", "");
    TQuery k(other);
    k.SetSQL("SELECT pg_terminate_backend(:P)");
    k.ParamByName("P").SetInteger(pid);
    k.Open();
  } else {
    // SQLite has no server session to end, so closing the connection takes the place of losing it.
    conn_.Close();
  }
  q.SetSQL("SELECT 3");
  // A lost connection shows up as an error; the query does not reconnect by itself. After
  // Reconnect the same TQuery works again, as it refers to the same conn_.
  EXPECT_THROW(q.Open(), EDatabaseError);
  conn_.Reconnect();
  q.SetSQL("SELECT 3");
  q.Open();
  EXPECT_EQ(q.Field(0).AsInteger(), 3);
}

TEST_P(OdbcTest, WrongCredentialsOrPlaceFailToConnect) {
  TConnection c;
  if (GetParam() == Kind::PostgreSQL) {
    c.SetConnectionString(scratch_->Conn());
    try {
      // The user name is the one in the connection string, so only the password is wrong.
      c.Open(testdb::KeyOf(scratch_->Conn(), "Uid"), "wrong-password");
      FAIL() << "connected with a wrong password";
    } catch (const EDatabaseError& e) {
      EXPECT_TRUE(ContainsText(e.Message(), "password")) << e.Message();
    }
  } else {
    // SQLite checks no password here; a folder that does not exist makes the opening fail instead.
    c.SetConnectionString("Driver=SQLite3;Database=/nonexistent-folder/x/lab.db");
    EXPECT_THROW(c.Open("", ""), EDatabaseError);
  }
  EXPECT_FALSE(c.Connected());
}

INSTANTIATE_TEST_SUITE_P(Db, OdbcTest, YR_BACKENDS);

// ------------------------------------------------------------ per back end

TEST(OdbcPostgres, DriverIsToldToSpeakWindows1252) {
  YR_REQUIRE_BACKEND(Kind::PostgreSQL);
  testdb::Scratch s(Kind::PostgreSQL);
  TConnection c;
  c.SetConnectionString(testdb::PgConn());  // no ConnSettings of its own
  c.Open("", "");
  EXPECT_EQ(c.Dbms(), "POSTGRESQL");
  TQuery q(c);
  q.SetSQL("SHOW client_encoding");
  // SHOW asks the server which encoding this session uses, so the answer is not just the layer's
  // own setting.
  q.Open();
  EXPECT_EQ(q.Field(0).AsString(), "WIN1252");
  q.SetSQL("SELECT length(:S), :S");
  q.ParamByName("S").SetText("ñandú"_w);
  q.Open();
  EXPECT_EQ(q.Field(0).AsInteger(), 5);  // five characters, not seven UTF-8 bytes
  EXPECT_EQ(q.Field(1).AsString(), "ñandú"_w);
}

TEST(OdbcSqlite, Utf8ConnectionsConvertAtTheLayer) {
  testdb::Scratch s(Kind::SQLite);
  TConnection u;
  // The key added to the string is what turns the conversion on: the program's side stays
  // Windows-1252 while the database holds UTF-8.
  u.SetConnectionString(s.Conn() + ";Charset=UTF-8");
  u.Open("", "");
  TQuery q(u);
  q.SetSQL("CREATE TABLE U (S TEXT)");
  q.ExecSQL();
  q.SetSQL("INSERT INTO U VALUES (:S)");
  q.ParamByName("S").SetText("año"_w);
  q.ExecSQL();
  q.SetSQL("SELECT S, hex(S) FROM U");
  q.Open();
  EXPECT_EQ(q.Field(0).AsString(), "año"_w);
  // 61 is "a", C3B1 the two UTF-8 bytes of "ñ" and 6F "o"; in Windows-1252 the middle would be the
  // single byte F1.
  EXPECT_EQ(q.Field(1).AsString(), "61C3B16F");  // stored as UTF-8
}

// Every SQLite connection refuses to load an extension or to reach another
// database file; ordinary statements still run.
TEST(OdbcSqlite, NoExtensionLoadingNorAttach) {
  testdb::Scratch s(Kind::SQLite);
  // Lies in a new folder, so finding the file afterwards would mean that an ATTACH had created it.
  const std::string otro = testdb::NewTempFolder() + "otro.db";
  TConnection c;
  c.SetConnectionString(s.Conn());
  c.Open("", "");
  TQuery q(c);
  // The forms vary in case, quoting and nesting, so the refusal cannot depend on one spelling of
  // the statement.
  for (const std::string& sql : std::vector<std::string>{"SELECT load_extension('/usr/lib/x86_64-linux-gnu/libsqlite3.so.0')",
                                "SELECT LOAD_EXTENSION('libm')", "SELECT \"load_extension\"('x', 'y')",
                                "ATTACH DATABASE '" + otro + "' AS otro", "ATTACH ':memory:' AS m",
                                "SELECT * FROM (SELECT load_extension('libz') AS x)"}) {
    q.SetSQL(sql);
    try {
      q.Open();
      // Records the failure without leaving the test, so the remaining statements are still tried.
      ADD_FAILURE() << "ran: " << sql;
    } catch (const EDatabaseError& e) {
      EXPECT_TRUE(ContainsText(e.Message(), "not authorized")) << sql << ": " << e.Message();
    }
  }
  EXPECT_FALSE(std::filesystem::exists(otro));
  // Runs on the same query after the refusals, which must not have left it or its connection
  // unusable.
  q.SetSQL("SELECT 40 + 2, lower('ABC')");
  q.Open();
  EXPECT_EQ(q.Field(0).AsInteger(), 42);
  EXPECT_EQ(q.Field(1).AsString(), "abc");
}
