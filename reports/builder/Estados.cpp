/*
 * Each test looks a letter up in a fixed, case-sensitive set, and the sets overlap: 'J' is
 * validated and provisional, and gives a value only while sinProvisional is false.
 */
#include "reports/builder/Estados.h"

#include <string_view>

namespace estados {
namespace {
bool En(const char* set, char s) { return s != '\0' && std::string_view(set).find(s) != std::string_view::npos; }
}  // namespace
bool Valor(char s, bool sinProvisional) { return En(sinProvisional ? "GHIVYhivy" : "GHIJVWYhivwy", s); }
bool Informado(char s) { return En("HIYhiy", s); }
bool Validado(char s) { return En("GJVWvw", s); }
bool Pendiente(char s) { return En("DFPRdr", s); }
bool Provisional(char s) { return En("JWYhwy", s); }
bool Acreditable(char s) { return En("GHIVvi", s); }
}  // namespace estados
