// Profiles and requested tests over a small catalogue: nested profiles,
// profiles that contain themselves, samples carried into profiles,
// calculated tests and catalogue versions.
#include <gtest/gtest.h>

#include <memory>

#include "labcore/Nucleus.h"
#include "tests/db/Sitio.h"

using testdb::Kind;
using testdb::Sitio;

class Perfiles : public testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    YR_REQUIRE_BACKEND(GetParam());
    s_ = std::make_unique<Sitio>(GetParam(), Sitio::Esquema);
    s_->Ini();
    n_ = std::make_unique<TNucleus>("nucleus.ini");
    // code, class, catalogue sample, items, formula; all live unless said.
    Prueba("GLU", "1", "SUERO", "", "");
    Prueba("COL", "1", "SUERO", "", "");
    Prueba("HDL", "1", "SUERO", "", "");
    Prueba("TG", "1", "SUERO", "", "");
    Prueba("CULT", "1", "*", "", "");
    Prueba("LDLC", "1", "SUERO", "", "COL-HDL-TG/5+EDAD*0");
    Prueba("MAL", "1", "SUERO", "", "COL+(");  // a formula with an error
    Prueba("SUERO", "@", "", "", "");
    Prueba("P1", "#", "", "GLU\r\nCOL", "");
    Prueba("LIP", "#", "", "COL\r\nHDL\r\nLDLC", "");
    Prueba("NIDO", "#", "", "P1\r\nLIP\r\nTG@SUERO\r\nSUERO", "");
    Prueba("CICLO", "#", "", "GLU\r\nCICLO2", "");
    Prueba("CICLO2", "#", "", "TG\r\nCICLO", "");
    Prueba("YO", "#", "", "YO\r\nHDL", "");
    Prueba("MICRO", "#", "", "CULT\r\nGLU", "");
    // An earlier version of P1 held HDL too.
    n_->EjecutaQuery("INSERT INTO PRUEBAS (CODIGO, CLASE, ITEMS, BAJA) VALUES ('P1', '#', :I, '2020-01-01 00:00:00')",
                     false, {Param("I", "GLU\r\nCOL\r\nHDL")});
  }
  void TearDown() override {
    n_.reset();
    s_.reset();
  }
  void Prueba(const char* code, const char* clase, const char* muestra, const char* items, const char* formula) {
    n_->EjecutaQuery(
        "INSERT INTO PRUEBAS (CODIGO, CLASE, MUESTRA, ITEMS, FORMULA, BAJA) VALUES (:C, :K, :M, :I, :F, "
        "'3000-01-01 00:00:00')",
        false, {Param("C", code), Param("K", clase), Param("M", muestra), Param("I", items), Param("F", formula)});
  }
  std::vector<std::string> Saca(const std::string& pruebas) {
    n_->Adatos->pruebas = pruebas;
    const TStringList keys = n_->SacaPruebas();
    return keys.Lines();
  }

  std::unique_ptr<Sitio> s_;
  std::unique_ptr<TNucleus> n_;
};

using V = std::vector<std::string>;

TEST_P(Perfiles, DesglosaPerfilExpandsNestedProfilesAndCutsCycles) {
  EXPECT_EQ(n_->DesglosaPerfil("P1"), "GLU,COL,");
  EXPECT_EQ(n_->DesglosaPerfil("NIDO"), "GLU,COL,COL,HDL,LDLC,TG,");
  EXPECT_EQ(n_->DesglosaPerfil("CICLO"), "GLU,TG,");
  EXPECT_EQ(n_->DesglosaPerfil("CICLO2"), "TG,GLU,");
  EXPECT_EQ(n_->DesglosaPerfil("YO"), "HDL,");
  EXPECT_EQ(n_->DesglosaPerfil("GLU"), "");  // not a profile
  EXPECT_EQ(n_->DesglosaPerfil("NADA"), "");
}

TEST_P(Perfiles, SacaPruebasGivesTheRequestedKeys) {
  struct Case {
    const char* pruebas;
    V keys;
  };
  for (const Case& c : {
           Case{"+P1\\", {"GLU", "COL"}},
           // Nested profiles, a test with its sample, a sample entry of the catalogue.
           Case{"+NIDO\\", {"TG", "GLU", "COL", "HDL", "LDLC"}},
           // A calculated test requests its operands (not EDAD).
           Case{"+LDLC\\", {"LDLC", "COL", "HDL", "TG"}},
           Case{"+MAL\\", {"MAL"}},
           // Profiles that contain themselves end.
           Case{"+CICLO\\", {"GLU", "TG"}},
           Case{"+YO\\", {"HDL"}},
           // A test whose catalogue sample is "*" keeps the requested sample.
           Case{"+CULT@ORINA\\+GLU@SUERO\\", {"CULT@ORINA", "GLU"}},
           Case{"+MICRO@ORINA\\", {"CULT@ORINA", "GLU"}},
           // Repeats, case, removed items, an empty item ends the list.
           Case{"+GLU\\+glu\\-COL\\+TG\\", {"GLU", "TG"}},
           Case{"+GLU\\\\+TG\\", {"GLU"}},
           Case{"", {}},
           Case{"+DESCONOCIDA\\", {}},
       }) {
    EXPECT_EQ(Saca(c.pruebas), c.keys) << c.pruebas;
  }
}

TEST_P(Perfiles, EsFormulaListsTheOperandsAsRequestItems) {
  EXPECT_EQ(EsFormula("COL-HDL-TG/5"), "+COL\\+HDL\\+TG\\");
  EXPECT_EQ(EsFormula("GLU*EDAD+SEXO"), "+GLU\\");
  EXPECT_EQ(EsFormula("COL+("), "");
  EXPECT_EQ(EsFormula(""), "");
}

INSTANTIATE_TEST_SUITE_P(Perfiles, Perfiles, YR_BACKENDS);
