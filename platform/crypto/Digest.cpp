/*
 * Produces hexadecimal text from three sources: an MD5 computed here, random bytes from the
 * kernel, and a PBKDF2 key from libcrypto, the only one of them that loads that library. In Md5,
 * Suma gathers input into 64-byte blocks and passes each full one to Bloque, which mixes it into
 * h_; Fin pads through the same Suma and reads the digest out of h_. An Md5 object serves for one
 * message, since the padding stays in its state. MD5Hex answers in upper case, the other two in
 * lower case.
 */
#include "platform/crypto/Digest.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/crypto/CryptoApi.h"
#include "platform/base/SysUtils.h"

namespace {

// MD5 as RFC 1321 defines it. The program takes it for names and marks (a
// list file's session mark, the login attempt files), on pages that load no
// other digest: computed here, they need not load libcrypto for it.
class Md5 {
 public:
  // Takes input in pieces of any length. Between calls lleno_ stays below 64, because a full block
  // is consumed at once: with 60 bytes held and 10 arriving, 4 complete the block and 6 start the
  // next.
  void Suma(const unsigned char* p, std::size_t n) {
    largo_ += n;
    while (n > 0) {
      const std::size_t toma = std::min(n, sizeof bloque_ - lleno_);
      std::memcpy(bloque_ + lleno_, p, toma);
      lleno_ += toma;
      p += toma;
      n -= toma;
      if (lleno_ == sizeof bloque_) {
        Bloque(bloque_);
        lleno_ = 0;
      }
    }
  }

  std::array<unsigned char, 16> Fin() {
    // Taken before the padding, because Suma counts the padding in largo_ too.
    const std::uint64_t bits = largo_ * 8;
    static const unsigned char kRelleno[64] = {0x80};
    // Fills the block up to byte 56, leaving 8 for the length. With 3 bytes held it adds 53; with
    // 60 held it adds 60 and runs into a further block. The extremes are 1 (55 held) and 64 (56
    // held), so the 0x80 always goes in and kRelleno is long enough.
    Suma(kRelleno, lleno_ < 56 ? 56 - lleno_ : 120 - lleno_);
    unsigned char cola[8];
    for (int i = 0; i < 8; ++i) cola[i] = static_cast<unsigned char>(bits >> (8 * i));
    Suma(cola, 8);
    std::array<unsigned char, 16> out{};
    // Low byte first: a word 0x67452301 comes out as 01 23 45 67.
    for (int i = 0; i < 16; ++i) out[static_cast<std::size_t>(i)] = static_cast<unsigned char>(h_[i / 4] >> (8 * (i % 4)));
    return out;
  }

 private:
  static std::uint32_t Rota(std::uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

  void Bloque(const unsigned char* b) {
    static const std::uint32_t kK[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
        0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
        0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
        0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
        0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
    static const int kGiro[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                  5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                  4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                  6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
    std::uint32_t m[16];
    for (int i = 0; i < 16; ++i)
      m[i] = static_cast<std::uint32_t>(b[4 * i]) | static_cast<std::uint32_t>(b[4 * i + 1]) << 8 |
             static_cast<std::uint32_t>(b[4 * i + 2]) << 16 | static_cast<std::uint32_t>(b[4 * i + 3]) << 24;
    std::uint32_t a = h_[0], bb = h_[1], c = h_[2], d = h_[3];
    for (int i = 0; i < 64; ++i) {
      std::uint32_t f;
      int g;
      if (i < 16) {
        f = (bb & c) | (~bb & d);
        g = i;
      } else if (i < 32) {
        f = (d & bb) | (~d & c);
        // Each round of 16 steps reads the 16 words in another order: here steps 16, 17 and 18
        // take words 1, 6 and 11.
        g = (5 * i + 1) % 16;
      } else if (i < 48) {
        f = bb ^ c ^ d;
        g = (3 * i + 5) % 16;
      } else {
        f = c ^ (bb | ~d);
        g = (7 * i) % 16;
      }
      // The four words move one place; the sum needs the old a and bb, so a is overwritten last.
      const std::uint32_t t = d;
      d = c;
      c = bb;
      bb = bb + Rota(a + f + kK[i] + m[g], kGiro[i]);
      a = t;
    }
    h_[0] += a;
    h_[1] += bb;
    h_[2] += c;
    h_[3] += d;
  }

  std::uint32_t h_[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  unsigned char bloque_[64] = {};
  std::size_t lleno_ = 0;
  std::uint64_t largo_ = 0;
};

}  // namespace

std::string MD5Hex(std::string_view bytes) {
  Md5 md5;
  md5.Suma(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  static const char kHex[] = "0123456789ABCDEF";
  std::string r;
  for (unsigned char b : md5.Fin()) {
    r += kHex[b >> 4];
    r += kHex[b & 15];
  }
  return r;
}

std::string RandomHex(int bytes) {
  std::vector<unsigned char> buf(static_cast<std::size_t>(bytes > 0 ? bytes : 0));
  // The kernel's random source, read until the buffer is full (a signal may
  // cut a read short).
  for (std::size_t hecho = 0; hecho < buf.size();) {
    const ssize_t n = getrandom(buf.data() + hecho, buf.size() - hecho, 0);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as a failure as well, since a loop that gains nothing would not end.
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
  // Two digits even for a small byte (10 gives 0A), so the text is twice as long as the key.
  for (unsigned char b : out) r += IntToHex(b, 2);
  return LowerCase(r);
}
