// The way back from a group's dispatch page and the reports right of the
// report actions, through the free functions of their folders.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/Cp1252.h"
#include "platform/text/StringList.h"
#include "web/ErroresWeb.h"
#include "web/batches/Lotes.h"
#include "web/documents/Informes.h"

namespace {

// Builds users and request fields by hand, passes them straight to the free functions and checks
// the text they return, with no module or database set up. The form is checked by fragments, so
// other markup may change around them, while the refusal and the file names must match exactly.
TEST(Envios, TheWayBackPostsTheSessionFieldsEscaped) {
  TStringList campos;
  campos.Add("SESIONID=a\"><b>&1");
  campos.Add("ACCIONID=7<8");
  struct Caso {
    int tipo;
    const char* accion;
    bool conGrupo;
    std::string boton;
  };
  const Caso casos[] = {{1, "GRUPO", true, "Volver al grupo"}, {2, "MENU", false, "Volver al menú"_w}};
  for (const Caso& c : casos) {
    TUSRWEB u;
    u.Tipo = TipoDeNumero(c.tipo);
    const std::string r = lotes::VueltaEnvios(u, campos, "G\"1");
    // rfind with start 0 can only match at the very beginning, so this fails if anything comes
    // before the form.
    EXPECT_EQ(r.rfind("<form method=\"post\" action=\"yrweb\"><p>", 0), 0u) << r;
    EXPECT_NE(r.find(std::string("name=\"ACCION\" value=\"") + c.accion + "\""), std::string::npos) << r;
    EXPECT_NE(r.find("name=\"SESIONID\" value=\"a&quot;&gt;&lt;b&gt;&amp;1\""), std::string::npos) << r;
    EXPECT_NE(r.find("name=\"ACCIONID\" value=\"7&lt;8\""), std::string::npos) << r;
    EXPECT_EQ(r.find("<b>"), std::string::npos) << r;
    // Compares two truths: for type 1 the field must be there, for type 2 it must be absent.
    EXPECT_EQ(r.find("name=\"CODIGO\" value=\"G&quot;1\"") != std::string::npos, c.conGrupo) << r;
    EXPECT_EQ(r.find("name=\"MODO\" value=\"MODIFICAR\"") != std::string::npos, c.conGrupo) << r;
    EXPECT_NE(r.find("<button type=\"submit\">" + c.boton + "</button></p></form>"), std::string::npos) << r;
  }
}

TEST(Informes, AUserWithoutTheReportsRightIsRefusedWithoutDetails) {
  TUSRWEB u;
  u.VerInformes = true;
  EXPECT_NO_THROW(documentos::ExigeVerInformes(u));
  u.VerInformes = false;
  try {
    documentos::ExigeVerInformes(u);
    // Without this a call that returned normally would pass the test.
    ADD_FAILURE() << "no refusal";
  } catch (const documentos::EInformesDenegados& e) {
    // A message for the page like any EMensajeWeb.
    EXPECT_EQ(TextoParaPagina(e), "Acceso denegado a los informes");
  }
}

TEST(Informes, DownloadNames) {
  EXPECT_EQ(documentos::NombreDescarga(99201, 45000), "99201-45000.pdf");
  TUSRWEB u;
  u.Codigo = "C01";
  EXPECT_EQ(lotes::NombreLote(u, 45000, 'A'), "C0145000A.pdf");
  // Number 0 and a blank letter are written as they are: C01, 0, a space, then .pdf.
  EXPECT_EQ(lotes::NombreLote(u, 0, ' '), "C010 .pdf");
}

}  // namespace
