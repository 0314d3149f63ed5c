#include "platform/crypto/Digest.h"

#include <sys/random.h>

#include <cerrno>
#include <vector>

#include "platform/crypto/CryptoApi.h"
#include "platform/base/SysUtils.h"

std::string MD5Hex(std::string_view bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  const cryptoapi::Funciones& c = cryptoapi::Crypto();
  if (c.Digest(bytes.data(), bytes.size(), md, &len, c.md5(), nullptr) != 1)
    throw Exception("MD5 no disponible");
  std::string r;
  for (unsigned int i = 0; i < len; ++i) r += IntToHex(md[i], 2);
  return r;
}

std::string RandomHex(int bytes) {
  std::vector<unsigned char> buf(static_cast<std::size_t>(bytes > 0 ? bytes : 0));
  // The kernel's random source, read until the buffer is full (a signal may
  // cut a read short).
  for (std::size_t hecho = 0; hecho < buf.size();) {
    const ssize_t n = getrandom(buf.data() + hecho, buf.size() - hecho, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw Exception("No hay fuente de azar");
    hecho += static_cast<std::size_t>(n);
  }
  static const char kHex[] = "0123456789abcdef";
  std::string r;
  for (unsigned char b : buf) {
    r += kHex[b >> 4];
    r += kHex[b & 15];
  }
  return r;
}

std::string ClaveDerivada(std::string_view clave, std::string_view sal, int vueltas, int bytes) {
  std::vector<unsigned char> out(static_cast<std::size_t>(bytes > 0 ? bytes : 0));
  const cryptoapi::Funciones& c = cryptoapi::Crypto();
  if (c.PBKDF2_HMAC(clave.data(), static_cast<int>(clave.size()),
                        reinterpret_cast<const unsigned char*>(sal.data()), static_cast<int>(sal.size()),
                        vueltas, c.sha256(), static_cast<int>(out.size()), out.data()) != 1)
    throw Exception("PBKDF2 no disponible");
  std::string r;
  for (unsigned char b : out) r += IntToHex(b, 2);
  return LowerCase(r);
}
