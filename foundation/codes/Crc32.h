// CRC-32 of IEEE 802.3 (as zlib's crc32: reflected polynomial EDB88320,
// initial value all ones, final complement) and the web password hash built
// on it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// CRC-32 of the bytes of `text`; "123456789" gives CBF43926.
std::uint32_t crc2(std::string_view text);
// One table step: value := table[(value xor byte) and 255] xor (value shr 8).
void updcrc32(unsigned char byte, std::uint32_t& value);

// Replaces `password` by the web hash of user + separator + password (the
// separator of ClavesInstalacion, no case change, no trimming): the CRC-32 in
// eight upper-case hexadecimal digits with every "0" written "G" and every
// "1" written "H". The web user, group and portal tables store this text.
void Scramble(std::string_view user, std::string& password);
