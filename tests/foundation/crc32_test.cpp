/*
 * Checks the CRC-32 functions against known checksums, and Scramble, which replaces a password in
 * place with eight characters derived from user, password and Claves().separadorHash. Those
 * characters are hexadecimal digits with G written for 0 and H for 1. Tests that expect a fixed
 * hash must first set the separator through the scoped guard.
 */
#include "foundation/codes/Crc32.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/codes/Claves.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"

namespace {

// Sets the shared separator for one scope. The destructor puts the old one back even when an
// ASSERT leaves the test early.
class SeparadorDePrueba {
 public:
  explicit SeparadorDePrueba(std::string sep) : old_(Claves().separadorHash) {
    Claves().separadorHash = std::move(sep);
  }
  ~SeparadorDePrueba() { Claves().separadorHash = old_; }

 private:
  std::string old_;
};

TEST(Crc32, StandardVectors) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  const std::pair<std::string, std::uint32_t> vectors[] = {
      {"", 0x00000000u},
      {"a", 0xE8B7BE43u},
      {"abc", 0x352441C2u},
      {"123456789", 0xCBF43926u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
      {all, 0x29058C73u},
  };
  for (const auto& [text, crc] : vectors) EXPECT_EQ(crc2(text), crc) << text.substr(0, 20);
}

TEST(Crc32, UpdateStepIsTheRunningValueOfCrc2) {
  // updcrc32 does the bare step, so the caller supplies what crc2 adds: the start value of all
  // ones and the final inversion.
  std::uint32_t v = 0xFFFFFFFFu;
  for (char c : std::string("123456789")) updcrc32(static_cast<unsigned char>(c), v);
  EXPECT_EQ(~v, 0xCBF43926u);
  // From a running value of 0 the step gives the table entry of the byte itself, and entry 0 is 0.
  std::uint32_t zero = 0;
  updcrc32(0, zero);
  EXPECT_EQ(zero, 0u);
  std::uint32_t one = 0;
  updcrc32(1, one);
  EXPECT_EQ(one, 0x77073096u);  // second entry of the table
}

TEST(Scramble, KnownHashes) {
  SeparadorDePrueba sep("*AB*");
  struct Case { std::string user, password, hash; };
  const Case cases[] = {
      {"ADMIN", "secreto", "F6E55CDG"},  // F6E55CD0
      {"ADMIN", "Secreto", "3958654C"},  // no case change
      {"PEPE", " clave ", "5D9E828G"},   // no trimming
      {"", "", "866793EG"},
      {"U", "p434", "GG65FG53"},         // 0065F053: leading zeros kept
      {"NIÑO"_w, "año"_w, "A5HDDCHE"},   // A51DDC1E over the Windows-1252 bytes
  };
  for (const auto& c : cases) {
    std::string pwd = c.password;
    Scramble(c.user, pwd);
    EXPECT_EQ(pwd, c.hash) << c.user << "/" << c.password;
  }
}

TEST(Scramble, FollowsTheInstallationSeparator) {
  std::string a = "secreto", b = "secreto";
  {
    // The inner block ends the guard's life, so the second one starts from the installation's
    // separator.
    SeparadorDePrueba sep("*AB*");
    Scramble("ADMIN", a);
  }
  {
    SeparadorDePrueba sep("*CD*");
    Scramble("ADMIN", b);
  }
  EXPECT_EQ(a, "F6E55CDG");
  EXPECT_NE(a, b);
}

// Needs no guard: the alphabet must hold whatever separator is in force.
TEST(Scramble, NeverYieldsZeroOrOne) {
  for (int i = 0; i < 5000; ++i) {
    std::string pwd = Format("clave%d", i);
    Scramble(Format("USR%d", i % 17), pwd);
    ASSERT_EQ(pwd.size(), 8u);
    ASSERT_EQ(pwd.find_first_of("01"), std::string::npos) << pwd;
    ASSERT_EQ(pwd.find_first_not_of("GH23456789ABCDEF"), std::string::npos) << pwd;
  }
}

}  // namespace
