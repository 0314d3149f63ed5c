// Script statements per second for a typical report-producer script: file
// name and destination from report variables, then a loop over the results
// that selects each one, formats a table row and sums validated values.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "languages/Traductor.h"
#include "platform/base/SysUtils.h"

namespace {

const char* const kScript = R"(
i = new var; n = new var; linea = new var; total = new var;
i = '0'; total = '0';
NOMBREFICHERO = 'INF_' + SID + '_' + _yyyymmdd.FECHA + '.pdf';
if (DEMO3 = 'PRIV,MUTUA') DESTINO = 'C'; else DESTINO = 'P';
while (i<20) {
  i = (i + 1);
  test(i);
  linea = '<tr><td>' + PRUEBA:8 + '</td><td>' + RESULTADO:B10 + '</td></tr>';
  if ((ESTADO = 'V') & (#NONPREFIX.RESULTADO >0)) total = (total + NONPREFIX.RESULTADO);
  html.add(linea);
}
)";
// 4 declarations, 2 assignments, NOMBREFICHERO, if and its body, while,
// and 6 statements in each of its 20 turns.
constexpr int kSentencias = 9 + 1 + 20 * 6;

// A report host: analysis variables and one current result chosen by test(n).
struct Nucleo {
  std::map<std::string, std::string> vars{{"SID", "240001"}, {"FECHA", "20240305"}, {"DEMO3", "MUTUA"},
                                          {"NOMBREFICHERO", ""}, {"DESTINO", ""}};
  std::string prueba, resultado, estado = "V";
  int actual = 0;
};

void BM_ReportScript(benchmark::State& state) {
  Nucleo nucleo;
  for (auto _ : state) {
    xTraductor t;
    t.LeeVariable = {[](void* d, const std::string& name, bool escritura) -> std::string* {
                       auto& n = *static_cast<Nucleo*>(d);
                       const std::string u = UpperCase(name);
                       if (u == "PRUEBA") return &n.prueba;
                       if (u == "RESULTADO") return &n.resultado;
                       if (u == "ESTADO") return escritura ? nullptr : &n.estado;
                       const auto it = n.vars.find(u);
                       return it == n.vars.end() ? nullptr : &it->second;
                     },
                     &nucleo};
    t.Funcion = {[](void* d, const std::string& name, const std::string& arg) {
                   auto& n = *static_cast<Nucleo*>(d);
                   if (name == "test") {
                     n.actual = static_cast<int>(StrToFloat(arg));
                     n.prueba = "P" + std::to_string(n.actual);
                     n.resultado = (n.actual % 3 ? "<" : "") + std::to_string(n.actual * 7) + ".5";
                   }
                   return true;
                 },
                 &nucleo};
    if (!t.Traduce(kScript, true)) state.SkipWithError(t.Error.c_str());
    benchmark::DoNotOptimize(t.Salida.Count());
  }
  state.counters["statements/s"] =
      benchmark::Counter(static_cast<double>(kSentencias) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReportScript);

}  // namespace
