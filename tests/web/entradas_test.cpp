#include <gtest/gtest.h>

#include <string>

#include "tests/web/CamposPrueba.h"
#include "web/dispatch/Entradas.h"

// Which row a request's fields pick, in the order the rows are tried: the
// verification code whatever the action, the field lookup only as written,
// the stored request only without an action, the start page, the direct
// entries and the session's actions in any case, and the last row for any
// other action.
TEST(Entradas, TheRowOfARequest) {
  struct Caso {
    std::initializer_list<const char*> campos;
    const char* nombre;
    entradas::Reconoce reconoce;
  };
  using R = entradas::Reconoce;
  const Caso casos[] = {
      {{"K=ABC", "ACCION=LISTA"}, "K", R::CampoK},
      {{"K=", "ACCION=RTABLA"}, "RTABLA", R::AccionExacta},
      // Written otherwise it is no field lookup, and no action of the table.
      {{"ACCION=rtabla"}, "", R::OtraAccion},
      {{"PETICION=12"}, "PETICION", R::SinAccion},
      {{"PETICION=12", "ACCION=PETICION"}, "PETICION", R::Accion},
      {{"PETICION="}, "", R::Inicio},
      {{}, "", R::Inicio},
      {{"ACCION=paciente"}, "PACIENTE", R::Accion},
      {{"ACCION=INFORMEWEB"}, "INFORMEWEB", R::Accion},
      {{"ACCION=INFORMEWEB1"}, "INFORMEWEB1", R::Accion},
      {{"ACCION=Lista"}, "LISTA", R::Accion},
      {{"ACCION=SALIR"}, "SALIR", R::Accion},
      {{"ACCION=NOEXISTE"}, "", R::OtraAccion},
  };
  for (const Caso& c : casos) {
    const entradas::TEntrada& e = entradas::Busca(Campos(c.campos));
    EXPECT_EQ(std::string(e.nombre), c.nombre) << *c.campos.begin();
    EXPECT_EQ(e.reconoce, c.reconoce) << *c.campos.begin();
  }
}

// What a row asks of the dispatcher before its handler: the entries with
// their own checks get no session check and no housekeeping first when they
// answer data; the session's actions get the check, and SALIR only with a
// session id; the patient login answers for the list.
TEST(Entradas, WhatEachKindOfRowAsks) {
  using namespace entradas;
  const TEntrada& k = Busca(Campos({"K=1"}));
  EXPECT_EQ(k.sesion, Sesion::Propia);
  EXPECT_EQ(k.limpieza, Limpieza::No);
  EXPECT_EQ(k.clase, Clase::Datos);
  const TEntrada& peticion = Busca(Campos({"PETICION=1"}));
  EXPECT_EQ(peticion.limpieza, Limpieza::Antes);
  EXPECT_EQ(peticion.clase, Clase::Datos);
  const TEntrada& paciente = Busca(Campos({"ACCION=PACIENTE"}));
  EXPECT_EQ(paciente.sesion, Sesion::Propia);
  ASSERT_NE(paciente.conduce, nullptr);
  EXPECT_EQ(std::string(paciente.conduce), "LISTA");
  EXPECT_EQ(Busca(Campos({"ACCION=SALIR"})).sesion, Sesion::SiHayId);
  EXPECT_EQ(Busca(Campos({"ACCION=MENU"})).sesion, Sesion::Exigida);
  EXPECT_TRUE(Busca(Campos({"ACCION=ACCESO"})).abreSesion);
  EXPECT_FALSE(Busca(Campos({"ACCION=MENU"})).abreSesion);
  EXPECT_EQ(Busca(Campos({"ACCION=NOEXISTE"})).perfil, Perfil::Carga);
  EXPECT_EQ(Busca(Campos({"ACCION=INFORME"})).perfil, Perfil::NoCarga);
  // The saves are the rows whose token a repeat is checked against.
  for (const char* a : {"PETICIONV", "usrlis", "GRUPOLIS", "BORRABUZON"}) EXPECT_TRUE(DeAccion(a)->graba) << a;
  for (const char* a : {"PETICION", "LISTA", "MENU"}) EXPECT_FALSE(DeAccion(a)->graba) << a;
}

// A session's action by name: the direct entries and the entries recognised
// otherwise are none; a row without a template has none to give.
TEST(Entradas, ASessionsActionByName) {
  EXPECT_NE(entradas::DeAccion("lista"), nullptr);
  EXPECT_EQ(entradas::DeAccion("PACIENTE"), nullptr);
  EXPECT_EQ(entradas::DeAccion("RTABLA"), nullptr);
  EXPECT_EQ(entradas::DeAccion(""), nullptr);
  EXPECT_EQ(std::string(entradas::PlantillaDe("listanombre")), "LISTA2.HTM");
  EXPECT_ANY_THROW(entradas::PlantillaDe("INFORME"));
  EXPECT_ANY_THROW(entradas::PlantillaDe("NOEXISTE"));
}
