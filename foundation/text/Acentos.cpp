/*
 * Folds one Windows-1252 byte to an upper-case base letter through range tests on its code.
 */
#include "foundation/text/Acentos.h"

namespace acentos {

// Results fold to themselves, so folding twice changes nothing. The O and U ranges leave out 215,
// 216, 247 and 248, which must pass through unchanged.
unsigned char Pliega(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if (c == 159 || c == 221 || c == 253 || c == 255) return 'Y';
  if ((c >= 192 && c <= 198) || (c >= 224 && c <= 230)) return 'A';
  if (c == 199 || c == 231) return kCedilla;
  if ((c >= 200 && c <= 203) || (c >= 232 && c <= 235)) return 'E';
  if ((c >= 204 && c <= 207) || (c >= 236 && c <= 239)) return 'I';
  if (c == 208 || c == 240) return 'D';
  if (c == 209 || c == 241) return kEnye;
  if ((c >= 210 && c <= 214) || (c >= 242 && c <= 246)) return 'O';
  if ((c >= 217 && c <= 220) || (c >= 249 && c <= 252)) return 'U';
  return c;
}

}  // namespace acentos
