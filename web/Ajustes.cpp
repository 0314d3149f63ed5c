// The text replacement of the site's settings.
#include "web/Ajustes.h"

#include "platform/base/SysUtils.h"

std::string CambiaIdioma(const TAjustes& ajustes, const std::string& texto) {
  std::string r = texto;
  if (!ajustes.Reemplazos) return r;
  for (const auto& line : *ajustes.Reemplazos) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    r = StringReplace(r, line.substr(0, eq), line.substr(eq + 1), rfReplaceAll);
  }
  return r;
}
