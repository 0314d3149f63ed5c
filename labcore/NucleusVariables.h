// Shared pieces of the report variables (tokens, the variable resolver and
// the per-result fields).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "labcore/Nucleus.h"

namespace variables {

// The plain decimal number after a prefix of the name, or -1.
int NumeroTras(std::string_view name, std::string_view prefix);

// The requested-test items that start with "+", without it (up to the first
// empty item).
std::vector<std::string> ItemsPedidos(const std::string& pruebas);
// The same joined by ",".
std::string PruebasPedidas(const std::string& pruebas);

// A result field of the report variables on r: a cell of r, Escrito with a
// computed value, or none (unknown field; a computed or read-only field asked
// for writing).
std::string* CampoResultado(TNucleus& n, tResultado& r, const std::string& field, bool forWrite);

// Days since the patient's previous result of a test and sample before the
// loaded analysis ("10000" when there is none).
std::string DiasPrevios(TNucleus& n, const std::string& prueba, const std::string& muestra);

// The status letter of the loaded analysis: P, I, V, D, C or O.
std::string EstadoAnalisis(TNucleus& n);

}  // namespace variables
