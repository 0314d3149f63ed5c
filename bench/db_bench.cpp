// Database layer costs: connection set-up per request (SQLite file and, when
// YR_PG_CONN names one, PostgreSQL) and rows per second read through the
// layer from a 100,000-row table.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/db/Odbc.h"

namespace {

const int kRows = 100000;

// The path compiled in through __FILE__ leads from bench/ up to the source root, so the program
// needs the source tree where it was built.
std::string SiteFolder() {
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "site").string() + "/";
}

// The static's initialiser runs once: both SQLite benchmarks share one file, named by process id,
// and a leftover of that name is removed before the first connection.
std::string SqliteConn() {
  static const std::string conn = [] {
    odbc::PreparaEntorno(SiteFolder());
    const std::string path = (std::filesystem::temp_directory_path() / ("yrbench-" + std::to_string(getpid()) + ".db")).string();
    std::filesystem::remove(path);
    return "Driver=SQLite3;Database=" + path + ";JournalMode=WAL";
  }();
  return conn;
}

// An unset and an empty variable both give null, which the callers turn into a skipped benchmark.
const char* PgConn() {
  odbc::PreparaEntorno(SiteFolder());
  const char* c = std::getenv("YR_PG_CONN");
  return c != nullptr && *c != '\0' ? c : nullptr;
}

// Connection and query are built and destroyed inside the timed loop, so each iteration pays for
// the whole life of a connection, with SELECT 1 proving that it answers.
void Connect(benchmark::State& state, const std::string& conn) {
  for (auto _ : state) {
    odbc::TConnection c;
    c.SetConnectionString(conn);
    c.Open("", "");
    odbc::TQuery q(c);
    q.SetSQL("SELECT 1");
    q.Open();
    benchmark::DoNotOptimize(q.Field(0).AsInteger());
  }
}

void BM_ConnectSqlite(benchmark::State& state) { Connect(state, SqliteConn()); }
BENCHMARK(BM_ConnectSqlite)->Unit(benchmark::kMillisecond);

void BM_ConnectPostgres(benchmark::State& state) {
  if (PgConn() == nullptr) {
    state.SkipWithError("YR_PG_CONN is not set");
    return;
  }
  Connect(state, PgConn());
}
BENCHMARK(BM_ConnectPostgres)->Unit(benchmark::kMillisecond);

// A results-like table of 100,000 rows, made once per connection string.
void Fill(odbc::TConnection& c) {
  odbc::TQuery q(c);
  // The library may call a benchmark function several times while it settles the iteration count,
  // so the table is made anew each time.
  q.SetSQL("DROP TABLE IF EXISTS BENCHROWS");
  q.ExecSQL();
  q.SetSQL("CREATE TABLE BENCHROWS (SID INTEGER, FECHA INTEGER, PRUEBA VARCHAR(20), VALOR VARCHAR(60), "
           "STATUS VARCHAR(2), BAJA TIMESTAMP)");
  q.ExecSQL();
  // The recursive query counts n from 1 to kRows; VALOR repeats every 200 rows (n = 201 gives
  // "1"), and the constant BAJA lets the reading query's condition match every row.
  q.SetSQL("INSERT INTO BENCHROWS SELECT n, 20240614, 'GLU', CAST(n % 200 AS VARCHAR(10)), 'I', "
           "'3000-01-01 00:00:00' FROM (WITH RECURSIVE S(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM S "
           "WHERE n < " + std::to_string(kRows) + ") SELECT n FROM S) X");
  q.ExecSQL();
}

void ReadRows(benchmark::State& state, const std::string& conn) {
  odbc::TConnection c;
  c.SetConnectionString(conn);
  c.Open("", "");
  // Filled before the loop, so that the inserts stay out of the measured time.
  Fill(c);
  odbc::TQuery q(c);
  std::int64_t rows = 0;
  for (auto _ : state) {
    q.SetSQL("SELECT SID, FECHA, PRUEBA, VALOR, STATUS, BAJA FROM BENCHROWS WHERE BAJA='3000-01-01 00:00:00'");
    q.Open();
    std::size_t bytes = 0;
    while (!q.Eof()) {
      // Every field is converted to text, so the conversion is part of the cost; the byte sum
      // gives the compiler a result it must keep.
      for (std::size_t i = 0; i < q.FieldCount(); ++i) bytes += q.Field(i).AsString().size();
      ++rows;
      q.Next();
    }
    q.Close();
    benchmark::DoNotOptimize(bytes);
  }
  // rows has added up over all iterations, so the rate shown is rows per second, not queries.
  state.SetItemsProcessed(rows);
  odbc::TQuery d(c);
  d.SetSQL("DROP TABLE BENCHROWS");
  d.ExecSQL();
}

void BM_Read100kSqlite(benchmark::State& state) { ReadRows(state, SqliteConn()); }
BENCHMARK(BM_Read100kSqlite)->Unit(benchmark::kMillisecond);

void BM_Read100kPostgres(benchmark::State& state) {
  if (PgConn() == nullptr) {
    state.SkipWithError("YR_PG_CONN is not set");
    return;
  }
  ReadRows(state, PgConn());
}
BENCHMARK(BM_Read100kPostgres)->Unit(benchmark::kMillisecond);

}  // namespace
