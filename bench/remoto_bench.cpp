// Reading the remote service's list answers of one person with N analyses,
// by the analysis lists' parser and by the portal's, from 1,000 to 100,000
// analyses (7.6 MB; an answer of 200,000 is past the 10 MB that the service
// client takes). The time per analysis stays flat when the parse is linear in
// the answer's length.
#include <benchmark/benchmark.h>

#include <string>

#include "web/remote/Eventos.h"

namespace {

std::string Escapa(const std::string& t) {
  std::string r;
  for (char c : t) r += c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
  return r;
}

std::string Sobre(const std::string& resultado) {
  return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
         "<ObtenerListado_ParticularResponse><ObtenerListado_ParticularResult>" +
         Escapa(resultado) + "</ObtenerListado_ParticularResult></ObtenerListado_ParticularResponse></s:Body></s:Envelope>";
}

std::string Analisis(int i) {
  return "<Analisis><Referencia>" + std::to_string(100000 + i) + "</Referencia></Analisis>";
}

// The service's answer for one patient with n analyses.
std::string UnaRespuesta(int n) {
  std::string r = "<Paciente><NIF>1H</NIF><Nombre>ANA</Nombre>";
  for (int i = 0; i < n; ++i) r += Analisis(i);
  return Sobre(r + "</Paciente>");
}

void UnPaciente(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TEventos e;
  e.Respuesta = UnaRespuesta(n);
  for (auto _ : state) {
    auto filas = e.SacaDatos2();
    if (static_cast<int>(filas->Count()) != n) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(e.Respuesta.size()));
}

void UnaPersona(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TEventos e;
  e.Respuesta = UnaRespuesta(n);
  for (auto _ : state) {
    e.SacaDatos();
    if (static_cast<int>(e.Resultados.Count()) != n) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(UnPaciente)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(UnaPersona)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
