// The attempts of the patient-facing logins: a patient key locks after 15
// failures, a client address after FALLOSIP failures (an IPv6 client by its
// /64), a right attempt takes its own count back, and an attempt that cannot
// be recorded is refused unseen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "web/Ajustes.h"
#include "web/portal/IntentosPaciente.h"

namespace {

using Intento = TIntentosPaciente::Intento;

// A sessions folder of its own for each test, removed after it.
struct Carpeta {
  Carpeta() {
    char plantilla[] = "/tmp/yrintentosXXXXXX";
    if (const char* d = mkdtemp(plantilla)) dir = std::string(d) + "/";
  }
  ~Carpeta() {
    std::error_code e;
    if (!dir.empty()) std::filesystem::remove_all(dir, e);
  }
  Carpeta(const Carpeta&) = delete;
  Carpeta& operator=(const Carpeta&) = delete;
  std::string dir;
};

TAjustes Ajustes(const std::string& dir, int fallosPorDireccion) {
  TAjustes a;
  a.DirSesiones = dir;
  a.FallosPorDireccion = fallosPorDireccion;
  a.MinutosPorDireccion = 30;
  return a;
}

}  // namespace

TEST(IntentosPaciente, AKeyLocksAfterFifteenFailuresAndARightAttemptTakesItsCountBack) {
  Carpeta c;
  ASSERT_FALSE(c.dir.empty());
  const TAjustes a = Ajustes(c.dir, 0);  // no limit of the address
  TIntentosPaciente intentos(a, "10.0.0.1");
  for (int i = 0; i < 15; ++i) ASSERT_EQ(intentos.Cuenta("ACCESOWEB:111"), Intento::Contado) << i;
  EXPECT_EQ(intentos.Cuenta("ACCESOWEB:111"), Intento::Bloqueado);
  // A lock refuses the right credential too: there is no count to take back.
  intentos.Acierto("ACCESOWEB:111");
  EXPECT_EQ(intentos.Cuenta("ACCESOWEB:111"), Intento::Bloqueado);
  // Another key, and the same DNI under another login's prefix, count apart.
  EXPECT_EQ(intentos.Cuenta("ACCESOWEB:222"), Intento::Contado);
  EXPECT_EQ(intentos.Cuenta("REGISTROWEB:111"), Intento::Contado);

  // Fourteen failures and a right attempt leave nothing: fifteen more fit.
  for (int i = 0; i < 14; ++i) ASSERT_EQ(intentos.Cuenta("ACCESOWEB:333"), Intento::Contado) << i;
  ASSERT_EQ(intentos.Cuenta("ACCESOWEB:333"), Intento::Contado);
  intentos.Acierto("ACCESOWEB:333");
  for (int i = 0; i < 15; ++i) ASSERT_EQ(intentos.Cuenta("ACCESOWEB:333"), Intento::Contado) << i;
  EXPECT_EQ(intentos.Cuenta("ACCESOWEB:333"), Intento::Bloqueado);
}

TEST(IntentosPaciente, AnAddressLocksAfterItsFailuresOverManyKeys) {
  // Which clients share one count: an IPv6 client counts by its /64, an
  // IPv4 one written as ::ffff:a.b.c.d as itself.
  struct Caso {
    const char* primera;
    const char* otra;
    bool comparten;
  };
  const Caso casos[] = {
      {"192.0.2.7", "192.0.2.7", true},
      {"192.0.2.7", "192.0.2.8", false},
      {"192.0.2.7", "::ffff:192.0.2.7", true},
      {"2001:db8:1:2::10", "2001:db8:1:2:aaaa:bbbb:cccc:dddd", true},
      {"2001:db8:1:2::10", "2001:db8:1:3::10", false},
      {"fe80::1%eth0", "fe80::2", true},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(std::string(k.primera) + " / " + k.otra);
    Carpeta c;
    ASSERT_FALSE(c.dir.empty());
    const TAjustes a = Ajustes(c.dir, 3);
    TIntentosPaciente primera(a, k.primera);
    for (int i = 0; i < 3; ++i)
      ASSERT_EQ(primera.Cuenta("ACCESOWEB:" + std::to_string(i)), Intento::Contado) << i;
    EXPECT_EQ(primera.Cuenta("ACCESOWEB:9"), Intento::Bloqueado);
    TIntentosPaciente otra(a, k.otra);
    EXPECT_EQ(otra.Cuenta("ACCESOWEB:8"), k.comparten ? Intento::Bloqueado : Intento::Contado);
  }
}

TEST(IntentosPaciente, ARightAttemptOrALockedKeyLeavesNoFailureOnTheAddress) {
  Carpeta c;
  ASSERT_FALSE(c.dir.empty());
  // The key 555 locked from other addresses.
  for (int i = 0; i < 15; ++i) {
    TIntentosPaciente otra(Ajustes(c.dir, 20), "198.51.100." + std::to_string(i + 1));
    ASSERT_EQ(otra.Cuenta("ACCESOWEB:555"), Intento::Contado) << i;
  }
  const TAjustes a = Ajustes(c.dir, 2);
  TIntentosPaciente intentos(a, "203.0.113.5");
  // Right attempts, and attempts refused on a locked key, are no failures
  // of the address: its two failures are still to come.
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(intentos.Cuenta("ACCESOWEB:444"), Intento::Contado) << i;
    intentos.Acierto("ACCESOWEB:444");
    ASSERT_EQ(intentos.Cuenta("ACCESOWEB:555"), Intento::Bloqueado) << i;
  }
  EXPECT_EQ(intentos.Cuenta("ACCESOWEB:1"), Intento::Contado);
  EXPECT_EQ(intentos.Cuenta("ACCESOWEB:2"), Intento::Contado);
  EXPECT_EQ(intentos.Cuenta("ACCESOWEB:444"), Intento::Bloqueado);
}

TEST(IntentosPaciente, AnAttemptThatCannotBeRecordedIsNotCounted) {
  Carpeta c;
  ASSERT_FALSE(c.dir.empty());
  for (int fallos : {0, 20}) {
    SCOPED_TRACE(fallos);
    TIntentosPaciente intentos(Ajustes(c.dir + "no-existe/", fallos), "192.0.2.1");
    EXPECT_EQ(intentos.Cuenta("ACCESOWEB:111"), Intento::SinContar);
    intentos.Acierto("ACCESOWEB:111");  // nothing to take back, and no error
  }
}
