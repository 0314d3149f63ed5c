// Base64 of RFC 4648 (standard alphabet, "=" padding, no line breaks) and the
// system's tolerant decoder of it, which reads the envelopes of the remote
// query channel, the check tokens and stored documents.
#pragma once

#include <string>
#include <string_view>

// 4 * ceil(n / 3) characters.
std::string Base64(std::string_view bytes);

// Decoding: CR and LF are dropped anywhere; the text is then read in groups
// of four (a shorter rest is ignored); a group whose first character is a
// blank or a control character adds nothing; "=" in the second to fourth
// place is padding (one "=" in a group drops one byte, two or more drop two).
// Any other character outside the alphabet counts as the value 0.
std::string rebase64c(std::string_view text);

// The units that carried copies of the routines.
namespace Rutinas {
using ::Base64;
using ::rebase64c;
}  // namespace Rutinas
namespace RutinasBase {
using ::Base64;
}  // namespace RutinasBase
namespace WEBCode {
using ::Base64;
using ::rebase64c;
}  // namespace WEBCode
