// Accent folding of Windows-1252 letters, the rule that the name keys and the
// formula language's text comparison share.
#pragma once

namespace acentos {

// a to z upper-cased; the accented letters folded to their base letter in
// upper case: 159 221 253 255 Y; 192-198 224-230 A; 200-203 232-235 E;
// 204-207 236-239 I; 208 240 D; 210-214 242-246 O; 217-220 249-252 U;
// 199 and 231 give Ç, 209 and 241 Ñ. Every other byte is returned as it is
// (215 ×, 216 Ø, 247 ÷, 248 ø and 222 Þ, 223 ß, 254 þ among them).
unsigned char Pliega(unsigned char c);

constexpr unsigned char kCedilla = 199;  // Ç
constexpr unsigned char kEnye = 209;     // Ñ

}  // namespace acentos
