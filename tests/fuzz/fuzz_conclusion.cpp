// The interval reader of the automatic conclusions on arbitrary conditions
// and values: it answers without a fault, and what it reads keeps its own
// rules (a bound read is a number; an interval holds for a value exactly
// when each of its parts does).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "labcore/results/Conclusion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  // The first line is the condition, the rest the value.
  const std::size_t nl = in.find('\n');
  const std::string_view condicion = in.substr(0, nl);
  const std::string_view valor = nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);

  IntervaloConclusion i;
  if (LeeIntervalo(condicion, i)) {
    if ((i.conInferior && std::isnan(i.inferior)) || (i.conSuperior && std::isnan(i.superior))) std::abort();
    if (!i.conInferior && i.inferiorIncluido) std::abort();
    double v = 0;
    if (ValorConclusion(valor, v)) {
      const bool abajo = !i.conInferior || (i.inferiorIncluido ? v >= i.inferior : v > i.inferior);
      const bool arriba = !i.conSuperior || (i.superiorIncluido ? v <= i.superior : v < i.superior);
      if (EnIntervalo(i, v) != (abajo && arriba)) std::abort();
    }
    if (condicion.find_first_not_of(" \t") == std::string_view::npos && (i.conInferior || i.conSuperior))
      std::abort();
  }
  return 0;
}
