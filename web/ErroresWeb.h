// The errors a request raises and what its page says of them.
#pragma once

#include <exception>
#include <string>

#include "platform/base/SysUtils.h"

// An error whose message is written for the user of the page. Any other
// exception carries texts of the system (paths, driver and library messages):
// those go to the log, and the page says only that the request failed.
class EMensajeWeb : public Exception {
 public:
  using Exception::Exception;
};

// An error for the user whose page gives no details of the request
// (error1.htm): a refusal that must not tell what was asked.
class EMensajeSinDetalle : public EMensajeWeb {
 public:
  using EMensajeWeb::EMensajeWeb;
};

// Raised when the laboratory's database cannot be reached (nor reopened):
// the request answers that the service is not available, never a page that
// looks like an answer.
class EServicioNoDisponible : public Exception {
 public:
  EServicioNoDisponible();
};

// The text an error page shows for an exception.
std::string TextoParaPagina(const std::exception& e);

// A date typed in a form that does not read as one (not empty, and no date
// for StrToFecha), and what the page says of it.
bool FechaIlegible(const std::string& texto);
std::string AvisoFechaIlegible(const std::string& texto);
