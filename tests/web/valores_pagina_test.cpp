#include <gtest/gtest.h>

#include "tests/web/CamposPrueba.h"
#include "web/ValoresPagina.h"

namespace {

TPeticion Peticion(std::initializer_list<const char*> lineas) { return TPeticion(Campos(lineas)); }

// Every name, asked one at a time, reads as the whole list does.
void LeeIgualUnoATodos(const TPeticion& p, const TValoresPagina& v) {
  const TStringList todos = CamposLeidos(p, v);
  for (const char* nombre : {"PID", "pid", "CODIGO", "FILTRO", "Filtro", "NOMBRE", "INTENTOS", "OTRO"})
    EXPECT_EQ(CampoLeido(p, v, nombre), todos.Values(nombre)) << nombre;
}

}  // namespace

// Before the preparation the fields read as the request gave them, the PID
// line too, spelled as it came.
TEST(ValoresPagina, UnpreparedRequestReadsItsOwnFields) {
  const TPeticion p = Peticion({"ACCION=LISTA", "pid=77", "CENTRO=H"});
  const TValoresPagina v;
  EXPECT_EQ(CamposLeidos(p, v).Text(), p.Campos().Text());
  EXPECT_EQ(CampoLeido(p, v, "PID"), "77");
  LeeIgualUnoATodos(p, v);
}

// Once prepared, the PID field is the request's PID: in its place, added
// after the others when the request had none, gone when it is empty.
TEST(ValoresPagina, ThePidFieldIsTheRequestsPid) {
  struct Caso {
    std::initializer_list<const char*> campos;
    const char* pid;
    const char* texto;
  };
  const Caso casos[] = {
      {{"ACCION=LISTA", "pid=77", "CENTRO=H"}, "H77", "ACCION=LISTA\r\nPID=H77\r\nCENTRO=H\r\n"},
      {{"CENTRO=H", "NOMBRE=ANA"}, "H", "CENTRO=H\r\nNOMBRE=ANA\r\nPID=H\r\n"},
      {{"PID=", "NOMBRE=ANA"}, "", "NOMBRE=ANA\r\n"},
  };
  for (const Caso& c : casos) {
    TPeticion p = Peticion(c.campos);
    p.PID = c.pid;
    const TValoresPagina v;
    EXPECT_EQ(CamposLeidos(p, v).Text(), c.texto) << c.pid;
    LeeIgualUnoATodos(p, v);
  }
}

// What a handler gave the page stands over the request's fields and its
// PID, the later value of a name over the earlier one; an empty value hides
// the field; the request's own fields stay as they came.
TEST(ValoresPagina, PageValuesStandOverTheFieldsInTheOrderGiven) {
  TPeticion p = Peticion({"ACCION=USR", "CODIGO=ANA", "FILTRO=F1", "PID=5", "NOMBRE=X"});
  p.PID = "H5";
  TValoresPagina v;
  v.Pon({{"NOMBRE", "Ana Ruiz"}, {"INTENTOS", "2"}, {"pid", "9"}});
  v.Pon("filtro", "");
  v.Pon("INTENTOS", "3");
  EXPECT_EQ(CamposLeidos(p, v).Text(),
            "ACCION=USR\r\nCODIGO=ANA\r\npid=9\r\nNOMBRE=Ana Ruiz\r\nINTENTOS=3\r\n");
  EXPECT_EQ(CampoLeido(p, v, "FILTRO"), "");
  EXPECT_EQ(CampoLeido(p, v, "Pid"), "9");
  LeeIgualUnoATodos(p, v);
  EXPECT_EQ(p.Campos().Text(), "ACCION=USR\r\nCODIGO=ANA\r\nFILTRO=F1\r\nPID=5\r\nNOMBRE=X\r\n");
}
