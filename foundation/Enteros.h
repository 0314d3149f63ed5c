// Bounded integers read from texts of definitions (report styles, XML page
// blocks, request sheets), so that no arithmetic on them can overflow.
#pragma once

#include <string_view>

namespace enteros {

// The text without surrounding blanks and control bytes must be an optional
// "+" or "-" followed by one or more decimal digits (nothing else: no blank
// after the sign, no hexadecimal, no decimal point); its value is then held
// to -limite..limite (a limit below 10^17), however many digits it has. Anything else gives 0, and
// `valido` (when given) tells which of the two it was.
long long LeeAcotado(std::string_view text, long long limite, bool* valido = nullptr);

}  // namespace enteros
