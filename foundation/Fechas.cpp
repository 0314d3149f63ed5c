/*
 * Converts between integer dates and times, floating day counts, display texts and age codes.
 * DescomponeFecha is the common way in: the date formatters, the day arithmetic and the conversion
 * to an instant read their integer through it, so its rule that a bad day or month becomes 0
 * decides what they show. StrToFecha goes the other way and ends in ComponeFecha, which checks the
 * result. Edad produces an age code that EdadToStrT spells out and Dias turns into days. The
 * functions keep nothing between calls.
 */
#include "foundation/Fechas.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"

namespace {

// 1 January 3000 00:00: the date-time the tables use for "never".
constexpr TDateTime kInstanteNunca = 401769.0;

const char* const kMeses[12] = {"Ene", "Feb", "Mar", "Abr", "May", "Jun",
                                "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"};

// Two-digit (and three-digit below 200) years are years of the 1900s.
int SigloXX(int anio) { return anio >= 1 && anio <= 199 ? anio + 1900 : anio; }

// Nearest integer, halves to the even neighbour.
double Redondea(double x) {
  const double base = std::floor(x);
  const double resto = x - base;
  if (resto > 0.5) return base + 1;
  if (resto < 0.5) return base;
  return std::fmod(base, 2.0) == 0 ? base : base + 1;
}

std::string Separador() { return std::string(1, FormatSettings().DateSeparator); }

// Day, then month abbreviation, then year, each joined by the date separator;
// the month text comes from `mes` so that callers can translate it.
std::string Compone(int dia, const std::string& mes, int anio) {
  // Built from the year backwards. A month without a year would leave a trailing separator;
  // DescomponeFecha rules that out by clearing the month when the year is 0.
  std::string r = anio != 0 ? IntToStr(anio) : std::string();
  if (!mes.empty()) r = mes + Separador() + r;
  if (dia != 0) r = IntToStr(dia) + Separador() + r;
  return r;
}

std::string FechaConMes(const TStringList* diccionario, int fecha, bool traduce) {
  int dia, mes, anio;
  DescomponeFecha(fecha, dia, mes, anio);
  std::string nombre;
  // Month 0 would index before the table. The abbreviation is translated before it is joined, so
  // the dictionary key is the bare name.
  if (mes != 0) {
    nombre = kMeses[mes - 1];
    if (traduce) Tipos::Traduce(diccionario, nombre);
  }
  return Compone(dia, nombre, anio);
}

}  // namespace

// Packs 5, 3, 24 as 19240305, since SigloXX widens the year first. A zero day or month stays zero
// in the result, but a day without a month fails the check and gives 0.
int ComponeFecha(std::uint16_t dia, std::uint16_t mes, std::uint16_t anio) {
  const int a = SigloXX(anio);
  const int r = a * 10000 + mes * 100 + dia;
  if (r == 0) return 0;
  // A partial date is checked as the first day of its month (or year).
  int d = dia, m = mes;
  if (d == 0) {
    d = 1;
    if (m == 0) m = 1;
  }
  return IsValidDate(a, m, d) ? r : 0;
}

// Each part depends on the larger one: no year clears the month and no month clears the day. A day
// that its month lacks is dropped while the rest survives, so 20230229 comes out as day 0, month
// 2, year 2023.
void DescomponeFecha(int fecha, int& dia, int& mes, int& anio) {
  anio = static_cast<std::uint16_t>(fecha / 10000);
  if (anio > 5000) anio = 0;
  anio = SigloXX(anio);
  mes = fecha % 10000 / 100;
  if (mes <= 0 || mes > 12 || anio == 0) mes = 0;
  dia = fecha % 100;
  if (dia < 1 || dia > 31 || mes == 0 || !IsValidDate(anio, mes, dia)) dia = 0;
}

void DescomponeHora(int hora, int& horas, int& minutos, int& segundos) {
  // Each part is judged alone: 97505 keeps hour 9 and second 5 and loses just the 75 minutes.
  horas = hora / 10000;
  minutos = hora / 100 % 100;
  segundos = hora % 100;
  // A negative time has no meaning: its parts count as 0 like the out-of-range ones.
  if (horas < 0 || horas > 23) horas = 0;
  if (minutos < 0 || minutos >= 60) minutos = 0;
  if (segundos < 0 || segundos >= 60) segundos = 0;
}

int InstanteToFecha(TDateTime instante) {
  // The negated test also catches NaN, which fails every ordered comparison.
  if (!(instante > 0)) return 0;
  int y, m, d;
  DecodeDate(instante, y, m, d);
  return y * 10000 + m * 100 + d;
}

int InstanteToHora(TDateTime instante) {
  int h, n, s, ms;
  DecodeTime(instante, h, n, s, ms);
  return h * 10000 + n * 100 + s;
}

std::string InstanteToSTRFH(TDateTime instante) {
  if (!(instante > 0 && instante < kInstanteNunca)) return {};
  return FechaToStr(InstanteToFecha(instante)) + FormatDateTime(" hh:nn", instante);
}

TDateTime FechaToInstante(int fecha) {
  int dia, mes, anio;
  DescomponeFecha(fecha, dia, mes, anio);
  if (dia == 0) return 0;  // partial or invalid
  return EncodeDate(anio, mes, dia);
}

TDateTime HoraToInstante(int hora) {
  int h, n, s;
  DescomponeHora(hora, h, n, s);
  return EncodeTime(h, n, s, 0);
}

std::string FechaToStr(int fecha) { return FechaConMes(nullptr, fecha, false); }

std::string FechaToStrT(const TStringList* diccionario, int fecha) {
  return FechaConMes(diccionario, fecha, true);
}

std::string FechaToDDMMM(int fecha) {
  int dia, mes, anio;
  DescomponeFecha(fecha, dia, mes, anio);
  if (mes == 0 || dia == 0) return {};
  return Format("%.2d/%s", dia, kMeses[mes - 1]);
}

std::string FechaToDDMMAAAA(int fecha) {
  int dia, mes, anio;
  DescomponeFecha(fecha, dia, mes, anio);
  if (anio == 0) return {};
  std::string r = IntToStr(anio);
  if (mes != 0) {
    r = Format("%.2d", mes) + Separador() + r;
    if (dia != 0) r = Format("%.2d", dia) + Separador() + r;
  }
  return r;
}

std::string HoraToStr(int hora) {
  int h, n, s;
  DescomponeHora(hora, h, n, s);
  return Format("%.2d:%.2d:%.2d", h, n, s);
}

int StrToFecha(std::string_view texto) {
  // Fields split at "-", "." and "/", all taken as the same separator.
  std::string campos[3];
  int separadores = 0;
  for (char c : texto) {
    if (c == '-' || c == '.' || c == '/') {
      // Refusing the third separator also keeps the index within the three fields.
      if (++separadores > 2) return 0;
    } else {
      campos[separadores] += c;
    }
  }
  int dia = 0, anio = 0;
  std::string textoMes;
  // The number of separators tells which parts were typed, the year coming last: "2024", "3/2024"
  // or "5/3/2024".
  switch (separadores) {
    case 0:
      anio = StrToIntDef(Trim(campos[0]), 0);
      break;
    case 1:
      textoMes = campos[0];
      anio = StrToIntDef(Trim(campos[1]), 0);
      break;
    default:
      dia = StrToIntDef(Trim(campos[0]), 0);
      textoMes = Trim(campos[1]);
      anio = StrToIntDef(Trim(campos[2]), 0);
      break;
  }
  int mes = StrToIntDef(textoMes, 0);
  // Names are tried when the month does not read as a number, in either case of letters:
  // "5-mar-2024" gives 20240305.
  if (mes == 0 && textoMes.size() == 3) {
    for (int i = 0; i < 12; ++i) {
      if (SameText(textoMes, kMeses[i])) {
        mes = i + 1;
        break;
      }
    }
  }
  // A part cannot stand without the larger one. With an unreadable month, "5/xyz/2024" keeps the
  // year alone and gives 20240000.
  if (anio == 0) mes = 0;
  if (mes == 0) dia = 0;
  // The parts wrap to 16 bits as they are handed on.
  return ComponeFecha(static_cast<std::uint16_t>(dia), static_cast<std::uint16_t>(mes),
                      static_cast<std::uint16_t>(anio));
}

// Subtracting yyyymmdd values counts birthdays without a calendar: 20240305 minus 19890306 is
// 349999, so 34 years; one day later it is 350000, so 35. Below one year the day count picks the
// unit.
std::string Edad(int referencia, int nacimiento) {
  // Whole years straight from the integers: the birthday itself counts.
  const std::int64_t anios = (static_cast<std::int64_t>(referencia) - nacimiento) / 10000;
  if (anios > 0 && referencia > 0 && nacimiento > 0) return IntToStr(anios) + "a";
  if (referencia <= 0) return {};
  const int dias = DiasEntreFechas(referencia, nacimiento);
  if (dias <= 20) return IntToStr(dias) + "d";
  if (dias < 60) return IntToStr(dias / 7) + "s";
  // The 0.1 lifts 60 / 30.4375 = 1.97 to 2.07, so the first count given in months reads "2m" and
  // not "1m".
  if (dias < 730) return IntToStr(static_cast<int>(dias / 30.4375 + 0.1)) + "m";
  if (dias < 73000) return IntToStr(static_cast<int>(dias / 365.25 + 0.01)) + "a";
  return {};
}

std::string PonEdad(std::string_view referencia, std::string_view nacimiento) {
  std::string r = Edad(StrToIntDef(referencia, 0), StrToIntDef(nacimiento, 0));
  // Years lose their letter, "34a" becoming "34", while "4m" stays as it is; Dias reads a bare
  // number as years.
  const auto a = r.find('a');
  if (a != std::string::npos) r.erase(a, 1);
  return r;
}

std::string EdadToStrT(const TStringList* diccionario, std::string_view edad) {
  if (edad.empty()) return {};
  const char unidad = edad.back();
  // The last character is taken as the unit even when it is a digit, so a bare "35" gives the
  // empty text here, unlike in Dias.
  const int n = StrToIntDef(edad.substr(0, edad.size() - 1), -1);
  if (n < 0 || n > 149) return {};
  const bool uno = n == 1;
  std::string palabra;
  switch (unidad) {
    case 'a': palabra = uno ? "año"_w : "años"_w; break;
    case 'd': palabra = uno ? "dia" : "dias"; break;
    case 'm': palabra = uno ? "mes" : "meses"; break;
    case 's': palabra = uno ? "semana" : "semanas"; break;
    default: return {};
  }
  Tipos::Traduce(diccionario, palabra);
  return IntToStr(n) + " " + palabra;
}

int Dias(std::string_view edad) {
  const std::string error = "Edad errónea"_w;
  if (edad.empty()) throw Exception(error);
  char unidad = 'a';
  if (edad.back() < '0' || edad.back() > '9') {
    unidad = edad.back();
    edad.remove_suffix(1);
  }
  // The default -1 sends unreadable numbers down the same path as negative ones.
  const int n = StrToIntDef(edad, -1);
  if (n < 0) throw Exception(error);
  double factor;
  switch (unidad) {
    case 'a': factor = 365.25; break;
    case 'm': factor = 30.4375; break;
    case 's': factor = 7; break;
    case 'd': factor = 1; break;
    default: throw Exception(error);
  }
  // "4m" is 121.75 and gives 122; "2a" is 730.5 and gives 730, the even neighbour.
  const double dias = Redondea(n * factor);
  // A count of days that no integer holds is as wrong as a bad code.
  if (dias > std::numeric_limits<int>::max()) throw Exception(error);
  return static_cast<int>(dias);
}

// The shift by 5 modulo 7 moves the start of the week: Sunday 1 becomes 7 and Monday 2 becomes 1.
int DiaSemana(int fecha) {
  int dia, mes, anio;
  DescomponeFecha(fecha, dia, mes, anio);
  if (dia == 0) return 0;  // partial or invalid
  // The platform counts 1 Sunday .. 7 Saturday.
  return (DayOfWeek(EncodeDate(anio, mes, dia)) + 5) % 7 + 1;
}

int DiasEntreFechas(int a, int b) {
  int da, ma, ya, db, mb, yb;
  DescomponeFecha(a, da, ma, ya);
  DescomponeFecha(b, db, mb, yb);
  double dias;
  if (da != 0 && db != 0) {
    dias = EncodeDate(ya, ma, da) - EncodeDate(yb, mb, db);
  } else {
    // A partial date: years and months of average length (a day is never
    // set on both sides here, so days do not count).
    dias = 0;
    // The differences keep their signs until the sum is made: 20240300 against 20200500 is 1461 -
    // 60.875, rounded to 1400.
    if (ya != 0 && yb != 0) dias += (ya - yb) * 365.25;
    if (ma != 0 && mb != 0) dias += (ma - mb) * 30.4375;
  }
  return static_cast<int>(Redondea(std::fabs(dias)));
}

// Going through the day count crosses month ends: 20240301 gives 20240229. A partial date counts
// as 0, and the -1 then comes back as 0.
int DiaAnterior(int fecha) { return InstanteToFecha(FechaToInstante(fecha) - 1); }

int DiaSiguiente(int fecha) { return InstanteToFecha(FechaToInstante(fecha) + 1); }
