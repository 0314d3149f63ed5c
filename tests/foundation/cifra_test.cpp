#include "foundation/codes/Cifra.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/SysUtils.h"

namespace {

struct Vector {
  const char* key;
  std::string plain;
  std::string cipher;
};

// Worked by hand from the pass definitions. Key "A" = 01000001 draws
// 1,0,0,0,0,0,1, then 0,1,0,0,0,0,0,1, ...; key " " = 00100000 draws
// 0,1,0,0,0,0,0, then 0,0,1,0,0,0,0,0, ...
TEST(Cifra, KnownVectors) {
  const Vector vectors[] = {
      // one byte: only the bit-pair swap (bit 1: groups 7-6 and 5-4 trade places)
      {"A", "\x12", "\x42"},
      // 41 42 43 44 -> pairs 11 48 4C 41 -> nibbles 11 48 4C 14 -> s=1: 48 11 4C 14 -> s=2: 4C 14 48 11
      {"A", "ABCD", "\x4C\x14\x48\x11"},
      // 31..35 -> pairs 34 C2 3C 31 35 -> nibbles 34 2C C3 31 35 -> s=1 (bit 0): bytes 3,4 trade;
      // s=2 and s=4 start past the end
      {" ", "12345", "\x34\x2C\x31\xC3\x35"},
  };
  for (const auto& v : vectors) {
    std::string data = v.plain;
    Cifra(v.key, data);
    EXPECT_EQ(data, v.cipher) << "key '" << v.key << "' data " << v.plain;
    DesCifra(v.key, data);
    EXPECT_EQ(data, v.plain);
  }
}

TEST(Cifra, RoundTripsEveryLengthUpTo70) {
  const std::string keys[] = {"A", "YRWEBCFTKEY", "YRKD", std::string("\x00\xFF\x80", 3),
                              "una clave bastante larga, de mas de cuarenta bytes"};
  for (const auto& key : keys) {
    for (std::size_t n = 0; n <= 70; ++n) {
      std::string plain;
      for (std::size_t i = 0; i < n; ++i) plain += static_cast<char>((i * 37 + n) & 0xFF);
      std::string data = plain;
      Cifra(key, data);
      ASSERT_EQ(data.size(), n);
      DesCifra(key, data);
      EXPECT_EQ(data, plain) << "length " << n << " key size " << key.size();
    }
  }
}

TEST(Cifra, OneByteChangesOnlyByTheBitPairSwap) {
  // Key "A" draws 1 first (high groups swap), key " " draws 0 (low groups swap).
  struct Case { const char* key; unsigned char in, out; };
  const Case cases[] = {{"A", 0xC0, 0x30}, {"A", 0x0F, 0x0F}, {" ", 0x03, 0x0C}, {" ", 0xF0, 0xF0}};
  for (const auto& c : cases) {
    std::string data(1, static_cast<char>(c.in));
    Cifra(c.key, data);
    EXPECT_EQ(static_cast<unsigned char>(data[0]), c.out) << c.key << " " << int(c.in);
  }
}

TEST(Cifra, EmptyTextIsLeftAndEmptyKeyIsRefused) {
  std::string empty;
  Cifra("A", empty);
  DesCifra("", empty);
  EXPECT_EQ(empty, "");
  std::string data = "abc";
  EXPECT_THROW(Cifra("", data), Exception);
  EXPECT_THROW(DesCifra("", data), Exception);
  EXPECT_EQ(data, "abc");
}

// Each pass draws one key bit per byte (or per pair or group), starting again
// at bit 6 of the first key byte: a short text depends only on the first key
// bytes. A 17-byte text draws at most 17 bits, which reach into the third byte.
TEST(Cifra, ShortTextsDependOnTheFirstKeyBitsOnly) {
  const std::string plain = "20240305-1234-692";
  auto enciphered = [&](const char* key) {
    std::string s = plain;
    Cifra(key, s);
    return s;
  };
  EXPECT_NE(enciphered("YRCHECKKEY"), enciphered("ZRCHECKKEY"));
  EXPECT_NE(enciphered("YRCHECKKEY"), enciphered("YSCHECKKEY"));
  EXPECT_EQ(enciphered("YRCHECKKEY"), enciphered("YRCHECKKEZ"));
  std::string back = enciphered("YRCHECKKEY");
  DesCifra("ZRCHECKKEY", back);
  EXPECT_NE(back, plain);
}

}  // namespace
