#include <gtest/gtest.h>

#include "tests/web/CamposPrueba.h"
#include "web/dispatch/CamposAcciones.h"

TEST(CamposAcciones, FechaDeLote) {
  struct Caso {
    const char *fecha, *aux;
    std::optional<int> dia;
  };
  const Caso casos[] = {
      {"", "", 0},                     // neither: every day
      {"0", "", 0},                    // 0 is none
      {"20240229", "", 20240229},      // a leap day
      {" 20240302 ", "01/01/2020", 20240302},  // FECHA first
      {"0", "2/3/2024", 20240302},     // then AUXFECHA, day/month/year
      {"", " 29 / 2 / 2024 ", 20240229},
      {"20230229", "", std::nullopt},  // no such day: not every day
      {"-1", "", std::nullopt},
      {"2024x", "", std::nullopt},
      {"", "31/4/2024", std::nullopt},
      {"", "2/3", std::nullopt},
      {"", "2/3/2024/1", std::nullopt},
      {"", "0/3/2024", std::nullopt},
      {"", "ayer", std::nullopt},
  };
  for (const Caso& c : casos) EXPECT_EQ(FechaDeLote(c.fecha, c.aux), c.dia) << c.fecha << " | " << c.aux;
}

TEST(CamposAcciones, PIDNormalizadoSoloParaLosUsuariosDeSws) {
  const std::string sws = "HOSP1=SI\r\nHOSP2=NO\r\n";
  struct Caso {
    const char *pid, *usuario, *esperado;
  };
  const Caso casos[] = {
      {"000123X", "HOSP1", "123"},  // digits and a letter: the letter and leading zeros go
      {"0123x", "HOSP1", "123"},    // the letter in either case
      {"0000A", "HOSP1", "0"},      // one digit stays
      {"A", "HOSP1", ""},
      {"12A3", "HOSP1", "12A3"},    // another form stays as given
      {"1234", "HOSP1", "1234"},
      {"000123X", "HOSP2", "000123X"},  // not "=SI"
      {"000123X", "OTRO", "000123X"},
  };
  for (const Caso& c : casos) EXPECT_EQ(PIDNormalizado(c.pid, c.usuario, sws), c.esperado) << c.pid << " " << c.usuario;
}

TEST(CamposAcciones, FiltrosDeLista) {
  TUSRWEB paciente;
  paciente.Codigo = "12345678Z";
  // A patient's list without PID or SID is his own, and the field says so.
  TFiltrosLista f = FiltrosDeLista(Campos({"PID= ", "NOMBRE= ANA ", "FECHA=20240302"}), paciente, true);
  EXPECT_EQ(f.pid, "12345678Z");
  EXPECT_EQ(f.campoPID, std::optional<std::string>("12345678Z"));
  EXPECT_EQ(f.nombre, "ANA");
  EXPECT_EQ(f.fecha, 20240302);
  // With a SID the patient's list is not rewritten (the access condition confines it).
  f = FiltrosDeLista(Campos({"SID=77"}), paciente, true);
  EXPECT_EQ(f.pid, "");
  EXPECT_FALSE(f.campoPID);
  EXPECT_EQ(f.sid, 77);
  // The same fields for a web user: no default.
  f = FiltrosDeLista(Campos({"PID="}), paciente, false);
  EXPECT_EQ(f.pid, "");
  EXPECT_FALSE(f.campoPID);

  TUSRWEB sap;
  sap.Codigo = "SAP";
  f = FiltrosDeLista(Campos({"PID= 4711 ", "EXTRA4= E4 ", "SID=x"}), sap, false);
  EXPECT_EQ(f.pid, "0000004711");
  EXPECT_EQ(f.campoPID, std::optional<std::string>("0000004711"));
  EXPECT_EQ(f.extra4, "E4");
  EXPECT_EQ(f.sid, 0);
  f = FiltrosDeLista(Campos({"PID=123456789012"}), sap, false);
  EXPECT_EQ(f.pid, "123456789012");
  TUSRWEB otro;
  otro.Codigo = "LAB";
  f = FiltrosDeLista(Campos({"PID= 4711 "}), otro, false);
  EXPECT_EQ(f.pid, "4711");
  EXPECT_FALSE(f.campoPID);  // the field keeps what was typed
}
