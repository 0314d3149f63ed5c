// The system's own symmetric cipher. It keeps the length of the data and
// works on its bytes; each of its passes (bit-pair swap, nibble swap and block
// exchanges of 1, 2, 4, ... bytes) is steered by a bit stream drawn from the
// key and is its own inverse, so DesCifra runs them in the reverse order.
//
// It protects the ".cft" settings files, the envelope of the remote query
// channel and the KODE and check tokens: the byte layout must not change.
#pragma once

#include <string>
#include <string_view>

// Enciphers / deciphers `data` in place. The empty text is left as it is; a
// non-empty text with an empty key raises Exception (a caller error).
void Cifra(std::string_view key, std::string& data);
void DesCifra(std::string_view key, std::string& data);
// The common body of both.
void HtodoCifra(std::string_view key, std::string& data, bool descifra);

// The units that carried copies of the routines.
namespace Rutinas {
using ::Cifra;
using ::DesCifra;
}  // namespace Rutinas
namespace RutinasBase {
using ::DesCifra;
}  // namespace RutinasBase
namespace WEBCode {
using ::Cifra;
using ::DesCifra;
}  // namespace WEBCode
