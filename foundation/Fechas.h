// Integer dates (yyyymmdd; month 00 and day 00 mark a partial date, 0 no
// date), integer times (hhmmss) and the platform's floating day counts:
// conversions, Spanish date texts, dates typed by users, and patients' ages
// as age codes ("35a", "4m", "2s", "9d") and age codes as days.
//
// None of these functions raises except Dias; invalid input gives 0 or the
// empty text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/DateTime.h"
#include "platform/text/StringList.h"

// Parts are 16-bit, as the tables' callers pass them (larger values wrap).
int ComponeFecha(std::uint16_t dia, std::uint16_t mes, std::uint16_t anio);
void DescomponeFecha(int fecha, int& dia, int& mes, int& anio);
void DescomponeHora(int hora, int& horas, int& minutos, int& segundos);

int InstanteToFecha(TDateTime instante);
int InstanteToHora(TDateTime instante);
std::string InstanteToSTRFH(TDateTime instante);  // "5/Mar/2024 09:30"
TDateTime FechaToInstante(int fecha);
TDateTime HoraToInstante(int hora);

std::string FechaToStr(int fecha);  // 5/Mar/2024, Mar/2024, 2024
std::string FechaToStrT(const TStringList* diccionario, int fecha);
std::string FechaToDDMMM(int fecha);     // 05/Mar
std::string FechaToDDMMAAAA(int fecha);  // 05/03/2024, 03/2024, 2024
std::string HoraToStr(int hora);         // 09:30:05
int StrToFecha(std::string_view texto);

std::string Edad(int referencia, int nacimiento);
std::string PonEdad(std::string_view referencia, std::string_view nacimiento);
std::string EdadToStrT(const TStringList* diccionario, std::string_view edad);
int Dias(std::string_view edad);  // raises Exception "Edad errónea"

int DiaSemana(int fecha);  // 1 Monday .. 7 Sunday, 0 for a partial or invalid date
int DiasEntreFechas(int a, int b);
int DiaAnterior(int fecha);
int DiaSiguiente(int fecha);
