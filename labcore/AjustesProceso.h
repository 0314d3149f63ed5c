// The settings that the data core's start leaves for the whole process: the
// database credentials and the few keys of nucleus.ini that the report code
// reads without going through the data core. There is one data core per
// process, and these are the only values of the laboratory core that are
// process-wide: everything else travels as an argument (the data core
// itself by reference).
#pragma once

#include <string>

struct TAjustesProceso {
  // Database user and password, filled by Leeclaves (again when the
  // connection is repaired). Secrets: never written to the log.
  std::string UsuarioBase, ClaveBase;
  // Key ExternoFijo (first character "S"): the external laboratories are
  // named by test code, not by user code.
  bool ExternoFijo = false;
  // Key GENVALORACTIVO: the molecular tables are read unless it begins with "N".
  bool GENVALORACTIVO = true;
  // The accredited centre of the system constants ("BRESMOL" when empty).
  std::string ENACcentro;
  // Keys DobleVal (trimmed) and FechaVal (an integer date, 0 when absent or
  // not a number): the second validation of results from that date on.
  std::string DobleVal;
  int FechaVal = 0;
};

// The one process-wide instance.
extern TAjustesProceso AjustesProceso;
