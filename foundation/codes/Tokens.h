// The report-link tokens: KODE (an analysis's SID and date as packed digits,
// enciphered and written in hexadecimal) and the check token of verification
// links after "&K=" (date, SID and a byte sum, enciphered and in Base64).
//
// Both are printed on reports and in links that outlive the program, so the
// formats are fixed. The readers never raise: anything that is not a genuine
// token gives the empty text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Every byte as two upper-case hexadecimal digits.
std::string PasaHexadecimal(std::string_view bytes);

namespace esconde {

// The KODE token of (sid, fecha): the digits of sid followed by those of the
// integer date (a "0" in front for an odd count), packed two to a byte,
// enciphered with `key` and written with PasaHexadecimal. Negative numbers
// have no digit form and give the empty text.
std::string Cifra(std::string_view key, std::int64_t sid, std::int64_t fecha);

// The digit string of a KODE token (with the leading "0" of an odd count):
// the caller takes the last eight digits as the date and the rest as the
// SID. An odd length, a pair that is not hexadecimal, or a token that does
// not decipher to decimal digits gives the empty text.
std::string DesCifra(std::string_view key, std::string_view token);

}  // namespace esconde

// The check token of (sid, fecha): "fecha-sid-" followed by the decimal sum
// of the codes of those characters, enciphered with the installation's check
// key and encoded in Base64.
std::string SIDFECHACHECK(std::int64_t sid, std::int64_t fecha);

// "fecha-sid-sum" for a genuine check token, else the empty text. The token
// arrives in a URL-decoded request field; that cannot alter a genuine one,
// since its Base64 never holds "+" or "/" (its text is digits and "-", and
// the cipher only moves bits around inside and between bytes).
std::string RETORNASIDFECHACHECK(std::string_view token);
