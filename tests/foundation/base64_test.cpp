#include "foundation/codes/Base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Base64, Rfc4648Vectors) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
      {std::string("\xFB\xFF\xBF", 3), "+/+/"}, {std::string("\0", 1), "AA=="}};
  for (const auto& [plain, coded] : vectors) {
    EXPECT_EQ(Base64(plain), coded);
    EXPECT_EQ(rebase64c(coded), plain) << coded;
  }
}

TEST(Base64, RoundTripsEveryByteAndLength) {
  for (std::size_t n = 0; n <= 70; ++n) {
    std::string plain;
    for (std::size_t i = 0; i < n; ++i) plain += static_cast<char>((i * 101 + 7 * n) & 0xFF);
    const std::string coded = Base64(plain);
    EXPECT_EQ(coded.size(), (n + 2) / 3 * 4);
    EXPECT_EQ(coded.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(rebase64c(coded), plain) << n;
  }
}

TEST(Base64, TolerantDecoder) {
  const std::pair<std::string, std::string> cases[] = {
      {"QQ==", "A"},
      {"QUI=", "AB"},
      {"Zm9v\r\nYmFy", "foobar"},        // line break between groups
      {"Zm\r9v\nYm\r\nFy\n", "foobar"},  // and inside groups
      {"Zm9vYg", "foo"},                 // a rest shorter than four is ignored
      {"Zm9vY", "foo"},
      {"Zm9", ""},
      {" m9vZm9v", "foo"},               // a group starting with a blank adds nothing
      {"\tm9vZm9v", "foo"},              // so does one starting with a control character
      {"Q=Q=", "@"},                     // "=" anywhere after the first place is padding
      {"Q===", "@"},                     // two or more drop two bytes
      {"Q*==", "@"},                     // other characters count as 0
      {"=QQQ", std::string("\x01\x04\x10", 3)},  // "=" first is no padding
      {"", ""},
  };
  for (const auto& [coded, plain] : cases) EXPECT_EQ(rebase64c(coded), plain) << coded;
}

TEST(Base64, HighBytesAreNotSkippedAsControlCharacters) {
  // Only codes 32 and below mark a group to skip; 0x80 and above are decoded (as 0).
  EXPECT_EQ(rebase64c("\x80QQQ"), std::string("\x01\x04\x10", 3));
}

}  // namespace
