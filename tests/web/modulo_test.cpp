#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/text/Cp1252.h"
#include "platform/net/Ldap.h"
#include "tests/web/AccesoModulo.h"
#include "web/admin/Administracion.h"
#include "web/direct/Pacientes.h"
#include "web/direct/Verificacion.h"
#include "web/dispatch/CamposAcciones.h"

TEST(Modulo, EsCodigoLargo) {
  EXPECT_TRUE(EsCodigoLargo("ABCDEFGHIJKLMNOPQRSTUVW_Ñ"_w));  // 25
  EXPECT_TRUE(EsCodigoLargo("A#%+-.09"));
  for (const std::string& bad : {std::string(), std::string(26, 'A'), std::string("abc"),
                                std::string("A B"), std::string("A/B")})
    EXPECT_FALSE(EsCodigoLargo(bad)) << bad;
}

TEST(Modulo, MD5) {
  EXPECT_EQ(MD5(""), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(MD5("The quick brown fox jumps over the lazy dog"), "9E107D9D372BB6826BD81D3542A419D6");
}

TEST(Modulo, SessionIds) {
  const std::string azar = ".0123456789abcdef0123456789abcdef";
  EXPECT_TRUE(EsSesionValida("20240302090507_JUAN" + azar));
  EXPECT_TRUE(EsSesionValida("xsid"));
  for (const std::string& bad :
       {std::string(), std::string("JUAN"), std::string("20240302090507_JUAN"),  // no random part
        "20240302090507_" + azar, "2024030209050X_JUAN" + azar, "20240302090507_../../etc/x" + azar,
        "20240302090507_A\\B" + azar, "20240302090507-JUAN" + azar,
        std::string("20240302090507_JUAN.0123456789ABCDEF0123456789abcdef"),
        std::string("20240302090507_JUAN.0123456789abcdef0123456789abcde")})
    EXPECT_FALSE(EsSesionValida(bad)) << bad;
  // New ids: the login time, the code and 128 random bits; never twice the same.
  const std::string a = NuevaSesionID("MED1"), b = NuevaSesionID("MED1");
  EXPECT_TRUE(EsSesionValida(a)) << a;
  EXPECT_NE(a, b);
  EXPECT_EQ(a.substr(14, 6), "_MED1.");
  // The log shows the user that the server knows, and nothing of the id:
  // not the text an id pasted twice holds between its time and random part.
  EXPECT_EQ(SesionParaLog(a, "MED1"), "(sesión)_MED1"_w);
  EXPECT_EQ(SesionParaLog("20240302090507_JUAN", "JUAN"), "(sesión)"_w);
  ASSERT_TRUE(EsSesionValida(a + a));
  for (const auto& [id, codigo] : std::initializer_list<std::pair<std::string, std::string>>{
           {a + a, "MED1"}, {a + a, ""}, {a, ""}, {a, "MED2"}, {"XSID", "MED1"}})
    EXPECT_EQ(SesionParaLog(id, codigo), "(sesión)"_w) << id << " " << codigo;
}

TEST(Modulo, KibReplacements) {
  TDMVEREDADU dm;
  TAccesoModulo::Ajustes(dm).Reemplazos = std::make_unique<TStringList>("Analisis=Análisis\r\nsin igual\r\n@FILTRO=X\r\nAn=AN\r\n"_w);
  // Pairs apply in file order, case-sensitive, each on the result of the earlier ones.
  EXPECT_EQ(dm.cambiaidioma("Analisis y @FILTRO"), "ANálisis y X"_w);
}

TEST(Directorio, DistinguishedNameEscaping) {
  EXPECT_EQ(ldapc::EscapeDnValue("ana"), "ana");
  EXPECT_EQ(ldapc::EscapeDnValue("a,b=c+d"), "a\\,b\\=c\\+d");
  EXPECT_EQ(ldapc::EscapeDnValue("#x "), "\\#x\\ ");
  EXPECT_EQ(ldapc::EscapeDnValue("a\\b\"<>;"), "a\\\\b\\\"\\<\\>\\;");
}

// Against the throw-away directory that the test run starts (YR_LDAP_PORT).
TEST(Directorio, BindAgainstARealServer) {
  const char* port = std::getenv("YR_LDAP_PORT");
  if (!port) GTEST_SKIP() << "no directory server (YR_LDAP_PORT unset)";
  TDMVEREDADU dm;
  TStringList ajustes;
  ajustes.SetValue("ldap", "1");
  ajustes.SetValue("ldap-dn", "uid=%s,ou=people,dc=lab,dc=test");
  ajustes.SetValue("ldap-srv", std::string("127.0.0.1:") + port);
  EXPECT_EQ(dm.CheckLDAP("ana", "Clave.Ana1", ajustes), 0);
  EXPECT_EQ(NumeroDeTipo(TAccesoModulo::Sesion(dm).Usuario.Tipo), 3);
  TAccesoModulo::Sesion(dm).Usuario.Tipo = TipoUsuario::Ninguno;
  EXPECT_EQ(dm.CheckLDAP("ana", "mala", ajustes), 49);      // invalid credentials
  EXPECT_EQ(dm.CheckLDAP("nadie", "Clave.Ana1", ajustes), 49);
  EXPECT_EQ(dm.CheckLDAP("ana,ou=x", "Clave.Ana1", ajustes), 49);  // escaped, never another entry
  EXPECT_NE(dm.CheckLDAP("ana", "", ajustes), 0);            // never sent to the directory
  EXPECT_EQ(NumeroDeTipo(TAccesoModulo::Sesion(dm).Usuario.Tipo), -1);
  ajustes.SetValue("ldap-srv", "127.0.0.1:1");               // nobody listens there
  EXPECT_NE(dm.CheckLDAP("ana", "Clave.Ana1", ajustes), 0);
}

TEST(Modulo, PatientSessionsReachOnlyTheirPatient) {
  TUSRWEB u;
  u.SesionID = "20240302090507_100001.0123456789abcdef0123456789abcdef";
  u.Codigo = "100001";
  u.Condicion = " ((BLOQUEADO IS NULL) OR (BLOQUEADO<>'1'))";
  u.Tipo = TipoUsuario::Ninguno;
  EXPECT_TRUE(directas::SesionDePaciente(u));
  EXPECT_NO_THROW(directas::CompruebaPaciente(u, "100001"));
  EXPECT_THROW(directas::CompruebaPaciente(u, "100002"), EMensajeWeb);
  EXPECT_THROW(directas::CompruebaPaciente(u, ""), EMensajeWeb);
  EXPECT_EQ(directas::CondicionAcceso(u), "( ((BLOQUEADO IS NULL) OR (BLOQUEADO<>'1'))) AND PID='100001'");
  u.Codigo = "O'NEILL";
  EXPECT_EQ(directas::CondicionAcceso(u), "( ((BLOQUEADO IS NULL) OR (BLOQUEADO<>'1'))) AND PID='O''NEILL'");
  u.Condicion = "  ";
  EXPECT_EQ(directas::CondicionAcceso(u), "PID='O''NEILL'");
  u.Condicion = " ((BLOQUEADO IS NULL) OR (BLOQUEADO<>'1'))";
  // Staff sessions and the anonymous profile keep their own condition.
  for (int tipo : {0, 1, 2, 3, 4}) {
    u.Tipo = TipoDeNumero(tipo);
    EXPECT_FALSE(directas::SesionDePaciente(u)) << tipo;
    EXPECT_NO_THROW(directas::CompruebaPaciente(u, "100002")) << tipo;
    EXPECT_EQ(directas::CondicionAcceso(u), u.Condicion) << tipo;
  }
  u.Tipo = TipoUsuario::Ninguno;
  u.SesionID = "XSID";
  EXPECT_FALSE(directas::SesionDePaciente(u));
  // The module answers for its session user the same way.
  TDMVEREDADU dm;
  TAccesoModulo::Sesion(dm).Usuario = u;
  TAccesoModulo::Sesion(dm).Usuario.SesionID = "20240302090507_100001.0123456789abcdef0123456789abcdef";
  EXPECT_TRUE(dm.SesionDePaciente());
  EXPECT_THROW(dm.CompruebaPaciente("100002"), EMensajeWeb);
  EXPECT_EQ(dm.CondicionAcceso(), "( ((BLOQUEADO IS NULL) OR (BLOQUEADO<>'1'))) AND PID='O''NEILL'");
}

TEST(Modulo, FechaDeUnaPeticionGuardada) {
  // C1 is the hexadecimal of the digits DDMMYYYYhhnnss.
  const std::pair<std::string, std::string> casos[] = {
      {"F928848F0C0", "17/12/2026 12:34:56"},
      {"f0496de78b", "01/03/2024 09:05:07"},   // leading zeros are not written, either case
      {"a", "00/00/0000 00:00:10"},
      {"", ""},
      {"12G4", ""},
      {"1234567890123456", ""},   // more than 15 digits
      {"B36E3E9F1A5A", ""},       // more than 14 decimal digits
  };
  for (const auto& [c1, fecha] : casos) EXPECT_EQ(directas::FechaDeC1(c1), fecha) << c1;
}

TEST(Modulo, TrataDemos) {
  EXPECT_EQ(TrataDemos("URG"), "DEMO2='URG'");
  EXPECT_EQ(TrataDemos(""), "DEMO2=''");
  EXPECT_EQ(TrataDemos("O'Neill"), "DEMO2='O''Neill'");
}
