// Web user and group passwords at rest: new and changed passwords are stored
// salted and stretched; every value of the old eight-character hash becomes
// the derived form of itself at the first request, once; a login never
// replaces a stored value with the typed password, so a password forged for
// the old hash does not take the account; CLAVEANTIGUA=S keeps the old form.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <thread>
#include <vector>

#include "tests/cgi/CgiHarness.h"
#include "web/portal/Portal.h"

using cgi::Answer;
using cgi::Base;
using cgi::SesionDe;
using cgi::Site;

namespace {

const std::map<std::string, std::string> kAhora = {{"YRWEB_NOW", "2024-03-07 10:15:02"}};
const char kAzar[] = ".0123456789abcdef0123456789abcdef";

// CRC-32 (reflected, polynomial EDB88320) steps forward and backward.
struct Crc {
  std::array<std::uint32_t, 256> t{};
  std::array<unsigned char, 256> alto{};  // the entry whose top byte is i
  Crc() {
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
      alto[c >> 24] = static_cast<unsigned char>(i);
    }
  }
  std::uint32_t Adelante(std::uint32_t v, unsigned char b) const { return t[(v ^ b) & 0xFF] ^ (v >> 8); }
  std::uint32_t Atras(std::uint32_t v, unsigned char b) const {
    const unsigned char i = alto[v >> 24];
    return ((v ^ t[i]) << 8) | (i ^ b);
  }
};

// A password other than `conocida` whose old-form hash is `hash`, made from
// the hash and the known password alone, as an attacker who read the column
// and knows one password does.
std::string Colision(const std::string& hash, const std::string& conocida) {
  std::uint32_t crc = 0;
  for (char c : hash) crc = crc << 4 | static_cast<std::uint32_t>(c == 'G' ? 0 : c == 'H' ? 1 : std::stoi(std::string(1, c), nullptr, 16));
  const Crc k;
  const std::uint32_t fin = ~crc;
  std::uint32_t antes = fin;  // the state before the password: code and separator
  for (std::size_t i = conocida.size(); i-- > 0;) antes = k.Atras(antes, static_cast<unsigned char>(conocida[i]));
  for (int n = 0; n < 100000; ++n) {
    std::string p = "z" + std::to_string(n);
    std::uint32_t v = antes;
    for (char c : p) v = k.Adelante(v, static_cast<unsigned char>(c));
    // Four bytes that lead from v to the final state.
    std::array<unsigned char, 4> idx{};
    std::uint32_t w = fin;
    for (int i = 3; i >= 0; --i) {
      idx[static_cast<std::size_t>(i)] = k.alto[w >> 24];
      w = (w ^ k.t[idx[static_cast<std::size_t>(i)]]) << 8;
    }
    std::string cola;
    for (int i = 0; i < 4; ++i) {
      const unsigned char b = static_cast<unsigned char>((v ^ idx[static_cast<std::size_t>(i)]) & 0xFF);
      cola += static_cast<char>(b);
      v = k.t[idx[static_cast<std::size_t>(i)]] ^ (v >> 8);
    }
    bool vale = v == fin;
    for (unsigned char b : cola) vale = vale && b > 0x20 && b < 0x7F && !(b >= 'A' && b <= 'Z');
    if (vale) return p + cola;
  }
  return {};
}

class ClavesWeb : public testing::TestWithParam<Base> {
 protected:
  void SetUp() override {
    if (!cgi::BaseDisponible(GetParam())) GTEST_SKIP() << "no PostgreSQL test cluster";
    site = std::make_unique<Site>(GetParam());
    site->Write("sesion/20240307101000_ADMIN" + std::string(kAzar) + ".AUTH",
                "USR=ADMIN\r\nIP=127.0.0.1\r\nFECHA=20240307\r\nHORA=101000\r\nTUSR=1\r\n");
  }
  void ClaveAntigua(bool si) {
    std::string ini = site->Read("yrweb.ini");
    const std::size_t p = ini.find("CLAVEANTIGUA=");
    ASSERT_NE(p, std::string::npos);
    ini.replace(p, 14, si ? "CLAVEANTIGUA=S" : "CLAVEANTIGUA=N");
    site->Write("yrweb.ini", ini);
  }
  bool Entra(const std::string& usr, const std::string& pwd) {
    return !SesionDe(site->Post("ACCION=ACCESO&USR=" + usr + "&PWD=" + cgi::Encode(pwd), kAhora)).empty();
  }
  std::string One(const std::string& sql) {
    std::string r = site->Sql(sql);
    while (!r.empty() && (r.back() == '\n' || r.back() == '\r')) r.pop_back();
    return r;
  }
  std::string Clave(const char* tabla, const std::string& codigo) {
    return One(std::string("SELECT CLAVE FROM ") + tabla + " WHERE CODIGO='" + codigo + "'");
  }
  void Administra(const std::string& accion, const std::string& campos) {
    site->Post("ACCION=" + accion + "&SESIONID=20240307101000_ADMIN" + std::string(kAzar) + campos, kAhora);
  }
  // The administrator gives a web user of the group C01 a new password.
  void CambiaClave(const std::string& codigo, const std::string& clave) {
    Administra("USRLIS", "&MODIFICAR.X=1&MODO=MODIFICAR&CODIGO=" + codigo + "&DESCRIPCION=Persona&GRUPO=C01&XCLAVE1=" +
                             clave + "&XCLAVE2=" + clave);
  }
  std::unique_ptr<Site> site;
};

std::string Minusculas(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

}  // namespace

TEST_P(ClavesWeb, DemoAccountsAreStoredDerivedAndLogIn) {
  for (const auto& [tabla, codigo] : {std::pair<const char*, std::string>{"WEBUSR", "MED1"}, {"WEBUSR", "ADMIN"},
                                      {"WEBGRUPOS", "C01"}}) {
    SCOPED_TRACE(codigo);
    const std::string guardada = Clave(tabla, codigo);
    EXPECT_TRUE(portal::EsClaveDerivada(guardada)) << guardada;
    EXPECT_TRUE(Entra(codigo, site->Password(codigo)));
    EXPECT_EQ(Clave(tabla, codigo), guardada);
  }
}

TEST_P(ClavesWeb, OldHashesAreConvertedOnceAndAForgedPasswordNeverTakesTheAccount) {
  // Old-form values, as a site that kept them has: written with CLAVEANTIGUA=S.
  ClaveAntigua(true);
  CambiaClave("MED1", "Vieja1");
  CambiaClave("ENF1", "Vieja2");
  Administra("GRUPOLIS", "&MODO=CREAR&CODIGO=G9&DESCRIPCION=X&XCLAVE1=Vieja3&XCLAVE2=vieja3&CONDICION=" +
                             cgi::Encode("DEMO0=\"C02\""));
  struct Caso {
    const char* tabla;
    std::string codigo, real, vieja, forjada;
  } casos[] = {{"WEBUSR", "MED1", "vieja1", "", ""}, {"WEBUSR", "ENF1", "VIEJA2", "", ""},
               {"WEBGRUPOS", "G9", "Vieja3", "", ""}};
  for (Caso& c : casos) {
    SCOPED_TRACE(c.codigo);
    c.vieja = Clave(c.tabla, c.codigo);
    ASSERT_EQ(c.vieja.size(), 8u) << c.vieja;
    // From the stored value and nothing else of the site, a password that logs in.
    c.forjada = Colision(c.vieja, Minusculas(c.real));
    ASSERT_FALSE(c.forjada.empty());
    ASSERT_NE(Minusculas(c.forjada), Minusculas(c.real));
    // A site that keeps the old form keeps its column as it is.
    EXPECT_TRUE(Entra(c.codigo, c.real));
    EXPECT_TRUE(Entra(c.codigo, c.forjada));
    EXPECT_EQ(Clave(c.tabla, c.codigo), c.vieja);
  }
  const std::string marca = "Claves antiguas convertidas";
  EXPECT_EQ(site->Logs().find(marca), std::string::npos);
  // Without CLAVEANTIGUA=S the first request of any kind converts them all,
  // each into the derived form of its own old value.
  ClaveAntigua(false);
  site->Get("");
  std::vector<std::string> convertidas;
  for (const Caso& c : casos) {
    convertidas.push_back(Clave(c.tabla, c.codigo));
    EXPECT_TRUE(portal::EsHashAntiguoDerivado(convertidas.back())) << convertidas.back();
    EXPECT_TRUE(portal::HashAntiguoCorrecto(c.vieja, convertidas.back()));
  }
  for (int i = 0; i < 2; ++i) site->Get("");
  std::string logs = site->Logs();
  const std::size_t p = logs.find(marca + ": 3 de 3");
  EXPECT_NE(p, std::string::npos) << logs;
  EXPECT_EQ(logs.find(marca, p + 1), std::string::npos) << "converted more than once";
  for (std::size_t i = 0; i < std::size(casos); ++i) {
    const Caso& c = casos[i];
    SCOPED_TRACE(c.codigo);
    EXPECT_EQ(Clave(c.tabla, c.codigo), convertidas[i]);
    // The forged password still matches what a reader of the old column
    // saw (the README says so), but logging in with it changes nothing: the
    // owner's own password goes on working.
    EXPECT_TRUE(Entra(c.codigo, c.forjada));
    EXPECT_EQ(Clave(c.tabla, c.codigo), convertidas[i]);
    EXPECT_TRUE(Entra(c.codigo, c.real));
    EXPECT_EQ(Clave(c.tabla, c.codigo), convertidas[i]);
  }
  // A change of password ends the forgery.
  CambiaClave("MED1", "Nueva1");
  const std::string nueva = Clave("WEBUSR", "MED1");
  EXPECT_TRUE(portal::EsClaveDerivada(nueva) && !portal::EsHashAntiguoDerivado(nueva)) << nueva;
  EXPECT_FALSE(Entra("MED1", casos[0].forjada));
  EXPECT_FALSE(Entra("MED1", "vieja1"));
  EXPECT_TRUE(Entra("MED1", "NUEVA1"));
}

// Parallel first requests: each old value is converted by one of them only,
// and what is stored is the derived form of the old value.
TEST_P(ClavesWeb, ParallelFirstRequestsConvertEachOldValueOnce) {
  ClaveAntigua(true);
  const std::vector<std::string> codigos = {"MED1", "MED2", "ENF1", "ENF2"};
  std::map<std::string, std::string> viejas;
  for (const std::string& c : codigos) {
    CambiaClave(c, "Vieja" + c);
    viejas[c] = Clave("WEBUSR", c);
    ASSERT_EQ(viejas[c].size(), 8u);
  }
  ClaveAntigua(false);
  std::vector<std::thread> hilos;
  for (int i = 0; i < 8; ++i) hilos.emplace_back([this] { site->Get(""); });
  for (auto& h : hilos) h.join();
  for (const std::string& c : codigos) {
    const std::string g = Clave("WEBUSR", c);
    EXPECT_TRUE(portal::HashAntiguoCorrecto(viejas[c], g)) << c << " " << g;
    EXPECT_TRUE(Entra(c, "vieja" + Minusculas(c)));
  }
  // The log: the conversions of all requests add up to one per value.
  const std::string logs = site->Logs(), marca = "Claves antiguas convertidas: ";
  int hechas = 0;
  for (std::size_t p = logs.find(marca); p != std::string::npos; p = logs.find(marca, p + 1))
    hechas += std::stoi(logs.substr(p + marca.size()));
  EXPECT_EQ(hechas, 4) << logs;
}

TEST_P(ClavesWeb, NewPasswordsAreStoredDerivedUnlessTheSiteKeepsTheOldForm) {
  // A stored derived value logs in, in any letter case.
  site->Sql("UPDATE WEBUSR SET CLAVE='" + portal::GuardaClave("fuerte9") + "' WHERE CODIGO='MED3'");
  EXPECT_TRUE(Entra("MED3", "FUERTE9"));
  EXPECT_FALSE(Entra("MED3", "fuerte8"));
  // A password given by the administrator is stored derived.
  CambiaClave("ENF2", "Nueva7");
  const std::string derivada = Clave("WEBUSR", "ENF2");
  EXPECT_TRUE(portal::EsClaveDerivada(derivada)) << derivada;
  EXPECT_TRUE(Entra("ENF2", "nueva7"));
  // With CLAVEANTIGUA=S it is stored in the old form, and stays so at login.
  ClaveAntigua(true);
  CambiaClave("ENF2", "Otra8");
  const std::string vieja = Clave("WEBUSR", "ENF2");
  EXPECT_EQ(vieja.size(), 8u) << vieja;
  EXPECT_TRUE(Entra("ENF2", "OTRA8"));
  EXPECT_EQ(Clave("WEBUSR", "ENF2"), vieja);
  EXPECT_FALSE(Entra("ENF2", "nueva7"));
}

INSTANTIATE_TEST_SUITE_P(Bases, ClavesWeb, testing::Values(Base::SQLite, Base::PostgreSQL),
                         [](const auto& i) { return std::string(cgi::NombreBase(i.param)); });
