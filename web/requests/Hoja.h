// The request sheet: a paper request form drawn from its definition, one
// element a line ("|"-separated fields), every element at an absolute place
// in ex units. The painter reads the request only through its context, so it
// runs without a database (the fuzz target drives it that way).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace hoja {

struct TContexto {
  // The displayed value of a request field (already HTML-escaped).
  std::function<std::string(const std::string& campo)> Mostrado;
  // The request field itself.
  std::function<std::string(const std::string& campo)> Campo;
  // The input element of a field (the value is plain text).
  std::function<std::string(const std::string& campo, const std::string& valor, const std::string& codigos,
                            int ancho)>
      Entrada;
  // The description of a requested test ("code" or "code@sample").
  std::function<std::string(const std::string& clave)> Descripcion;
  // The user-facing texts with the site's replacements applied.
  std::function<std::string(const std::string& texto)> Reemplaza;
  std::string Modelo1, Modelo3;
  // The chosen tests ("+" and the key) and the request's MODO.
  std::vector<std::string> Elegidas;
  std::string Modo;
};

// Left, top, width and height of an element in ex, one decimal (geometry of
// the sheet: x in 0.16 ex, y scaled by 75/100 in 0.2 ex).
struct TCaja {
  std::string left, top, width, height;
};
TCaja Caja(long long x1, long long x2, long long y1, long long y2, long long desplaza);
// "$BBGGRR" (the platform's colour) as "#RRGGBB"; "#RRGGBB" unchanged.
std::string Color(const std::string& color);
// The whole sheet.
std::string Pinta(const std::string& definicion, int desplaza, const TContexto& c);
// The chosen tests of a request: its PRUEBAS list (a trailing "\" dropped)
// split at "\", then "+" and the value of every field named "PRU-...".
std::vector<std::string> Elegidas(const std::string& pruebas, const std::vector<std::string>& marcadas);

}  // namespace hoja
