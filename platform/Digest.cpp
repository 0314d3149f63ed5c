/*
 * Hashes bytes with OpenSSL's MD5 into hexadecimal text, two digits a byte, and throws if the
 * digest fails.
 */
#include "platform/Digest.h"

#include <openssl/evp.h>

#include "platform/SysUtils.h"

std::string MD5Hex(std::string_view bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_md5(), nullptr) != 1)
    throw Exception("MD5 no disponible");
  std::string r;
  for (unsigned int i = 0; i < len; ++i) r += IntToHex(md[i], 2);
  return r;
}
