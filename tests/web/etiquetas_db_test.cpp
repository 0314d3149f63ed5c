// Page tags that read the database or the template folder, and the debug
// table with its log line, on a scratch SQLite site.
#include <gtest/gtest.h>

#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "tests/db/Sitio.h"
#include "tests/web/AccesoModulo.h"

using testdb::Kind;
using testdb::Sitio;

namespace {

// Gives each test its own scratch site and data module, then compares the HTML of single tags with
// the exact text expected. SetUp writes settings and rows, points the module's folders at the site
// and creates the data core; a test then sets the session user and request fields through
// TAccesoModulo and asks for a tag. The seeded rows and fields hold quotes and markup, so the
// comparisons cover escaping as well as which rows are chosen. Tests that drop a table or delete
// rows affect no other, since nothing is shared between them.
class EtiquetasBase : public testing::Test {
 protected:
  void SetUp() override {
    s_ = std::make_unique<Sitio>(Kind::SQLite, Sitio::Esquema);
    // The literal is split after \xE9 because the f that follows is a hexadecimal digit too and
    // would be read as part of the escape.
    s_->Ini("EXTRA1=Tel\xE9" "fono\r\nLabo_Nombre=Laboratorio <Demo>\r\n");
    s_->db.Run(
        "INSERT INTO WEBGRUPOS (CODIGO, DESCRIPCION) VALUES ('C01', 'Centro <Uno>');\n"
        "INSERT INTO WEBGRUPOS (CODIGO, DESCRIPCION) VALUES ('C02', 'Centro Dos');\n"
        "INSERT INTO SCANDEF (CODIGO, DESCRIPCION) VALUES ('HOJA1', 'Volante \"general\"');\n"
        "INSERT INTO SCANDEF (CODIGO, DESCRIPCION) VALUES ('HOJA2', 'Volante urgente');\n"
        "INSERT INTO PRUEBAS (CODIGO, DESCRIPCION, CLASE, SELECCIONABLE, ORDEN, BAJA) VALUES "
        "('SUERO', 'Suero', '@', 'S', 2, '3000-01-01 00:00:00');\n"
        "INSERT INTO PRUEBAS (CODIGO, DESCRIPCION, CLASE, SELECCIONABLE, ORDEN, BAJA) VALUES "
        "('ORINA', 'Orina & <b>', '@', 'R', 1, '3000-01-01 00:00:00');\n"
        "INSERT INTO PRUEBAS (CODIGO, DESCRIPCION, CLASE, SELECCIONABLE, ORDEN, BAJA) VALUES "
        "('HECES', 'Heces', '@', 'N', 3, '3000-01-01 00:00:00');\n"
        "INSERT INTO PRUEBAS (CODIGO, DESCRIPCION, CLASE, SELECCIONABLE, ORDEN, BAJA) VALUES "
        "('SANGRE', 'Sangre antigua', '@', 'S', 0, '2020-01-01 00:00:00');\n"
        "INSERT INTO PRUEBAS (CODIGO, DESCRIPCION, CLASE, SELECCIONABLE, ORDEN, BAJA) VALUES "
        "('GLU', 'Glucosa', '1', 'S', 5, '3000-01-01 00:00:00');\n"
        "INSERT INTO CONSTS (BLOQUE, ITEMS, LIBRE) VALUES ('CAT.PRU', 'WEB', "
        "'<h3>[DESCRIPCION]</h3><p>[MUESTRA] [PARAMETROS PLAZO]</p><#CUERPOCAT>');\n"
        "INSERT INTO CONSTS (BLOQUE, ITEMS, LIBRE) VALUES ('CAT.PER', 'WEB', '<h3>Perfil [CODIGO]</h3>');\n");
    TAccesoModulo::Ajustes(dm_).DirPlantillas = s_->folder;
    TAccesoModulo::Ajustes(dm_).DirPrograma = s_->folder;
    TAccesoModulo::Nucleus(dm_) = std::make_unique<TNucleus>("nucleus.ini");
  }
  // Releases the core while the site and the module are both still whole.
  void TearDown() override { TAccesoModulo::Nucleus(dm_).reset(); }
  // Calls the tag handler directly, with params as the text of the tag's parameter list; a
  // template is filled only when the tag itself uses one.
  std::string Tag(const std::string& tag, const std::string& params = "") {
    return dm_.PageProducerHTMLTag(tag, TStringList(params));
  }

  // Declared before dm_, so it is destroyed after it: the folder and database outlast the module
  // that uses them.
  std::unique_ptr<Sitio> s_;
  TDMVEREDADU dm_;
};

TEST_F(EtiquetasBase, GroupSelectForTheAdministrator) {
  TAccesoModulo::Sesion(dm_).Usuario.Tipo = TipoUsuario::Administrador;
  TAccesoModulo::Sesion(dm_).Usuario.Grupo = "C01";
  // The request's group wins over the user's own C01, and c02 selects the C02 row although the
  // case differs.
  TAccesoModulo::Campos(dm_).SetValue("GRUPO", "c02");
  EXPECT_EQ(Tag("CAMPOGRUPO"),
            "<select name=\"GRUPO\" aria-label=\"Grupo\">\r\n<option value=\"\">&nbsp;</option>\r\n"
            "<option value=\"C01\">Centro &lt;Uno&gt;</option> \r\n"
            "<option value=\"C02\" selected>Centro Dos</option> \r\n\r\n</select>");
}

TEST_F(EtiquetasBase, GroupOfAPlainUserIsFixed) {
  TAccesoModulo::Sesion(dm_).Usuario.Tipo = TipoUsuario::Web;
  TAccesoModulo::Sesion(dm_).Usuario.Grupo = "C01";
  EXPECT_EQ(Tag("CAMPOGRUPO"), "Centro &lt;Uno&gt;<input type=\"hidden\" name=\"GRUPO\" value=\"C01\">");
  // A code with quotes is a bound value: no row, and the page gets it escaped.
  TAccesoModulo::Campos(dm_).SetValue("GRUPO", "C01' OR '1'='1\">");
  // Joined into the statement between quotes, this value would match C01 and put its description
  // in front. The apostrophes may stay as they are because the attribute stands in double quotes.
  EXPECT_EQ(Tag("CAMPOGRUPO"), "<input type=\"hidden\" name=\"GRUPO\" value=\"C01' OR '1'='1&quot;&gt;\">");
}

TEST_F(EtiquetasBase, RequestSheetModels) {
  TAccesoModulo::Sesion(dm_).Usuario.Modelo1 = "HOJA1";
  EXPECT_EQ(Tag("FORMULARIOS"),
            "<select name=\"FORMULARIO\" aria-label=\"Modelo\">\r\n<option value=\"HOJA1\" selected>Volante "
            "&quot;general&quot;</option>\r\n</select>\r\n");
  // A model without a SCANDEF row still gets its option, with a blank text. The empty Modelo2 gets
  // none, and the selection stays on the first model.
  TAccesoModulo::Sesion(dm_).Usuario.Modelo3 = "NADA";
  EXPECT_EQ(Tag("FORMULARIOS"),
            "<select name=\"FORMULARIO\" aria-label=\"Modelo\">\r\n<option value=\"HOJA1\" selected>Volante "
            "&quot;general&quot;</option><option value=\"NADA\">&nbsp;</option>\r\n</select>\r\n");
}

TEST_F(EtiquetasBase, ModelSelectOfTheGroupBeingEdited) {
  // PARAMETROS holds NAME=value lines of its own. The tag's parameter says which line to read, so
  // MODELO1 selects HOJA2 from hoja2 in any case, and the HOJA1 of MODELO3 plays no part.
  TAccesoModulo::Campos(dm_).SetValue("PARAMETROS", "MODELO1=hoja2\r\nMODELO3=HOJA1");
  const std::string opciones =
      "<option value=\"HOJA1\">Volante &quot;general&quot;</option> \r\n"
      "<option value=\"HOJA2\" selected>Volante urgente</option> \r\n";
  EXPECT_EQ(Tag("MODELO", "MODELO1"),
            "<select name=\"MODELO1\" id=\"MODELO1\">\r\n<option value=\"\">&nbsp;</option>\r\n" + opciones + "\r\n</select>");
  // Without a name nothing is selected; a name with markup is escaped.
  EXPECT_EQ(Tag("MODELO"),
            "<select name=\"\">\r\n<option value=\"\">&nbsp;</option>\r\n<option value=\"HOJA1\">Volante &quot;general&quot;</option> "
            "\r\n<option value=\"HOJA2\">Volante urgente</option> \r\n\r\n</select>");
  // The opening tag is exactly 70 characters: 14 up to the name, 24 for the escaped name, 6 up to
  // the id, 24 again and 2 to close. The options after it stay out of the comparison.
  EXPECT_EQ(Tag("MODELO", "\"><script>").substr(0, 70),
            "<select name=\"&quot;&gt;&lt;script&gt;\" id=\"&quot;&gt;&lt;script&gt;\">");
}

TEST_F(EtiquetasBase, LiveSelectableSamplesInTheirOrder) {
  // ORINA (order 1) comes before SUERO (order 2), so both R and S count as selectable. The other
  // rows each fail one condition: HECES is marked N, the BAJA of SANGRE is in 2020, and GLU has
  // class 1 instead of @.
  EXPECT_EQ(Tag("MUESTRAS"),
            "<select name=\"MUESTRA\" aria-label=\"Muestra\">\r\n<option value=\"\" selected>&nbsp;</option>\r\n"
            "<option value=\"ORINA\">Orina &amp; &lt;b&gt;</option> \r\n"
            "<option value=\"SUERO\">Suero</option> \r\n\r\n</select>");
}

TEST_F(EtiquetasBase, CatalogueBodyShowsTheFieldsEscaped) {
  TAccesoModulo::Campos(dm_).SetValue("CLASE", "1");
  TAccesoModulo::Campos(dm_).SetValue("DESCRIPCION", "<script>alert(1)</script>");
  TAccesoModulo::Campos(dm_).SetValue("MUESTRA", "SUERO");
  // [PARAMETROS PLAZO] in the body picks the PLAZO line inside this field, which gives "2 días".
  TAccesoModulo::Campos(dm_).SetValue("PARAMETROS", "PLAZO=2 días"_w);
  // The nested CUERPOCAT of the body yields nothing; the sample field shows
  // the sample's description (a special request field).
  EXPECT_EQ(Tag("CUERPOCAT"), "<h3>&lt;script&gt;alert(1)&lt;/script&gt;</h3><p>Suero 2 días</p>"_w);
  // This class takes the body from the CAT.PER block instead of CAT.PRU.
  TAccesoModulo::Campos(dm_).SetValue("CLASE", "#PERFIL");
  TAccesoModulo::Campos(dm_).SetValue("CODIGO", "LIPIDOS");
  EXPECT_EQ(Tag("CUERPOCAT"), "<h3>Perfil LIPIDOS</h3>");
  // With its block gone the body is empty: it neither raises nor falls back to CAT.PRU.
  s_->db.Run("DELETE FROM CONSTS WHERE BLOQUE='CAT.PER';\n");
  EXPECT_EQ(Tag("CUERPOCAT"), "");
}

TEST_F(EtiquetasBase, HeaderTemplateFilledByTheSameHandler) {
  // The template names its own tag, CABECERA, which must yield nothing here, or the header would
  // go on filling itself without end.
  files::WriteWhole(s_->folder + "Cabecera.HTM", "<b><#LABO></b> <#USR><#CABECERA><#cuerpocat>");
  TAccesoModulo::Sesion(dm_).Usuario.Codigo = "MED1";
  EXPECT_EQ(Tag("CABECERA"), "<b>Laboratorio &lt;Demo&gt;</b> MED1");
  EXPECT_FALSE(TAccesoModulo::EnCabeza(dm_));
}

TEST_F(EtiquetasBase, MissingHeaderTemplateEndsThePageNamingTheFile) {
  try {
    Tag("CABECERA");
    // FAIL returns from the test at once, so the check of the flag below is reached only by way of
    // the catch.
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("cabecera.htm"), std::string::npos) << e.what();
  }
  // The flag must be down after the exception too, or it would carry over to the next tag asked of
  // the same module.
  EXPECT_FALSE(TAccesoModulo::EnCabeza(dm_));
}

TEST_F(EtiquetasBase, DatabaseErrorEndsThePage) {
  // A missing table makes the query itself fail, unlike a code that matches no row, which only
  // leaves the description out.
  s_->db.Run("DROP TABLE WEBGRUPOS;\n");
  TAccesoModulo::Sesion(dm_).Usuario.Tipo = TipoUsuario::Administrador;
  EXPECT_ANY_THROW(Tag("CAMPOGRUPO"));
}

TEST_F(EtiquetasBase, ValuesOfTheDataCore) {
  EXPECT_EQ(Tag("LABO"), "Laboratorio &lt;Demo&gt;");
  EXPECT_EQ(Tag("EXTRA1"), "Tel\xE9" "fono");
  // A setting that is not in the file gives an empty text, and so does the tag name in lower case
  // below.
  EXPECT_EQ(Tag("EXTRA10"), "");
  EXPECT_EQ(Tag("extra1"), "");
  // SID and FECHA come from this record, not from the request; 20240305 is shown as 5/Mar/2024,
  // the day without its leading zero.
  TAccesoModulo::Nucleus(dm_)->Adatos = std::make_unique<Tadatos>();
  TAccesoModulo::Nucleus(dm_)->Adatos->SID = "1234";
  TAccesoModulo::Nucleus(dm_)->Adatos->FECHA = "20240305";
  EXPECT_EQ(Tag("SID"), "1234");
  EXPECT_EQ(Tag("FECHA"), "5/Mar/2024");
}

TEST(EtiquetasSinBase, DatabaseTagsWithoutAConnectionRaise) {
  // A module as constructed, without the core that the fixture creates: the tags must raise, not
  // give an empty list.
  TDMVEREDADU dm;
  EXPECT_ANY_THROW(dm.PageProducerHTMLTag("MUESTRAS", TStringList()));
  EXPECT_ANY_THROW(dm.PageProducerHTMLTag("CAMPOGRUPO", TStringList()));
}

// ------------------------------------------------------------------ debug table

TEST_F(EtiquetasBase, DebugTableWithoutCredentials) {
  // Only the user part of this id may be shown: the table has (sesión)_MED1, without the digits
  // before it or the part after the dot.
  TAccesoModulo::Sesion(dm_).Usuario.SesionID = "20240614101500_MED1.0123456789abcdef0123456789abcdef";
  TAccesoModulo::Sesion(dm_).Usuario.Codigo = "MED1";
  TAccesoModulo::Peticion(dm_).Accion = "LISTA";
  TAccesoModulo::Ajustes(dm_).PaginaPrincipal = "yrweb";
  // Every value set under these names starts with s3cr3t, so one search of the log covers all
  // eight.
  const std::string secretos[] = {"PWD", "pass", "XCLAVE1", "XCLAVE2", "SESIONID", "Session", "K", "KODE"};
  TAccesoModulo::Campos(dm_).SetValue("ACCION", "LISTA");
  for (const std::string& n : secretos) TAccesoModulo::Campos(dm_).SetValue(n, "s3cr3t-" + n);
  TAccesoModulo::Campos(dm_).SetValue("NOMBRE", "<script>alert(1)</script>");
  const std::string tabla = Tag("debug");
  const std::string folder = s_->folder;
  // ACCION appears twice: first as the request's action among the fixed rows, then as a field. Of
  // the fields only ACCION and NOMBRE are left, and the two folder rows agree because SetUp gave
  // both settings the same folder.
  EXPECT_EQ(tabla,
            "<table class=\"debug\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\">\r\n"
            "<tr><td>VERSION</td><td>VeredADU " + Tipos::CalculaVersion() + "</td></tr>\r\n"
            "<tr><td>ALIAS</td><td>" + Tipos::TrataHTML(files::ParamStr(1)) + "</td></tr>\r\n"
            "<tr><td>SESION</td><td>(sesi\xF3n)_MED1</td></tr>\r\n"
            "<tr><td>USR</td><td>MED1</td></tr>\r\n"
            "<tr><td>ACCION</td><td>LISTA</td></tr>\r\n"
            "<tr><td>Plantilla</td><td>" + folder + "</td></tr>\r\n"
            "<tr><td>Servidor</td><td>" + folder + "</td></tr>\r\n"
            "<tr><td>P\xE1gina Principal</td><td>yrweb</td></tr>\r\n"
            "<tr><td>ACCION</td><td>LISTA</td></tr>\r\n"
            "<tr><td>NOMBRE</td><td>&lt;script&gt;alert(1)&lt;/script&gt;</td></tr>\r\n"
            "</table>\r\n");
  const std::string log = s_->Log();
  // Proves that the table reached the log; without it the two absences checked next would also
  // hold for an empty log.
  EXPECT_NE(log.find("cellpadding=\"4\""), std::string::npos);
  EXPECT_EQ(log.find("s3cr3t"), std::string::npos);
  EXPECT_EQ(log.find("20240614101500"), std::string::npos);
  // With Detalle off the tag yields nothing, whoever the user is in this session.
  TAccesoModulo::Respuesta(dm_).Detalle = false;
  EXPECT_EQ(Tag("DEBUG"), "");
}

}  // namespace
