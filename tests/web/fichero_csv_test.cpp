// The name of a session's CSV list: random for each list, and recognised as
// that session's own only.
#include <gtest/gtest.h>

#include <string>

#include "web/lists/Consulta.h"

namespace {

using listas::EsFicheroDeLaSesion;
using listas::MarcaDeSesion;
using listas::NuevoFicheroCSV;

const std::string kSesion = "20240307100000_MED1.0123456789abcdef0123456789abcdef";
const std::string kOtra = "20240307100000_ANA.fedcba9876543210fedcba9876543210";

TEST(FicheroCSV, ANewNameIsRandomAndCarriesTheSessionsMark) {
  const std::string a = NuevoFicheroCSV(kSesion), b = NuevoFicheroCSV(kSesion);
  EXPECT_NE(a, b);
  for (const std::string& f : {a, b}) {
    ASSERT_EQ(f.size(), 1 + 32 + 1 + 16 + 4) << f;
    EXPECT_EQ(f[0], 'L') << f;
    EXPECT_EQ(f.find(kSesion), std::string::npos) << f;
    EXPECT_EQ(f.substr(33), "-" + MarcaDeSesion(kSesion) + ".csv") << f;
    EXPECT_TRUE(EsFicheroDeLaSesion(f, kSesion)) << f;
    EXPECT_FALSE(EsFicheroDeLaSesion(f, kOtra)) << f;
  }
  // The mark is the session's own: the same for it, another for another.
  EXPECT_EQ(MarcaDeSesion(kSesion), MarcaDeSesion(kSesion));
  EXPECT_NE(MarcaDeSesion(kSesion), MarcaDeSesion(kOtra));
}

TEST(FicheroCSV, OnlyNamesOfTheRightFormAndMarkAreTheSessions) {
  const std::string cola = "-" + MarcaDeSesion(kSesion) + ".csv";
  const std::string azar = "0123456789abcdef0123456789abcdef";
  struct Caso {
    std::string nombre, sesion;
    bool suyo;
  } casos[] = {
      {"L" + azar + cola, kSesion, true},
      {"L" + azar + cola, kOtra, false},
      {"L" + azar + "-" + MarcaDeSesion(kOtra) + ".csv", kSesion, false},
      {"X" + azar + cola, kSesion, false},
      {"L" + azar.substr(1) + cola, kSesion, false},
      {"L" + azar + "0" + cola, kSesion, false},
      {"L" + azar + cola + ".pdf", kSesion, false},
      {"../L" + azar + cola, kSesion, false},
      {"95001-20240301.pdf", kSesion, false},
      // No session, or the shared anonymous one, owns no list file.
      {"L" + azar + "-" + MarcaDeSesion("") + ".csv", "", false},
      {"L" + azar + "-" + MarcaDeSesion("XSID") + ".csv", "XSID", false},
      {"L" + azar + "-" + MarcaDeSesion("xsid") + ".csv", "xsid", false},
  };
  for (const Caso& c : casos) EXPECT_EQ(EsFicheroDeLaSesion(c.nombre, c.sesion), c.suyo) << c.nombre << " " << c.sesion;
}

}  // namespace
