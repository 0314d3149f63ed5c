/*
 * Reads a signed decimal text by checking its form first, then accumulating digits up to the
 * limit.
 */
#include "foundation/Enteros.h"

#include <string>

#include "platform/base/SysUtils.h"

namespace enteros {

long long LeeAcotado(std::string_view text, long long limite, bool* valido) {
  const std::string t = Trim(text);
  const bool signo = !t.empty() && (t[0] == '+' || t[0] == '-');
  std::size_t i = signo ? 1 : 0;
  const bool ok = i < t.size() && t.find_first_not_of("0123456789", i) == std::string::npos;
  if (valido) *valido = ok;
  if (!ok) return 0;
  long long v = 0;
  // Stopping past the limit keeps v within 10*limite+9: with limit 1000, "98765" stops at 9876 and
  // gives 1000.
  for (; i < t.size() && v <= limite; ++i) v = v * 10 + (t[i] - '0');
  if (v > limite) v = limite;
  return t[0] == '-' ? -v : v;
}

}  // namespace enteros
