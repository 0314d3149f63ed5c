#include "reports/output/Calendario.h"

#include <algorithm>
#include <cmath>

#include "foundation/Fechas.h"
#include "foundation/Tipos.h"
#include "languages/Formula.h"
#include "platform/text/StringList.h"
#include "platform/base/SysUtils.h"

namespace calendario {

namespace {

long long Milesimas(const std::string& dosis) {
  double v = 0;
  try {
    v = HazExpresion(dosis + ":3");
  } catch (const std::exception&) {
    return 0;
  }
  if (!std::isfinite(v)) return 0;
  return static_cast<long long>(std::nearbyint(std::clamp(v * 1000, -1e15, 1e15)));
}

}  // namespace

Lectura Lee(const std::string& comentario) {
  Lectura l;
  const TStringList lineas(comentario);
  for (const std::string& linea : lineas) {
    const int fecha = StrToFecha(Trim(Tipos::ExtraeCampo(linea, 1, '=')));
    // A partial date (month or day 00), or one outside the days the date
    // functions count, is no day of the calendar.
    if (fecha <= 0 || DiaSemana(fecha) == 0 || DiaAnterior(fecha) == 0 || DiaSiguiente(fecha) == 0) continue;
    Entrada e;
    e.fecha = fecha;
    e.dosis = Trim(Tipos::ExtraeCampo(linea, 2, '='));
    e.milesimas = Milesimas(e.dosis);
    l.primera = std::min(l.primera, fecha);
    l.ultima = std::max(l.ultima, fecha);
    l.maxima = std::max(l.maxima, e.milesimas);
    l.entradas.push_back(std::move(e));
  }
  return l;
}

bool Escribible(const Lectura& l) {
  if (l.ultima < l.primera || l.maxima <= 0) return false;
  return FechaToInstante(l.ultima) - FechaToInstante(l.primera) <= kMaxDias;
}

}  // namespace calendario
