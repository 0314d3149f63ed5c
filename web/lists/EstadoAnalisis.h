// The state letter of an analysis: from the status letters of its results
// (the local lists, the monitor and the patient portal), or from the state
// number the remote report service sends.
#pragma once

#include <string>
#include <string_view>

namespace estado_analisis {

// The result status letters that count as pending, and those that count as
// reported. Every other letter (the validated ones, and "h") counts only
// towards the total.
inline constexpr std::string_view kPendientes = "DFPRdr";
inline constexpr std::string_view kInformados = "HIYiy";

// A result status (its first letter) that counts as pending.
bool EsPendiente(char status);
// A result status (its first letter) that counts as reported.
bool EsInformado(char status);
// The letters as the list of an SQL "STATUS IN" condition, for whole status
// values: "('D','F','P','R','d','r')" for kPendientes.
std::string ListaSQL(std::string_view letras);

// The results of one analysis counted by the first letter of their status.
struct Recuento {
  long total = 0, pendientes = 0, informados = 0;
  void Cuenta(std::string_view status, long veces = 1);
  // N when every result is pending (also with none), I when every result is
  // reported, P when some are pending, C otherwise.
  char Letra() const;
};

// A remote state: "1" N, "2" P, "3" C, "4" I, exactly; anything else "-".
char LetraRemota(std::string_view estado);

}  // namespace estado_analisis
