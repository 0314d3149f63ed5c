// Search keys for patients' names: a Spanish phonetic key and its SQL LIKE
// pattern, and the normalised name (no accents, no particles DE, DEL, LA,
// LAS, LOS, SAN) kept in the SELECTOR columns.
#pragma once

#include <string>
#include <string_view>

namespace soundex {

// Phonetic key of at most 20 characters: GARCIA gives J83, PEÑA LOPEZ P7L53.
std::string sndx(std::string_view name);
// LIKE pattern of the key: %J83% (contains), or J% for a one-letter key.
std::string sndx2(std::string_view name);
// Normalised name: María de la Peña-San Juan gives MARIA PEÑA JUAN.
std::string selector2(std::string_view name);
// selector2 cut to its first 50 characters.
std::string selector(std::string_view name);

}  // namespace soundex
