// The analysis's earlier prints and what this print adds: how many there
// were and when the first was, the instant of this one, the results it
// prints for the first time and the keys it printed.
#pragma once

#include <string>

#include "platform/base/DateTime.h"
#include "platform/text/StringList.h"

struct ImpresionesInforme {
  // Earlier prints of the analysis; -1 until they are read.
  int Impresiones = -1;
  TDateTime PrimeraImpresion = 0;
  TDateTime Ahora = 0;
  // Keys of the results that this print reports for the first time.
  TStringList ListaImpresos;
  std::string ClavesImpresas;
  // The tests withdrawn since the last print.
  std::string Eliminadas;
};
