#include "web/lists/EstadoAnalisis.h"

namespace estado_analisis {

bool EsPendiente(char c) { return c == 'D' || c == 'F' || c == 'P' || c == 'R' || c == 'd' || c == 'r'; }

bool EsInformado(char c) { return c == 'H' || c == 'I' || c == 'Y' || c == 'i' || c == 'y'; }

void Recuento::Cuenta(std::string_view status, long veces) {
  total += veces;
  const char c = status.empty() ? ' ' : status[0];
  if (EsPendiente(c)) pendientes += veces;
  if (EsInformado(c)) informados += veces;
}

char Recuento::Letra() const {
  if (pendientes == total) return 'N';
  if (informados == total) return 'I';
  return pendientes > 0 ? 'P' : 'C';
}

char LetraRemota(std::string_view estado) {
  if (estado == "1") return 'N';
  if (estado == "2") return 'P';
  if (estado == "3") return 'C';
  if (estado == "4") return 'I';
  return '-';
}

}  // namespace estado_analisis
