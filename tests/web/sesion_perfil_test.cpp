// The session file's profile keys: written from the session user in the
// file's order, read back by each key's rule.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/StringList.h"
#include "web/session/SesionPerfil.h"
#include "web/session/UsrWeb.h"

namespace {

using namespace sesion_perfil;

// Gives every profile field a value that a default user does not have, so a key that is skipped on
// writing or reading shows up in the comparisons. VerInformes is therefore false, and each Demos
// entry carries its own index, so mixed-up positions show too.
TUSRWEB Completo() {
  TUSRWEB u;
  u.ImprimePDF = true;
  u.VerInformes = false;
  u.Condicion = "PID='1'";
  u.Completos = "S";
  u.Grupo = "G1";
  u.DemosL = "DEMO1,DEMO2";
  u.Modelo1 = "M1";
  u.Modelo2 = "M2";
  u.Modelo3 = "M3";
  u.Propias = true;
  for (int i = 0; i < 10; ++i) u.Demos[static_cast<std::size_t>(i)] = "d" + std::to_string(i);
  u.Valida = true;
  u.ConLogo = true;
  u.Directo = "carpeta";
  return u;
}

TEST(SesionPerfil, WritesEveryKeyInTheFilesOrder) {
  TStringList f;
  // A line already in the list must survive: Escribe adds its keys after it.
  f.SetValue("USR", "JUAN");
  Escribe(Completo(), f);
  std::string esperado = "USR=JUAN\r\nIMPRESO=S\r\nVERINFORMES=I\r\nCONDICION=PID='1'\r\nCOMPLETOS=S\r\nGRUPO=G1\r\n"
                         "DEMOSL=DEMO1,DEMO2\r\nMODELO1=M1\r\nMODELO2=M2\r\nMODELO3=M3\r\nPROPIAS=S\r\n";
  for (int i = 0; i < 10; ++i) esperado += "DEMO" + std::to_string(i) + "=d" + std::to_string(i) + "\r\n";
  esperado += "VALIDA=S\r\nCONLOGO=S\r\nDIRECTO=carpeta\r\n";
  EXPECT_EQ(f.Text(), esperado);
  // Unset flags and empty values leave their keys out; the report right is "S".
  TStringList vacio;
  // Without a third argument Escribe considers all the profile keys.
  Escribe(TUSRWEB{}, vacio);
  EXPECT_EQ(vacio.Text(), "VERINFORMES=S\r\n");
}

TEST(SesionPerfil, ReadsBackWhatItWrote) {
  TStringList f;
  const TUSRWEB u = Completo();
  Escribe(u, f);
  TUSRWEB r;
  Lee(f, r, kTodas);
  EXPECT_EQ(r.ImprimePDF, u.ImprimePDF);
  EXPECT_EQ(r.VerInformes, u.VerInformes);
  EXPECT_EQ(r.Condicion, u.Condicion);
  EXPECT_EQ(r.Completos, u.Completos);
  EXPECT_EQ(r.Grupo, u.Grupo);
  EXPECT_EQ(r.DemosL, u.DemosL);
  // Joined in order, so a missing or swapped model changes the string.
  EXPECT_EQ(r.Modelo1 + r.Modelo2 + r.Modelo3, "M1M2M3");
  EXPECT_EQ(r.Propias, u.Propias);
  EXPECT_EQ(r.Demos, u.Demos);
  EXPECT_EQ(r.Valida, u.Valida);
  EXPECT_EQ(r.ConLogo, u.ConLogo);
  EXPECT_EQ(r.Directo, u.Directo);
}

TEST(SesionPerfil, FlagsReadByTheirRules) {
  // IMPRESO and PROPIAS begin with "S"; VALIDA and CONLOGO are "S";
  // VERINFORMES is anything but "I".
  struct Caso { const char* valor; bool impreso, propias, valida, conLogo, verInformes; } casos[] = {
      {"S", true, true, true, true, true},       {"SI", true, true, false, false, true},
      {"s", false, false, false, false, true},   {"", false, false, false, false, true},
      {"I", false, false, false, false, false},  {"i", false, false, false, false, true},
      {" S", false, false, false, false, true},  {"N", false, false, false, false, true},
  };
  // "SI" separates the two rules for "S": it passes where the value need only begin with it and
  // fails where it must equal it. "s" and " S" show that neither case nor a leading blank is
  // forgiven.
  for (const auto& c : casos) {
    TStringList f;
    // Added as a whole line, so the empty value still gives a line such as "IMPRESO=".
    for (const char* k : {"IMPRESO", "PROPIAS", "VALIDA", "CONLOGO", "VERINFORMES"}) f.Add(std::string(k) + "=" + c.valor);
    TUSRWEB u;
    // Starts as the opposite of the expected result, so Lee has to assign the flag in every row:
    // for "I" it goes from true to false.
    u.VerInformes = !c.verInformes;
    Lee(f, u, kTodas);
    EXPECT_EQ(u.ImprimePDF, c.impreso) << c.valor;
    EXPECT_EQ(u.Propias, c.propias) << c.valor;
    EXPECT_EQ(u.Valida, c.valida) << c.valor;
    EXPECT_EQ(u.ConLogo, c.conLogo) << c.valor;
    EXPECT_EQ(u.VerInformes, c.verInformes) << c.valor;
  }
}

TEST(SesionPerfil, OnlyTheNamedKeys) {
  TStringList f;
  Escribe(Completo(), f, kImpreso | kVerInformes | kValida | kConLogo);
  EXPECT_EQ(f.Text(), "IMPRESO=S\r\nVERINFORMES=I\r\nVALIDA=S\r\nCONLOGO=S\r\n");
  TStringList todo;
  Escribe(Completo(), todo);
  TUSRWEB u;
  // The list holds every key, yet only the two named ones may reach the user; IMPRESO=S and
  // DEMO3=d3 are there and must leave their fields at the defaults.
  Lee(todo, u, kVerInformes | kDirecto);
  EXPECT_FALSE(u.VerInformes);
  EXPECT_EQ(u.Directo, "carpeta");
  EXPECT_FALSE(u.ImprimePDF);
  EXPECT_EQ(u.Condicion, "");
  EXPECT_EQ(u.Demos[3], "");
}

}  // namespace
