/*
 * Turns an amount into Spanish words in two layers. monedatostr rounds the amount to whole
 * céntimos, splits it into units and remainder, and has trinidad spell the parts; trinidad calls
 * itself on smaller pieces until the word tables answer. Both return an empty text for input
 * outside their range.
 */
#include "foundation/text/Euro.h"

#include <cmath>
#include <cstdint>

#include "platform/text/Cp1252.h"

namespace euro {

namespace {

const char* const kUnidades[] = {"",       "un",    "dos",    "tres",    "cuatro", "cinco",
                                 "seis",   "siete", "ocho",   "nueve",   "diez",   "once",
                                 "doce",   "trece", "catorce", "quince"};
const char* const kDecenas[] = {"",        "",         "veinte",  "treinta", "cuarenta",
                                "cincuenta", "sesenta", "setenta", "ochenta", "noventa"};

// Nearest integer, halves to the even neighbour.
std::int64_t RedondeoPar(double x) {
  const double base = std::floor(x);
  const double diff = x - base;
  std::int64_t r = static_cast<std::int64_t>(base);
  // 2.5 stays 2 and 3.5 becomes 4; the parity test matters only for an exact half.
  if (diff > 0.5 || (diff == 0.5 && r % 2 != 0)) ++r;
  return r;
}

}  // namespace

std::string trinidad(int n) {
  if (n <= 0 || n > 1999999) return {};
  if (n < 16) return kUnidades[n];
  if (n < 20) return std::string("dieci") + kUnidades[n - 10];
  if (n == 20) return "veinte";
  if (n < 30) return std::string("veinti") + kUnidades[n - 20];
  if (n < 100) {
    std::string r = kDecenas[n / 10];
    if (n % 10) r += std::string(" y ") + kUnidades[n % 10];
    return r;
  }
  if (n == 100) return "cien";
  if (n < 200) return "ciento " + trinidad(n % 100);
  if (n < 1000) {
    const int h = n / 100;
    // 5, 7 and 9 have irregular hundreds; the others are built, so 300 gives "tres" + "cientos".
    std::string r = h == 5 ? "quinientos" : h == 7 ? "setecientos" : h == 9 ? "novecientos"
                                                                            : trinidad(h) + "cientos";
    if (n % 100) r += " " + trinidad(n % 100);
    return r;
  }
  if (n == 1000) return "mil";
  if (n < 2000) return "mil " + trinidad(n % 1000);
  // trinidad(0) is empty, so round thousands end in a blank: 21000 gives "veintiun mil ".
  if (n < 1000000) return trinidad(n / 1000) + " mil " + trinidad(n % 1000);
  return "un millón "_w + trinidad(n % 1000000);
}

std::string monedatostr(std::string_view moneda, double importe) {
  // Written as a negation so that NaN, which fails both comparisons, is refused too.
  if (!(importe >= 0 && importe <= 1999999.99)) return {};
  // Rounding comes before the split so that a carry reaches the units: 0.999 gives 100 céntimos,
  // hence entero 1 and resto 0.
  const std::int64_t centimos = RedondeoPar(importe * 100);
  const int entero = static_cast<int>(centimos / 100);
  const int resto = static_cast<int>(centimos % 100);
  std::string r;
  if (!moneda.empty()) {
    if (entero == 1) r = "un " + std::string(moneda);
    else if (entero > 1) r = trinidad(entero) + " " + std::string(moneda) + "s";
  } else {
    if (entero == 1) r = "un  ";
    else if (entero > 1) r = trinidad(entero);
  }
  if (resto > 0) {
    if (entero > 0) r += "  con  ";
    r += resto == 1 ? "un céntimo"_w : trinidad(resto) + "  céntimos"_w;
  }
  return r;
}

}  // namespace euro
