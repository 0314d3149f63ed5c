// The host variable of per-test scripts.
#pragma once

#include <string>

struct LineasInforme;

namespace formulas {

// The host variable of per-test scripts: ResultadoScript for every name,
// writable only as RESULTADO.
std::string* Datos(LineasInforme& lineas, const std::string& name, bool escritura);

}  // namespace formulas
