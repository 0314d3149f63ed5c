// The stored forms of passwords: 128 random bits of salt, the derived key in
// the 40 characters of the account columns, values of the earlier form (32
// bits of salt) still read, and the derived form of an old hash checked only
// against an old hash.
#include <gtest/gtest.h>

#include <set>

#include "foundation/codes/Base64.h"
#include "platform/crypto/Digest.h"
#include "web/portal/Portal.h"

TEST(Claves, NewValuesHave128BitsOfSaltAndFitTheColumn) {
  std::set<std::string> sales;
  for (int i = 0; i < 50; ++i) {
    const std::string g = portal::GuardaClave("Secreta7");
    ASSERT_EQ(g.size(), 40u) << g;
    EXPECT_EQ(g[0], '&');
    EXPECT_EQ(g[23], '&');
    const std::string sal = g.substr(1, 22);
    EXPECT_EQ(rebase64c(sal + "==").size(), 16u) << sal;
    sales.insert(sal);
    EXPECT_TRUE(portal::EsClaveDerivada(g));
    EXPECT_FALSE(portal::EsHashAntiguoDerivado(g));
  }
  EXPECT_EQ(sales.size(), 50u);
  const std::string g = portal::GuardaClave("Secreta7");
  EXPECT_TRUE(portal::ClaveCorrecta("secreta7", g));
  EXPECT_TRUE(portal::ClaveCorrecta("SECRETA7", g));
  EXPECT_FALSE(portal::ClaveCorrecta("secreta8", g));
  EXPECT_FALSE(portal::ClaveCorrecta("", g));
  // The salt is part of the check: another value's salt with this key fails.
  std::string otra = portal::GuardaClave("Secreta7");
  otra.replace(24, 16, g.substr(24));
  EXPECT_FALSE(portal::ClaveCorrecta("secreta7", otra));
}

TEST(Claves, ValuesOfTheEarlierFormStillVerify) {
  // "$", 8 hexadecimal digits of salt, "$", 30 of the key of the password in
  // lower case: what sites already store.
  const std::string sal = "5eed0001";
  const std::string g = "$" + sal + "$" + ClaveDerivada("portal77", sal, 20000, 15);
  ASSERT_EQ(g.size(), 40u);
  EXPECT_TRUE(portal::EsClaveDerivada(g));
  EXPECT_TRUE(portal::ClaveCorrecta("PORTAL77", g));
  EXPECT_FALSE(portal::ClaveCorrecta("portal78", g));
}

TEST(Claves, TheDerivedFormOfAnOldHashTakesOnlyThatHash) {
  const std::string g = portal::GuardaHashAntiguo("A2B3C4DG");
  ASSERT_EQ(g.size(), 40u);
  EXPECT_EQ(g[0], '%');
  EXPECT_TRUE(portal::EsClaveDerivada(g));
  EXPECT_TRUE(portal::EsHashAntiguoDerivado(g));
  EXPECT_TRUE(portal::HashAntiguoCorrecto("A2B3C4DG", g));
  EXPECT_FALSE(portal::HashAntiguoCorrecto("A2B3C4DH", g));
  // Typed as a password it is nothing.
  EXPECT_FALSE(portal::ClaveCorrecta("A2B3C4DG", g));
  EXPECT_FALSE(portal::HashAntiguoCorrecto("A2B3C4DG", portal::GuardaClave("A2B3C4DG")));
  EXPECT_TRUE(portal::EsHashAntiguo("A2B3C4DG"));
  for (const char* no : {"A2B3C4D", "A2B3C4D0", "a2b3c4dg", "A2B3C4DG9"}) EXPECT_FALSE(portal::EsHashAntiguo(no)) << no;
}
