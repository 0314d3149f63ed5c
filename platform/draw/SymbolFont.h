// The Symbol font's byte code: the report markup writes Greek letters and
// mathematical signs as Latin bytes in the font face "Symbol" ("a" is alpha,
// "m" is mu, 0xB1 is plus-minus). The canvas draws them as the Unicode
// characters they stand for, in a face that has them.
#pragma once

#include <string>
#include <string_view>

namespace symbolfont {

// True for the face name that selects the Symbol byte code (any case).
bool EsSymbol(std::string_view face);

// UTF-8 text of Symbol-coded bytes; bytes with no Symbol meaning are read as
// Windows-1252.
std::string ToUtf8(std::string_view symbol);

}  // namespace symbolfont
