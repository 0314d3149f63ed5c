// Who a report names beside its results: the signers' hierarchy and the
// external laboratories with their footnote numbers.
#pragma once

#include <string>
#include <utility>
#include <vector>

class TNucleus;
struct TextosInforme;
namespace odbc {
class TQuery;
}

struct FirmantesInforme {
  // Sorted user codes of USUARIOS with their JERARQUIA (first value of a code kept).
  std::vector<std::pair<std::string, int>> Jerarquias;
  // External laboratories (by user code, or by test code with ExternoFijo)
  // with their names and footnote numbers (0 = none yet).
  struct Externo {
    std::string nombre, valor;
    int nota = 0;
  };
  std::vector<Externo> Externos;
  Externo* BuscaExterno(const std::string& name);
  // The signing rank of a user code (letter case ignored), -1 for none.
  int Jerarquia(const std::string& usuario) const;
};

// The external laboratories and the signers' hierarchy of the database,
// read with the query given. Database errors propagate.
FirmantesInforme LeeFirmantes(TNucleus& nucleo, odbc::TQuery& q);

// The footnotes of the external laboratories that have a number, in the
// EXTERNO format of the report's parameters (a fixed text when the format
// does not fit); every number is cleared afterwards.
std::string HazExterno(FirmantesInforme& firmantes, const TextosInforme& textos);
