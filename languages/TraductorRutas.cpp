/*
 * Rewrites a script's path into ruta, then tests each part between slashes: "a\..\b" is refused,
 * "a..b" passes. After a refusal ruta may still hold the text.
 */
#include "languages/TraductorRutas.h"

bool RutaScript(std::string_view texto, std::string& ruta) {
  ruta.assign(texto);
  if (ruta.empty() || ruta.find('\0') != std::string::npos) return false;
  for (char& c : ruta)
    if (c == '\\') c = '/';
  std::size_t p = 0;
  while (p <= ruta.size()) {
    const std::size_t e = ruta.find('/', p);
    const std::string_view parte =
        std::string_view(ruta).substr(p, e == std::string::npos ? std::string::npos : e - p);
    if (parte == "..") return false;
    if (e == std::string::npos) break;
    p = e + 1;
  }
  return true;
}
