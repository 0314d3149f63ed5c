#include "foundation/codes/Tokens.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "foundation/codes/Base64.h"
#include "foundation/codes/Cifra.h"
#include "foundation/codes/Claves.h"

namespace {

TEST(PasaHexadecimal, TwoUpperCaseDigitsPerByte) {
  EXPECT_EQ(PasaHexadecimal(""), "");
  EXPECT_EQ(PasaHexadecimal(std::string("\x00\x0f\xa5\xff", 4)), "000FA5FF");
}

TEST(Kode, RoundTrips) {
  struct Case { std::int64_t sid, fecha; std::string digits; };
  const Case cases[] = {
      {1234, 20240305, "123420240305"},
      {12345, 20240305, "01234520240305"},  // odd count: a "0" in front
      {0, 20231231, "020231231"},
      {987654321, 19991231, "98765432119991231"},
      {7, 0, "70"},
  };
  for (const char* key : {"YRKD", "ABCD", "Z"}) {
    for (const auto& c : cases) {
      const std::string token = esconde::Cifra(key, c.sid, c.fecha);
      const std::string padded = c.digits.size() % 2 ? "0" + c.digits : c.digits;
      EXPECT_EQ(token.size(), padded.size());
      EXPECT_EQ(token.find_first_not_of("0123456789ABCDEF"), std::string::npos) << token;
      EXPECT_EQ(esconde::DesCifra(key, token), padded) << key << " " << c.sid;
    }
  }
}

TEST(Kode, TokenIsThePackedDigitsEnciphered) {
  std::string packed("\x12\x34\x20\x24\x03\x05", 6);
  Cifra("YRKD", packed);
  EXPECT_EQ(esconde::Cifra("YRKD", 1234, 20240305), PasaHexadecimal(packed));
}

TEST(Kode, LowerCaseHexIsRead) {
  std::string token = esconde::Cifra("YRKD", 1234, 20240305);
  for (char& c : token) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(esconde::DesCifra("YRKD", token), "123420240305");
}

TEST(Kode, MalformedTokensGiveTheEmptyText) {
  const std::string good = esconde::Cifra("YRKD", 1234, 20240305);
  // A token whose bytes decipher to nibbles above 9 is no KODE token.
  std::string notDigits("\xAB\x12\x34", 3);
  Cifra("YRKD", notDigits);
  const std::string cases[] = {
      good.substr(1),             // odd length
      "G1" + good.substr(2),      // a pair that is not hexadecimal
      good.substr(0, 4) + " 1" + good.substr(6),
      good.substr(0, 10) + "-1",
      PasaHexadecimal(notDigits),
  };
  for (const auto& token : cases) EXPECT_EQ(esconde::DesCifra("YRKD", token), "") << token;
  EXPECT_EQ(esconde::DesCifra("YRKD", ""), "");
  EXPECT_EQ(esconde::DesCifra("", good), "");  // empty key: no token, no exception
}

TEST(Kode, NegativeNumbersHaveNoToken) {
  EXPECT_EQ(esconde::Cifra("YRKD", -5, 20240305), "");
  EXPECT_EQ(esconde::Cifra("YRKD", 5, -1), "");
}

TEST(CheckToken, IsDateSidAndByteSumEncipheredInBase64) {
  const std::string token = SIDFECHACHECK(1234, 20240305);
  std::string t = rebase64c(token);
  DesCifra(Claves().check, t);
  // 8 date digits (8*48 + 16) + 4 SID digits (4*48 + 10) + two "-" (2*45) = 692
  EXPECT_EQ(t, "20240305-1234-692");
  EXPECT_EQ(token, Base64([] {
              std::string s = "20240305-1234-692";
              Cifra(Claves().check, s);
              return s;
            }()));
  EXPECT_EQ(RETORNASIDFECHACHECK(token), "20240305-1234-692");
}

TEST(CheckToken, RoundTrips) {
  const std::pair<std::int64_t, std::int64_t> cases[] = {
      {1, 20240101}, {0, 0}, {987654321, 19991231}, {-3, 20240305}, {2147483647, 30000101}};
  for (const auto& [sid, fecha] : cases) {
    const std::string s = std::to_string(fecha) + "-" + std::to_string(sid) + "-";
    const std::string r = RETORNASIDFECHACHECK(SIDFECHACHECK(sid, fecha));
    EXPECT_EQ(r.substr(0, s.size()), s);
    EXPECT_GT(r.size(), s.size());
  }
}

std::string Token(std::string text, const std::string& key) {
  Cifra(key, text);
  return Base64(text);
}

TEST(CheckToken, TamperedTokensAreRefused) {
  const std::string key = Claves().check;
  const std::string good = SIDFECHACHECK(1234, 20240305);
  std::string flipped = good;
  flipped[0] = flipped[0] == 'A' ? 'B' : 'A';
  const std::string cases[] = {
      Token("20240305-1234-693", key),  // sum changed
      Token("20240305-1235-692", key),  // SID changed, old sum
      Token("20240306-1234-692", key),  // date changed, old sum
      Token("20240305-1234-", key),     // no sum
      Token("20240305-1234-692", "OTRACLAVE1"),
      flipped,
      good.substr(0, good.size() - 4),  // truncated
      good + "QUJD",                    // bytes appended
      "", "====", "no es base64", "\"" + good + "\"",
  };
  for (const auto& token : cases) EXPECT_EQ(RETORNASIDFECHACHECK(token), "") << token;
}

TEST(CheckToken, FollowsTheInstallationKey) {
  const std::string old = Claves().check;
  const std::string made = SIDFECHACHECK(1234, 20240305);
  Claves().check = "OTRACLAVEX";
  const std::string other = SIDFECHACHECK(1234, 20240305);
  EXPECT_NE(other, made);
  EXPECT_EQ(RETORNASIDFECHACHECK(other), "20240305-1234-692");
  EXPECT_EQ(RETORNASIDFECHACHECK(made), "");
  Claves().check = old;
}

// The token travels in a query string, where URL decoding would turn a "+"
// into a blank. Its text is digits and "-" only, and the cipher only moves
// bit pairs, nibbles and bytes around, so no 6-bit group of its Base64 can be
// 62 or 63: "+" and "/" never occur, whatever the key.
TEST(CheckToken, NeverHoldsPlusOrSlash) {
  const std::string old = Claves().check;
  for (const char* key : {"YRCHECKKEY", "ABCDEFGHIJ", "zzzzzzzzzz", "\xFF\xFF\xFF\xFF"}) {
    Claves().check = key;
    for (std::int64_t sid = -50; sid < 3000; sid += 7)
      for (std::int64_t fecha : {0, 19991231, 20240305, 30000101}) {
        const std::string token = SIDFECHACHECK(sid, fecha);
        ASSERT_EQ(token.find_first_of("+/ "), std::string::npos) << token;
      }
  }
  Claves().check = old;
}

}  // namespace
