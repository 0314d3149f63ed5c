// The status letters of results as report production reads them: which
// give a value, which are reported, validated, pending, provisional and
// covered by the accreditation.
#pragma once

// Status letter sets of report production.
namespace estados {
bool Valor(char s, bool sinProvisional);
bool Informado(char s);
bool Validado(char s);
bool Pendiente(char s);
bool Provisional(char s);
bool Acreditable(char s);
}  // namespace estados
