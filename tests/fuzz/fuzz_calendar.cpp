// The dosing calendar's entry reader on arbitrary comment text: dates that
// do not read drop their line, doses that do not read count as 0, and the
// span and dose bounds hold for every calendar that would be written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/Fechas.h"
#include "reports/output/Calendario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string comentario(reinterpret_cast<const char*>(data), size);
  const calendario::Lectura l = calendario::Lee(comentario);
  long long maxima = 0;
  for (const calendario::Entrada& e : l.entradas) {
    if (e.fecha <= 0 || e.fecha < l.primera || e.fecha > l.ultima) std::abort();
    if (e.milesimas > maxima) maxima = e.milesimas;
  }
  if (maxima != l.maxima) std::abort();
  if (l.entradas.empty() && (l.ultima != 0 || l.primera != 30000101)) std::abort();
  if (calendario::Escribible(l)) {
    if (l.maxima <= 0) std::abort();
    if (FechaToInstante(l.ultima) - FechaToInstante(l.primera) > calendario::kMaxDias) std::abort();
    // The weeks that the calendar writes, Monday to Sunday, stay bounded.
    int primera = l.primera, ultima = l.ultima, dias = 0;
    for (int i = 0; i < 6 && DiaSemana(primera) != 1; ++i) primera = DiaAnterior(primera);
    for (int i = 0; i < 6 && DiaSemana(ultima) != 7; ++i) ultima = DiaSiguiente(ultima);
    for (int d = primera; d > 0 && d <= ultima; d = DiaSiguiente(d))
      if (++dias > calendario::kMaxDias + 14) std::abort();
  }
  return 0;
}
