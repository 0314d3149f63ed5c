// What the report producer asks of one report before it is built: its
// language variant, which results count, what is marked and left out, and
// the header, footer and parameters of the destination.
#pragma once

#include <string>

#include "platform/text/StringList.h"

struct EncargoInforme {
  bool Ingles = false;
  // Whether validated results count as values (true, as the report producer
  // makes its reports); when false only results already in a reported
  // status do, for item loading, history and formula variables.
  bool ValidaInforme = true;
  // Whether pathological values get their mark (set by GeneraHTML).
  bool MarcaPatologicos = false;
  // The tests that the report leaves out.
  TStringList NoImprimir;
  // The sections whose results the report does not print.
  std::string SeccionesBloqueadas;
  std::string CabeceraDestino, PieDestino, ParametrosDestino;
};
