// Formula evaluations per second for the formulas a report evaluates most:
// a calculated test with a "?" chain over result variables, a report
// condition, and an access condition rewritten as SQL.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "languages/Formula.h"

namespace {

const std::map<std::string, std::string> kValores = {
    {"COL", "212"}, {"HDL", "48"}, {"TRIG", "<150"}, {"SEXO", "H"}, {"EDAD", "47"}, {"CREA", "0.92"}};

void Prepara(TFormula& f, TTipoFormula tipo, const char* formula) {
  f.Tipo = tipo;
  f.Formula = formula;
  f.OnVariable = [](TFormula&, const std::string& name, bool& existe) {
    const auto it = kValores.find(name);
    if (it == kValores.end()) {
      existe = false;
      return std::string();
    }
    return it->second;
  };
}

void Run(benchmark::State& state, TFormula& f, void (TFormula::*entry)()) {
  for (auto _ : state) {
    (f.*entry)();
    benchmark::DoNotOptimize(f.Resultado);
  }
  if (f.Error != 0) state.SkipWithError(f.getMensaje().c_str());
  state.SetItemsProcessed(state.iterations());
}

// LDL cholesterol (Friedewald), valid below 400 mg/dl of triglycerides.
void BM_CalculatedTest(benchmark::State& state) {
  TFormula f;
  Prepara(f, tfNumerica, "? TRIG<400 : COL-HDL-TRIG/5 : - :1");
  Run(state, f, &TFormula::calcula);
}
BENCHMARK(BM_CalculatedTest);

// Estimated glomerular filtration with powers and a sex factor.
void BM_FunctionsAndPowers(benchmark::State& state) {
  TFormula f;
  Prepara(f, tfNumerica,
          "? SEXO=\"h\" : 141*(CREA/0.9)^(0-1.209)*0.993^EDAD : 144*(CREA/0.7)^(0-0.329)*0.993^EDAD :0");
  Run(state, f, &TFormula::calcula);
}
BENCHMARK(BM_FunctionsAndPowers);

void BM_ReportCondition(benchmark::State& state) {
  TFormula f;
  Prepara(f, tfLogica, "SEXO=\"h\",\"m\" & (EDAD>=18 | @FALSE) & TRIG<200");
  Run(state, f, &TFormula::calcula);
}
BENCHMARK(BM_ReportCondition);

void BM_AccessConditionAsSql(benchmark::State& state) {
  TFormula f;
  Prepara(f, tfLogica, "SEXO=\"h\",\"m\" & EDAD>=18 | SEXO<>\"x\"");
  f.Formato = tfSQL;
  Run(state, f, &TFormula::Formatea);
}
BENCHMARK(BM_AccessConditionAsSql);

}  // namespace
