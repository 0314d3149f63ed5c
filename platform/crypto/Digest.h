// platform/crypto: stands in for the system digest routines: MD5, SHA, key derivation and random bytes (libcrypto).
// Message digests.
#pragma once

#include <string>
#include <string_view>

// The MD5 digest of the bytes as 32 upper-case hexadecimal digits.
std::string MD5Hex(std::string_view bytes);

// `bytes` bytes from the operating system's random source, as lower-case
// hexadecimal digits (for unguessable names and tokens). Raises when the
// source fails.
std::string RandomHex(int bytes);

// PBKDF2 with HMAC-SHA-256 of the password and salt over `vueltas` rounds:
// `bytes` bytes as lower-case hexadecimal digits.
std::string ClaveDerivada(std::string_view clave, std::string_view sal, int vueltas, int bytes);
