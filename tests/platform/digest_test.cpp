#include "platform/crypto/Digest.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Digest, KnownDigestsAndDerivedKeys) {
  EXPECT_EQ(MD5Hex("abc"), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(MD5Hex(""), "D41D8CD98F00B204E9800998ECF8427E");
  // PBKDF2-HMAC-SHA-256 test vectors ("password", "salt").
  EXPECT_EQ(ClaveDerivada("password", "salt", 1, 32),
            "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
  EXPECT_EQ(ClaveDerivada("password", "salt", 4096, 20), "c5e478d59288c841aa530db6845c4c8d962893a0");
}

TEST(Digest, RandomHexGivesFreshLowerCaseDigits) {
  EXPECT_EQ(RandomHex(0), "");
  std::set<std::string> vistos;
  for (int n : {1, 3, 16, 300}) {
    const std::string r = RandomHex(n);
    ASSERT_EQ(r.size(), 2u * n);
    EXPECT_EQ(r.find_first_not_of("0123456789abcdef"), std::string::npos) << r;
    if (n >= 16) {
      EXPECT_TRUE(vistos.insert(r).second);
    }
  }
  EXPECT_NE(RandomHex(16), RandomHex(16));
}

}  // namespace
