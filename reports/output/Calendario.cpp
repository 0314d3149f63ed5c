#include "reports/output/Calendario.h"

#include <algorithm>
#include <cmath>

#include "foundation/Fechas.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "languages/Formula.h"
#include "platform/text/Cp1252.h"
#include "platform/text/StringList.h"
#include "platform/base/SysUtils.h"

namespace calendario {

namespace {

// The dose in thousandths; 0, with leida false, when it does not read.
long long Milesimas(const std::string& dosis, bool& leida) {
  leida = false;
  double v = 0;
  try {
    v = HazExpresion(dosis + ":3");
  } catch (const std::exception&) {
    return 0;
  }
  if (!std::isfinite(v)) return 0;
  leida = true;
  return static_cast<long long>(std::nearbyint(std::clamp(v * 1000, -1e15, 1e15)));
}

}  // namespace

Lectura Lee(const std::string& comentario) {
  Lectura l;
  const TStringList lineas(comentario);
  int n = 0;
  for (const std::string& linea : lineas) {
    ++n;
    const int fecha = StrToFecha(Trim(Tipos::ExtraeCampo(linea, 1, '=')));
    // A partial date (month or day 00), or one outside the days the date
    // functions count, is no day of the calendar. Lines without "=" are the
    // comment's own text; others that do not read are logged by number (the
    // comment is the patient's).
    if (fecha <= 0 || DiaSemana(fecha) == 0 || DiaAnterior(fecha) == 0 || DiaSiguiente(fecha) == 0) {
      if (linea.find('=') != std::string::npos)
        RegLOG().Registra("Calendario de dosis: la línea "_w + std::to_string(n) +
                          " no tiene una fecha válida y se omite"_w);
      continue;
    }
    Entrada e;
    e.fecha = fecha;
    e.dosis = Trim(Tipos::ExtraeCampo(linea, 2, '='));
    bool leida = false;
    e.milesimas = Milesimas(e.dosis, leida);
    if (!leida || e.milesimas < 0)
      RegLOG().Registra("Calendario de dosis: la dosis de la línea "_w + std::to_string(n) +
                        " no se lee como una dosis: no tiene comprimidos"_w);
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
