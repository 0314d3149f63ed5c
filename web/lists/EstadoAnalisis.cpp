/*
 * Counts result statuses by first letter and reduces the counts to one state letter; a remote
 * state number maps to a letter directly.
 */
#include "web/lists/EstadoAnalisis.h"

namespace estado_analisis {

bool EsPendiente(char c) { return kPendientes.find(c) != std::string_view::npos; }

bool EsInformado(char c) { return kInformados.find(c) != std::string_view::npos; }

std::string ListaSQL(std::string_view letras) {
  std::string r = "(";
  for (char c : letras) {
    if (r.size() > 1) r += ',';
    r += '\'';
    r += c;
    r += '\'';
  }
  return r + ")";
}

// An empty status counts as a blank, which adds to the total only.
void Recuento::Cuenta(std::string_view status, long veces) {
  total += veces;
  const char c = status.empty() ? ' ' : status[0];
  if (EsPendiente(c)) pendientes += veces;
  if (EsInformado(c)) informados += veces;
}

char Recuento::Letra() const {
  // With 3 results, 1 pending and 2 reported, neither equality holds and the letter is P.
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
