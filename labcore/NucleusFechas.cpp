// The date of a report, the expected delivery date and working days over the
// holiday list.
#include <algorithm>
#include <cstring>
#include <set>

#include "foundation/Fechas.h"
#include "labcore/Nucleus.h"
#include "labcore/NucleusConsulta.h"
#include "platform/base/SysUtils.h"

TDateTime TNucleus::FechaInforme() {
  TDateTime v = 0, m = 0;
  for (const tResultado& r : Resultados) {
    // One result outside these states is enough for 0, meaning no report date. Otherwise the
    // latest validation wins, then the latest modification, then the present moment, which is also
    // the answer for an empty list.
    if (r.STATUS == '\0' || std::strchr("GHIVWYivwy", r.STATUS) == nullptr) return 0;
    if (r.FHVAL < Instante3000) v = std::max(v, r.FHVAL);
    if (r.FHMOD < Instante3000) m = std::max(m, r.FHMOD);
  }
  if (v != 0) return v;
  if (m != 0) return m;
  return Now();
}

std::string TNucleus::FechaEntrega() {
  if (Resultados.empty()) return "";
  std::set<std::string> codes;
  bool covid = false;
  for (const tResultado& r : Resultados) {
    codes.insert(r.PRUEBA);
    // One such result drops the holiday list for the whole analysis, so every day counts as a
    // working day.
    if (r.PRUEBA == "COV2PCR") covid = true;
  }
  const std::string holidays = covid ? "" : FESTIVOS;
  std::string in;
  Parametros params;
  for (const std::string& code : codes) {
    // Each distinct code gets its own parameter, so two codes give ":C0,:C1".
    const std::string name = "C" + IntToStr(static_cast<std::int64_t>(params.size()));
    in += (in.empty() ? ":" : ",:") + name;
    params.push_back(Param(name, code));
  }
  int days = 0;
  {
    consulta::Prepara(*Consulta2,
                      "SELECT MAX(RESPUESTA) FROM PRUEBAS WHERE CODIGO IN (" + in + ") AND BAJA=" + T3000, params);
    consulta::Cierra c{*Consulta2};
    Consulta2->Open();
    if (!Consulta2->Eof() && Consulta2->FieldCount() > 0) days = static_cast<int>(Consulta2->Field(0).AsInteger());
  }
  if (days <= 0) return "";
  const int date = PasaDias(StrToIntDef(Trim(Adatos->FECHA), 0), days, holidays);
  // A delivery date is given only while it lies in the future; for today or earlier the text is
  // empty.
  if (date > 0 && InstanteToFecha(Now()) < date) return FechaToStr(date);
  return "";
}

namespace {

// The platform's day counts of 1 January 0001 and 31 December 9999.
constexpr TDateTime kPrimerDia = -693593;
constexpr TDateTime kUltimoDia = 2958465;
// A walk that meets no working day over this many days in a row finds none
// (the list names every weekday, or every day of the year).
constexpr int kMaxFestivosSeguidos = 4 * 366 + 7;

}  // namespace

int PasaDias(int date, int n, const std::string& holidays) {
  TStringList lines(holidays);
  // An entry matches either a weekday name or a day and short month, compared in lower case.
  std::set<std::string> names;
  for (const std::string& line : lines) {
    const std::string t = AnsiLowerCase(Trim(line));
    if (!t.empty()) names.insert(t);
  }
  TDateTime t = 0;
  try {
    t = FechaToInstante(date);
  } catch (const std::exception&) {
    t = 0;
  }
  t += 0.5;
  // A negative n walks backwards, and n = 0 returns the starting day even if it is a holiday.
  const int step = n > 0 ? 1 : -1;
  int seguidos = 0;
  while (n != 0) {
    t += step;
    if (t < kPrimerDia || t > kUltimoDia) return 0;
    const bool festivo = !names.empty() && (names.count(AnsiLowerCase(FormatDateTime("dddd", t))) != 0 ||
                                            names.count(AnsiLowerCase(FormatDateTime("d/mmm", t))) != 0);
    if (festivo) {
      if (++seguidos > kMaxFestivosSeguidos) return 0;
      continue;
    }
    seguidos = 0;
    // Only working days bring n closer to zero: from a Friday with n = 2 and Saturday and Sunday
    // listed, the walk ends on Tuesday.
    n -= step;
  }
  return InstanteToFecha(t);
}
