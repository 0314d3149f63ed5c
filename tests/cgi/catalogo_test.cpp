// The test catalogue pages through the CGI program: the section tree, the
// test lists of a section and of the three searches, the published and full
// forms with the public catalogue on and off, and the requested-test labels.
#include <gtest/gtest.h>

#include <ctime>

#include "foundation/text/Soundex.h"
#include "platform/text/Cp1252.h"
#include "tests/cgi/CgiHarness.h"
#include "tests/cgi/Lectura.h"

using cgi::Answer;
using cgi::Base;
using cgi::Site;
using cgi::Hoy;

namespace {

using cgi::Lectura;

const char kLive[] = "'3000-01-01 00:00:00'";

class Catalogo : public testing::TestWithParam<Base> {
 protected:
  void SetUp() override {
    if (!cgi::BaseDisponible(GetParam())) GTEST_SKIP() << "no PostgreSQL test cluster";
    site = std::make_unique<Site>(GetParam());
    ahora = {{"YRWEB_NOW", Hoy("%Y-%m-%d %H:%M:%S")}};
    for (const auto& [usr, tusr] : std::vector<std::pair<std::string, int>>{{"ADMIN", 1}, {"C01", 2}})
      site->Sesion(usr, tusr, "VALIDA=S\r\n");
    // A section tree of three levels and tests of every kind in its leaf.
    const std::string seccion = "INSERT INTO SECCION (SECCION1,SECCION2,SECCION3,DESCRIPCION,GRUPO,BAJA) VALUES ";
    site->Sql(seccion + "('ZQ','','','Zeta uno',901," + kLive + ")");
    site->Sql(seccion + "('ZQ','A','','Zeta dos',902," + kLive + ")");
    site->Sql(seccion + "('ZQ','A','B','Zeta <tres>',903," + kLive + ")");
    struct {
      const char *codigo, *descripcion, *opcional, *clase, *muestra, *selec;
      bool publicada;
    } pruebas[] = {
        {"ZQT1", "Zeta alfa", "OPZ", "1", "S", "S", true},
        {"ZQT2", "Zeta beta", "", "#", "S", "R", false},
        {"ZQT3", "Zeta gamma", "", "@", "*", "N", true},
        {"ZQ_5", "Zeta delta", "", "1", "S", "S", false},
        {"ZQT6", "Zeta zeta 'q'", "", "1", "*", "S", false},
    };
    // The phonetic searches below judge this fixture's tests: the site's own
    // catalogue keeps its keys out of them.
    site->Sql("UPDATE PRUEBAS SET SOUNDEX='' WHERE CODIGO NOT LIKE 'ZQ%'");
    for (const auto& p : pruebas) {
      site->Sql(std::string("INSERT INTO PRUEBAS (CODIGO,DESCRIPCION,OPCIONAL,CLASE,MUESTRA,SELECCIONABLE,SECCION1,"
                            "SECCION2,SECCION3,SOUNDEX,ALTA,BAJA) VALUES ('") +
                p.codigo + "','" + (std::string(p.descripcion) == "Zeta zeta 'q'" ? "Zeta zeta ''q''" : p.descripcion) +
                "','" + p.opcional + "','" + p.clase + "','" + p.muestra + "','" + p.selec + "','ZQ','A','B','" +
                (p.codigo == std::string("ZQT3") ? soundex::sndx("XILOFONO") : std::string()) +
                "','2020-01-01 00:00:00'," + kLive + ")");
      if (p.publicada) site->Sql(std::string("INSERT INTO CATALOGO (CODIGO,ESTADO) VALUES ('") + p.codigo + "','S')");
    }
  }
  static std::string Sesion(const std::string& usr) { return cgi::SesionId(usr); }
  Answer Pide(const std::string& accion, const std::string& campos, const std::string& usr = "ADMIN") {
    return site->Get("ACCION=" + accion + "&SESIONID=" + Sesion(usr) + (campos.empty() ? "" : "&" + campos), ahora);
  }
  // The codes of a test table, in order.
  // A row is odd or even; its first cell, on the row's line, is followed by
  // the cell of its image button and the cell of its code.
  static std::vector<std::string> Codigos(const Answer& a) {
    static const char boton[] = "</TD><TD><input type=\"image\"";
    std::vector<std::string> r;
    cgi::CadaLectura(a.body, "<TR class=\"", [&](Lectura& l) {
      std::string codigo;
      if (!l.Opcional("im") || !l.Texto("par\"><TD>") ||
          !l.Luego(cgi::NoSalto, boton, [&](Lectura& b) {
            return b.Texto(boton) && b.Serie(cgi::NoMayor, 0) && b.Texto("></TD><TD>") &&
                   b.Serie(cgi::NoMenor, 0, &codigo) && b.Texto("</TD>");
          }))
        return false;
      r.push_back(codigo);
      return true;
    });
    return r;
  }
  void Publico(bool on) {
    std::string ini = site->Read("yrweb.ini");
    const std::size_t at = ini.find("CATALOGO=");
    ini.replace(at, 10, on ? "CATALOGO=S" : "CATALOGO=N");
    site->Write("yrweb.ini", ini);
  }
  std::unique_ptr<Site> site;
  std::map<std::string, std::string> ahora;
};

TEST_P(Catalogo, SectionTreeOpensLevelByLevel) {
  const Answer a = Pide("CATALOGOL", "");
  ASSERT_EQ(a.status, 200) << a.body;
  EXPECT_NE(a.body.find("<TABLE class=\"seccion\" border=\"0\" cellspacing=\"0\" cellpadding=\"4\">"), std::string::npos)
      << a.body;
  std::string n8;
  for (int i = 0; i < 8; ++i) n8 += "&nbsp;";
  // Level 1 opens its group with a button; level 2 is hidden in group ZQ and opens ZQ_A; level 3 hidden in ZQ_A.
  EXPECT_NE(a.body.find("<tr><td>" + n8 + " <button type=\"button\" class=\"nivel\" aria-expanded=\"false\" "
                        "aria-label=\"Secciones de Zeta uno\" onclick=\"return visualiza('ZQ', this)\">"
                        "<img src=\"../public/images/uno.gif\" border=\"0\" alt=\"\"></button> <input type=\"image\" "
                        "src=\"../public/images/consulta.gif\" alt=\"Búsqueda en Zeta uno\" "_w
                        "onclick=\"seccion('ZQ\\x2D\\x2D')\"> Zeta uno </td></tr>\r\n"_w),
            std::string::npos)
      << a.body;
  EXPECT_NE(a.body.find("<tr data-grupo=\"ZQ\" style=\"display:none\"><td>" + n8 + n8 +
                        " <button type=\"button\" class=\"nivel\" aria-expanded=\"false\" aria-label=\"Secciones de "
                        "Zeta dos\" onclick=\"return visualiza('ZQ\\x5FA', this)\"><img src=\"../public/images/dos.gif\" "
                        "border=\"0\" alt=\"\"></button>"),
            std::string::npos);
  // The description is text, in the cell and in the hint.
  EXPECT_NE(a.body.find("<tr data-grupo=\"ZQ_A\" style=\"display:none\"><td>" + n8 + n8 + n8 +
                        " <img src=\"../public/images/tres.gif\" border=\"0\" alt=\"\"> <input type=\"image\" "
                        "src=\"../public/images/consulta.gif\" alt=\"Búsqueda en Zeta &lt;tres&gt;\" "_w
                        "onclick=\"seccion('ZQ\\x2DA\\x2DB')\"> Zeta &lt;tres&gt; </td></tr>"_w),
            std::string::npos);
}

TEST_P(Catalogo, TestListsOfASectionAndOfTheSearches) {
  struct {
    const char* campos;
    std::vector<std::string> codigos;
  } casos[] = {
      // Section path: every selectable test of the leaf, by description.
      {"SECTOR=zq-a-b", {"ZQT1", "ZQT2", "ZQ_5", "ZQT6"}},
      // Fewer than three parts compare the missing codes with empty texts; a fourth is ignored.
      {"SECTOR=ZQ-A", {}},
      {"SECTOR=ZQ-A-B-X", {"ZQT1", "ZQT2", "ZQ_5", "ZQT6"}},
      {"SECTOR=0", {}},
      // Code contained, OPCIONAL equal (not contained), phonetic key.
      {"BUSCADOR=qt", {"ZQT1", "ZQT2", "ZQT6"}},
      {"BUSCADOR=opz", {"ZQT1"}},
      {"BUSCADOR=OP", {}},
      // "_" and "%" are searched as typed, not as wildcards.
      {"BUSCADOR=ZQ_", {"ZQ_5"}},
      {"BUSCADOR=%25", {}},
      {"BUSCADOR=%27%3Cb%3E", {}},
  };
  for (const auto& c : casos) {
    const Answer a = Pide("MASPRUEBAS", c.campos);
    ASSERT_EQ(a.status, 200) << a.body;
    EXPECT_EQ(Codigos(a), c.codigos) << c.campos << "\n" << a.body;
    EXPECT_NE(a.body.find("<TR class=\"cablistado\"><TD></TD><TD></TD><TD>Código</TD><TD>Descripción</TD>"_w
                          "<TD>Opcional</TD><TD>Sección</TD></TR>"_w),
              std::string::npos);
  }
  // The phonetic search finds a test whose key matches the text's.
  EXPECT_EQ(Codigos(Pide("CATALOGOL", "BUSCADOR=XILOFONO")), std::vector<std::string>{"ZQT3"});
  // Checkboxes in the add-tests list, except for microbiology tests; icons by class; script arguments
  // escaped; the box and the icon say which test they are.
  const Answer a = Pide("MASPRUEBAS", "SECTOR=ZQ-A-B");
  EXPECT_NE(a.body.find("<TR class=\"impar\"><TD><input type=\"checkbox\" name=\"PRU-ZQT1\" id=\"ZQT1\" "
                        "value=\"Zeta alfa\" aria-label=\"ZQT1 Zeta alfa\"></TD><TD><input type=\"image\" "
                        "src=\"../public/images/prueba.gif\" border=\"0\" alt=\"Ficha de ZQT1\" "
                        "onclick=\"return prueba('ZQT1')\"></TD><TD>ZQT1</TD><TD>Zeta alfa</TD>"
                        "<TD align=\"right\">OPZ</TD><TD>Zeta &lt;tres&gt;</TD></TR>\r\n"),
            std::string::npos)
      << a.body;
  EXPECT_NE(a.body.find("src=\"../public/images/perfil.gif\" border=\"0\" alt=\"Ficha de ZQT2\" onclick=\"return prueba('ZQT2')\""),
            std::string::npos);
  EXPECT_NE(a.body.find("<TD></TD><TD><input type=\"image\" src=\"../public/images/prueba.gif\" border=\"0\" "
                        "alt=\"Ficha de ZQT6\" onclick=\"return prueba('ZQT6')\"></TD><TD>ZQT6</TD><TD>Zeta zeta 'q'</TD>"),
            std::string::npos);
  EXPECT_NE(a.body.find("onclick=\"return prueba('ZQ\\x5F5')\""), std::string::npos);
}

TEST_P(Catalogo, SectionWhoseUnusedLevelsAreDashesAndEmptyResults) {
  // Laboratories mark an unused section level with "-", which is also the
  // separator of the tree's section path: "ZR----" is the section ZR,-,-.
  site->Sql(std::string("INSERT INTO SECCION (SECCION1,SECCION2,SECCION3,DESCRIPCION,GRUPO,BAJA) VALUES "
                        "('ZR','-','-','Erre',905,") + kLive + ")");
  site->Sql(std::string("INSERT INTO PRUEBAS (CODIGO,DESCRIPCION,CLASE,MUESTRA,SELECCIONABLE,SECCION1,SECCION2,"
                        "SECCION3,ALTA,BAJA) VALUES ('ZRT1','Erre uno','1','S','S','ZR','-','-',"
                        "'2020-01-01 00:00:00',") + kLive + ")");
  const Answer arbol = Pide("CATALOGOL", "");
  // The site writes empty keys as "-" (SQLNULO): ZR,-,- is a first-level section, shown and opening ZR.
  std::string n8;
  for (int i = 0; i < 8; ++i) n8 += "&nbsp;";
  EXPECT_NE(arbol.body.find("<tr><td>" + n8 + " <button type=\"button\" class=\"nivel\" aria-expanded=\"false\" "
                            "aria-label=\"Secciones de Erre\" onclick=\"return visualiza('ZR', this)\">"
                            "<img src=\"../public/images/uno.gif\" border=\"0\" alt=\"\"></button> <input type=\"image\" "
                            "src=\"../public/images/consulta.gif\" alt=\"Búsqueda en Erre\" "_w
                            "onclick=\"seccion('ZR\\x2D\\x2D\\x2D\\x2D')\"> Erre </td></tr>"),
            std::string::npos)
      << arbol.body;
  EXPECT_EQ(Codigos(Pide("MASPRUEBAS", "SECTOR=ZR----")), std::vector<std::string>{"ZRT1"});
  EXPECT_EQ(Codigos(Pide("MASPRUEBAS", "SECTOR=zr----")), std::vector<std::string>{"ZRT1"});
  // An empty result says so.
  for (const char* campos : {"BUSCADOR=NADA", "SECTOR=ZQ-A"}) {
    const Answer a = Pide("MASPRUEBAS", campos);
    EXPECT_TRUE(Codigos(a).empty()) << campos;
    EXPECT_NE(a.body.find("Ninguna prueba coincide con la búsqueda"_w), std::string::npos) << campos << a.body;
  }
  EXPECT_EQ(Pide("MASPRUEBAS", "SECTOR=ZQ-A-B").body.find("Ninguna prueba"), std::string::npos);
}

TEST_P(Catalogo, TestHelpShowsRangesAndOnlyAProfileHasComponents) {
  site->Sql("UPDATE PRUEBAS SET ITEMS='\\\\\\70\\110\\\\N\\' WHERE CODIGO='ZQT1'");
  site->Sql("UPDATE PRUEBAS SET ITEMS='ZQT1' WHERE CODIGO='ZQT2'");
  site->Write("CATALOGO2.HTM", "<p><#_VALREF></p>|<#_COMPO>|");
  const Answer t = Pide("AYUDAPRUEBAS", "CODIGO=ZQT1");
  EXPECT_EQ(t.body.find('\\'), std::string::npos) << t.body;
  EXPECT_NE(t.body.find("<p><code>(70 - 110)</code></p>||"), std::string::npos) << t.body;
  const Answer p = Pide("AYUDAPRUEBAS", "CODIGO=ZQT2");
  EXPECT_NE(p.body.find("<p></p>|<table border=\"1\""), std::string::npos) << p.body;
  EXPECT_NE(p.body.find("src=\"../public/images/prueba.gif\" alt=\"Ficha de ZQT1\" onclick=\"return verprueba('ZQT1')\""),
            std::string::npos);
}

TEST_P(Catalogo, PublishedAndFullFormsWithTheSwitch) {
  // CATALOGOL shows the published form, MASPRUEBAS (LISTACAT2) the selectable tests.
  EXPECT_EQ(Codigos(Pide("CATALOGOL", "SECTOR=ZQ-A-B")), (std::vector<std::string>{"ZQT1", "ZQT3"}));
  EXPECT_EQ(Codigos(Pide("MASPRUEBAS", "SECTOR=ZQ-A-B")), (std::vector<std::string>{"ZQT1", "ZQT2", "ZQ_5", "ZQT6"}));
  Publico(false);
  EXPECT_EQ(Codigos(Pide("CATALOGOL", "SECTOR=ZQ-A-B")), (std::vector<std::string>{"ZQT1", "ZQT2", "ZQ_5", "ZQT6"}));
  EXPECT_EQ(Codigos(Pide("MASPRUEBAS", "SECTOR=ZQ-A-B")), (std::vector<std::string>{"ZQT1", "ZQT2", "ZQ_5", "ZQT6"}));
  // Without the add-tests action no row has a checkbox.
  EXPECT_EQ(Pide("CATALOGOL", "SECTOR=ZQ-A-B").body.find("type=\"checkbox\""), std::string::npos);
}

TEST_P(Catalogo, MicrobiologyListHasABoxInEveryRow) {
  site->Sql("UPDATE PRUEBAS SET SELECCIONABLE='S' WHERE CODIGO='ZQT3'");
  const Answer a = Pide("MASMICRO", "");
  const std::vector<std::string> codigos = Codigos(a);
  EXPECT_NE(std::find(codigos.begin(), codigos.end(), "ZQT3"), codigos.end()) << a.body;
  EXPECT_NE(std::find(codigos.begin(), codigos.end(), "ZQT6"), codigos.end());
  EXPECT_EQ(std::find(codigos.begin(), codigos.end(), "ZQT1"), codigos.end());
  EXPECT_NE(a.body.find("name=\"PRU-ZQT3\" id=\"ZQT3\" value=\"Zeta gamma\""), std::string::npos);
}

TEST_P(Catalogo, RequestedTestLabelsInThePatientRequests) {
  site->Sql("INSERT INTO PACIENTE (PID,APE1,BAJA) VALUES ('ZP1','ZETA'," + std::string(kLive) + ")");
  const std::string buzon = "INSERT INTO BUZON (LOCALIZADOR,ESTADO,FECHA,QUIEN,DEMO0,PID,PRUEBAS) VALUES ";
  site->Sql(buzon + "('X00000017',1,20240105,'C01','C01','ZP1','+ZQT1\\X\\+ZQT2@ZQT3\\')");
  site->Sql(buzon + "('X00000018',1,20240104,'C01','C01','ZP1','+ZQT6\\\\+ZQT1\\')");
  site->Sql(buzon + "('X00000019',1,20240103,'C01','C01','ZP1','+NOHAY\\')");
  const Answer a = Pide("HISTORIA", "PID=ZP1", "C01");
  ASSERT_EQ(a.status, 200) << a.body;
  const std::string span = "<span class=\"pruebas\" onmouseout=\"unresalta()\" onmouseover=\"resalta()\"";
  // +A, X, +B: the labels of A and B only.
  EXPECT_NE(a.body.find(span + " onclick=\"VisualizaPrueba('ZQT1')\" title=\"Zeta alfa\">ZQT1</span> , " + span +
                        " onclick=\"VisualizaPrueba('ZQT2')\" title=\"Zeta beta en Zeta gamma\">ZQT2@ZQT3</span>"),
            std::string::npos)
      << a.body;
  // An empty second item ends the list.
  EXPECT_NE(a.body.find("title=\"Zeta zeta 'q'\">ZQT6</span></td>"), std::string::npos);
  EXPECT_NE(a.body.find("title=\"NOHAY no encontrado\">NOHAY</span>"), std::string::npos);
  // A session that may not open the catalogue entry gets the codes with their
  // hints but no link to it.
  site->Sql("UPDATE WEBGRUPOS SET PARAMETROS=REPLACE(PARAMETROS,'CATALOGO=S','CATALOGO=N') WHERE CODIGO='C01'");
  const Answer sin = Pide("HISTORIA", "PID=ZP1", "C01");
  ASSERT_EQ(sin.status, 200) << sin.body;
  EXPECT_NE(sin.body.find("<span class=\"pruebas\" title=\"Zeta alfa\">ZQT1</span>"), std::string::npos) << sin.body;
  EXPECT_EQ(sin.body.find("VisualizaPrueba("), std::string::npos);
  EXPECT_EQ(Pide("AYUDAPRUEBAS", "CODIGO=ZQT1", "C01").body.find("ZQT1"), std::string::npos);
  site->Sql("UPDATE WEBGRUPOS SET PARAMETROS=REPLACE(PARAMETROS,'CATALOGO=N','CATALOGO=S') WHERE CODIGO='C01'");
  // With TipoWeb NoPruebas every tests cell reads "&nbsp;".
  site->Write("nucleus.ini", site->Read("nucleus.ini") + "\r\nTipoWeb=NoPruebas\r\n");
  const Answer b = Pide("HISTORIA", "PID=ZP1", "C01");
  EXPECT_EQ(b.body.find("class=\"pruebas\""), std::string::npos);
  EXPECT_EQ(cgi::CadaLectura(b.body, "<td align=\"left\">&nbsp;</td>", [](Lectura&) { return true; }), 3u) << b.body;
}

INSTANTIATE_TEST_SUITE_P(Bases, Catalogo, testing::Values(Base::SQLite, Base::PostgreSQL),
                         [](const testing::TestParamInfo<Base>& i) { return std::string(cgi::NombreBase(i.param)); });

}  // namespace
