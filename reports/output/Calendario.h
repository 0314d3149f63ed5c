// The entries of a dosing calendar: the lines of a result's comment of the
// form date "=" dose, the dose a numeric formula without variables.
#pragma once

#include <string>
#include <vector>

namespace calendario {

// The longest span a calendar covers, in days from its first to its last
// entry: a mistyped year makes no calendar instead of decades of cells.
constexpr int kMaxDias = 366;
// The largest day's dose, in thousandths, that is drawn as dose pictures;
// a larger dose is written as text only.
constexpr long long kMaxMilesimasDibujadas = 20000;

struct Entrada {
  int fecha = 0;        // yyyymmdd
  std::string dosis;    // the dose as written, trimmed
  long long milesimas = 0;  // the dose in thousandths; 0 when it does not read
};

struct Lectura {
  std::vector<Entrada> entradas;
  int primera = 30000101, ultima = 0;
  long long maxima = 0;
};

// Every comment line whose first "=" field is a date; the dose of a line
// that does not read counts as 0.
Lectura Lee(const std::string& comentario);

// The calendar is written: some dose above 0, and the entries within
// kMaxDias of each other.
bool Escribible(const Lectura& l);

}  // namespace calendario
