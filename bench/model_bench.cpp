// Analyses loaded per second through the data core: the patient, the
// analysis header and thirty results with their audit data (the demo's
// thirty-result analysis), from the demo database on SQLite and, when
// YR_PG_CONN names a server, on PostgreSQL.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/DemoSitio.h"
#include "labcore/Nucleus.h"

namespace {

using demobench::kFecha;
using demobench::kSid;
using demobench::Sitio;

void Carga(benchmark::State& state, bool postgres) {
  if (postgres && (std::getenv("YR_PG_CONN") == nullptr || *std::getenv("YR_PG_CONN") == '\0')) {
    state.SkipWithError("YR_PG_CONN is not set");
    return;
  }
  std::unique_ptr<Sitio> sitio;
  std::unique_ptr<TNucleus> nucleo;
  try {
    sitio = std::make_unique<Sitio>(postgres);
    nucleo = std::make_unique<TNucleus>("nucleus.ini");
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  TNucleus& n = *nucleo;
  for (auto _ : state) {
    if (!n.CargaAnalisis(kSid, kFecha) || n.Resultados.size() != 30) {
      state.SkipWithError("the demo's thirty-result analysis did not load");
      return;
    }
    benchmark::DoNotOptimize(n.Resultados.back().FHVAL);
  }
  state.counters["analyses/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CargaAnalisisSqlite(benchmark::State& state) { Carga(state, false); }
BENCHMARK(BM_CargaAnalisisSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CargaAnalisisPostgres(benchmark::State& state) { Carga(state, true); }
BENCHMARK(BM_CargaAnalisisPostgres)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
