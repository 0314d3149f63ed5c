// Amounts in Spanish words, as cheques and invoices write them.
#pragma once

#include <string>
#include <string_view>

namespace euro {

// 1..1,999,999 in words ("veintiun mil ", "ciento un"); empty for 0 and outside.
std::string trinidad(int n);
// An amount of 0..1,999,999.99 with its currency name in words:
// 25.20 euro gives "veinticinco euros  con  veinte  céntimos"; empty outside.
std::string monedatostr(std::string_view moneda, double importe);

}  // namespace euro
