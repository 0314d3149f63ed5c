// The page a request of the black-box tests ended with.
#pragma once

#include <string>

#include "platform/text/Cp1252.h"
#include "tests/cgi/CgiHarness.h"

namespace cgi {

// The last template the site's log names, or "NO" when the action was
// refused to the session user.
inline std::string Resultado(const Site& site, const Answer& a) {
  if (a.body.find("Opción no permitida para este usuario"_w) != std::string::npos) return "NO";
  const std::string log = site.Logs();
  const std::size_t p = log.rfind("Plantilla:");
  if (p == std::string::npos) return "?";
  const std::size_t e = log.find('\r', p);
  return log.substr(p + 10, e - p - 10);
}

}  // namespace cgi
