/*
 * Small helpers for the form saves, which flatten a value to one trimmed line, log a database
 * failure behind a fixed text, probe for a row and pad numbers.
 */
#include "web/admin/Comun.h"

#include "foundation/Log.h"
#include "platform/base/SysUtils.h"
#include "web/Fila.h"
#include "web/session/SesionId.h"

namespace administracion {

std::string Linea(const std::string& valor) { return Trim(UnaLinea(valor)); }

std::string ErrorDeBase(const std::exception& e) {
  RegLOG().Registra(std::string("Error al grabar: ") + e.what());
  return "No se pudo grabar: error de la base de datos";
}

bool HayFila(TNucleus& n, const std::string& sql, const Parametros& p) {
  TFila f(n, sql, p);
  return f.Existe();
}

std::string Nueve(std::int64_t n) {
  std::string s = IntToStr(n);
  // Pads but never cuts: 42 gives 000000042.
  if (s.size() < 9) s.insert(0, 9 - s.size(), '0');
  return s;
}

}  // namespace administracion
