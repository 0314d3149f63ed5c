/*
 * Checks MD5 and PBKDF2 results against fixed values and random hex text by its form, since its
 * content cannot be foretold. Letter case is part of the contract: MD5Hex writes upper-case
 * digits, the other two lower-case ones.
 */
#include "platform/crypto/Digest.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace {

TEST(Digest, KnownDigestsAndDerivedKeys) {
  // RFC 1321's test suite.
  const std::pair<std::string, std::string> rfc[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"}};
  for (const auto& [texto, md5] : rfc) EXPECT_EQ(MD5Hex(texto), md5) << texto;
  // Lengths about the 56- and 64-byte block edges, and bytes above 127.
  const std::pair<int, std::string> largos[] = {{55, "52C0E574E1198DE5FE3F8F11440DCB1B"},
                                                {56, "46C9907FC908EE68B1E7B8E71286A518"},
                                                {63, "A62F6D59E837867693F042F5B8F5A236"},
                                                {64, "7160B8FB5E9E4023D549C3971FBAEEAD"},
                                                {65, "70BD662E7AEFBDA85A0F7244167B7897"},
                                                {1000, "10046F077F2082AC19676B8079F1CB1A"}};
  for (const auto& [n, md5] : largos) {
    std::string bytes;
    // Gives 3, 10, 17 and so on, first passing 127 at i = 18 (129), so even the shortest text has
    // high bytes. MD5 padding needs at least 9 bytes: 55 + 9 fills one 64-byte block, 56 already
    // needs a second.
    for (int i = 0; i < n; ++i) bytes += static_cast<char>((i * 7 + 3) % 256);
    EXPECT_EQ(MD5Hex(bytes), md5) << n;
  }
  // PBKDF2-HMAC-SHA-256 test vectors ("password", "salt").
  EXPECT_EQ(ClaveDerivada("password", "salt", 1, 32),
            "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
  // The last argument counts bytes, not digits: 20 gives 40 hex digits, fewer than the 32 bytes
  // one SHA-256 block yields.
  EXPECT_EQ(ClaveDerivada("password", "salt", 4096, 20), "c5a8d7bd23421ca27bade96b69dc26b246219fed");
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
  // Two draws of 16 bytes are 128 bits each, so a chance match is no concern; single bytes would
  // match once in 256.
  EXPECT_NE(RandomHex(16), RandomHex(16));
}

}  // namespace
