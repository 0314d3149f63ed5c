// The earlier values of the report's lines in up to five earlier analyses
// of the patient: their dates and the values by line.
#pragma once

#include <array>

#include "platform/text/StringList.h"

struct HistorialInforme {
  std::array<int, 5> FechasHistorial{};
  TStringList Historico;
};
