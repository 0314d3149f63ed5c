// Reading the remote service's SOAP answers at the reader's attribute bound:
// N MB of elements with 64 attributes each, and answers past the bound, which
// are refused before libxml2 sees them. The time per byte stays flat when the
// reading is linear in the answer's length (a quadratic reading took minutes
// for 9 MB).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "platform/net/Xml.h"

namespace {

std::string Atributos(int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  return r;
}

void Lee(benchmark::State& state, const std::string& doc, bool esperado) {
  std::string texto;
  for (auto _ : state) {
    const bool leido = xml::TextoDe(doc, "resultado", false, texto);
    if (leido != esperado) state.SkipWithError("unexpected answer");
    benchmark::DoNotOptimize(texto);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(doc.size()));
}

// range(0) MB of elements at the bound, then the element asked for.
void EnLaCota(benchmark::State& state) {
  std::string doc = "<r>";
  const std::string e = "<e" + Atributos(64) + "/>";
  while (doc.size() < static_cast<std::size_t>(state.range(0)) * 1000000) doc += e;
  Lee(state, doc + "<resultado>fin</resultado></r>", true);
}

// One element of range(0) attributes: past the bound, refused.
void PasadaLaCota(benchmark::State& state) {
  Lee(state, "<r" + Atributos(static_cast<int>(state.range(0))) + "><resultado>dato</resultado></r>", false);
}

}  // namespace

BENCHMARK(EnLaCota)->Arg(1)->Arg(3)->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK(PasadaLaCota)->Arg(65)->Arg(50000)->Unit(benchmark::kMicrosecond);
