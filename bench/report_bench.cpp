// Report documents built per second: the report builder over the demo's
// thirty-result analysis (sections, catalogue rows, templates, the results
// table), markup only, from the demo database on SQLite and, when YR_PG_CONN
// names a server, on PostgreSQL. The analysis is loaded once; each document
// gets a fresh builder, as the report producer makes one per report. The
// molecular analysis is also built and laid out to PDF pages.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/DemoSitio.h"
#include "labcore/Nucleus.h"
#include "platform/draw/PdfBox.h"
#include "render/VelorHTML.h"
#include "reports/builder/Imprime.h"

namespace {

using demobench::kFecha;
using demobench::kSid;
using demobench::Sitio;

void Informe(benchmark::State& state, bool postgres) {
  if (postgres && (std::getenv("YR_PG_CONN") == nullptr || *std::getenv("YR_PG_CONN") == '\0')) {
    state.SkipWithError("YR_PG_CONN is not set");
    return;
  }
  std::unique_ptr<Sitio> sitio;
  std::unique_ptr<TNucleus> nucleo;
  try {
    sitio = std::make_unique<Sitio>(postgres, "SQLTOP=LIMIT %d\r\nSQLNULO=-\r\n");
    nucleo = std::make_unique<TNucleus>("nucleus.ini");
    if (!nucleo->CargaAnalisis(kSid, kFecha) || nucleo->Resultados.size() != 30)
      throw std::runtime_error("the demo's thirty-result analysis did not load");
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    TDMImprime b(*nucleo);
    b.GeneraHTML(false, false, false, false, true);
    // Thirty results; the lipids' rule copies HDL into each of the
    // analysis's runs of lipid lines.
    if (b.Cursor.Escritos < 30) {
      state.SkipWithError(("the report wrote " + std::to_string(b.Cursor.Escritos) + " lines of thirty").c_str());
      return;
    }
    bytes = b.GetHTML().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["reports/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_InformeSqlite(benchmark::State& state) { Informe(state, false); }
BENCHMARK(BM_InformeSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InformePostgres(benchmark::State& state) { Informe(state, true); }
BENCHMARK(BM_InformePostgres)->Unit(benchmark::kMillisecond)->UseRealTime();

// The demo's molecular analysis: its report document built and laid out to
// PDF pages (report lines, the XML page of the molecular result with its
// query picture and barcodes, the further page), written to a file.
void BM_InformeMolecularSqlite(benchmark::State& state) {
  std::unique_ptr<Sitio> sitio;
  std::unique_ptr<TNucleus> nucleo;
  try {
    sitio = std::make_unique<Sitio>(false, "SQLTOP=LIMIT %d\r\nSQLNULO=-\r\n");
    nucleo = std::make_unique<TNucleus>("nucleus.ini");
    if (!nucleo->CargaAnalisis("99301", kFecha)) throw std::runtime_error("the molecular analysis did not load");
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  int paginas = 0;
  for (auto _ : state) {
    TDMImprime b(*nucleo);
    b.GeneraHTML(false, false, false, false, true);
    const std::string doc = b.GetHTML();
    TPdfBox box;
    box.FileName = DirectorioTemporal() + "molecular.pdf";
    TVelorHTML h;
    h.LienzoPDF = &box.Canvas();
    h.Escala = 21;
    h.Divisor = 8;
    h.Margenes = {150, 100, 1950, 2850};
    h.Documento = doc.c_str();
    h.OnLeeGrafico = [&](const std::string& f, std::string& bytes) { nucleo->CargaGrafico(f, bytes); };
    h.Procesa();
    box.BeginDoc();
    for (int p = 1; p <= h.Paginas; ++p) {
      if (p > 1) box.NewPage();
      h.Visualiza(p, 0);
    }
    box.EndDoc();
    paginas = h.Paginas;
    if (doc.find("<xml>") == std::string::npos || paginas < 3) {
      state.SkipWithError("the molecular report has no molecular pages");
      return;
    }
  }
  state.counters["reports/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["pages"] = paginas;
}
BENCHMARK(BM_InformeMolecularSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

// The demo's evolution analysis as an evolution report: every line with its
// range bar picture (previous values read once for all lines), the section's
// history table and dosing calendar, and the evolution table of the five
// newest earlier analyses.
void BM_InformeEvolucionSqlite(benchmark::State& state) {
  std::unique_ptr<Sitio> sitio;
  std::unique_ptr<TNucleus> nucleo;
  try {
    sitio = std::make_unique<Sitio>(false, "SQLTOP=LIMIT %d\r\nSQLNULO=-\r\n");
    nucleo = std::make_unique<TNucleus>("nucleus.ini");
    if (!nucleo->CargaAnalisis("99501", kFecha)) throw std::runtime_error("the evolution analysis did not load");
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  for (auto _ : state) {
    TDMImprime b(*nucleo);
    b.GeneraHTML(false, true, false, false, true);
    const std::string doc = b.GetHTML();
    if (doc.find("<!-- INFORME EVOLUCION -->") == std::string::npos || doc.find(".bmp\" height=21>") == std::string::npos) {
      state.SkipWithError("the evolution report has no evolution table or no range bars");
      return;
    }
    benchmark::DoNotOptimize(doc.size());
  }
  state.counters["reports/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InformeEvolucionSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
