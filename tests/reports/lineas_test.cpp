// The driver's section rules that need other settings than the demo's
// (lines written again at the end of a section, sample headers, a first
// section with a page per line) and the texts of one result line.
#include <gtest/gtest.h>

#include "platform/text/Cp1252.h"
#include "reports/tokens/Valores.h"
#include "tests/reports/DemoInforme.h"

using informe::DemoInforme;

namespace {

std::size_t Veces(const std::string& doc, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t p = doc.find(part); p != std::string::npos; p = doc.find(part, p + 1)) ++n;
  return n;
}

}  // namespace

TEST_P(DemoInforme, LinesNoTokenPrintedAreWrittenAgainAtTheSectionEnd) {
  // MODOTABLA 2 through the root parameters: sections without their own
  // setting write lines by their own templates, then again as table rows.
  TDMImprime& b = Carga("99101");
  b.Encargo.ParametrosDestino = "MODOTABLA=2\r\nMARCAS=*";
  b.GeneraHTML(false, false, false, false, true);
  const std::string doc = b.GetHTML();
  EXPECT_EQ(Veces(doc, "<XR HB="), 1u);
  EXPECT_EQ(Veces(doc, "<XR PLAQ="), 1u);
  // The rows come after the lines, in one table closed before the next section.
  EXPECT_NE(doc.find("<TR VALIGN=\"TOP\"><TD ALIGN=\"LEFT\">&nbsp;<XT HB>"), std::string::npos);
  EXPECT_LT(doc.find("<XR PLAQ="), doc.find("<X2>"));
  // Lines written by their own templates print their value once (ION has MODOTABLA 1).
  EXPECT_EQ(Veces(doc, "<XR NA="), 1u);
  // A textual line whose value its template printed is not written again.
  EXPECT_EQ(Veces(doc, "<XR HBSAG="), 1u);
}

TEST_P(DemoInforme, SampleHeadersAndFootersAroundSections) {
  TDMImprime& b = Carga("99101");
  for (tResultado& r : n_->Resultados)
    if (r.PRUEBA == "GLU" || r.PRUEBA == "CREA") r.MUESTRA = "SUERO";
  b.GeneraHTML(false, false, false, false, true);
  const std::string doc = b.GetHTML();
  // NIVELMICRO 1: the sample header right after the first-level header, and
  // the first-level header again whenever the sample changes within it (the
  // hidden PCR copy opens the section, GLU brings the sample, COL drops it).
  const std::string cab = "<X1>\r\n<CENTER><H3>Bioquímica</H3></CENTER><BR>\r\n</X1>\r\n"_w;
  EXPECT_NE(doc.find(cab + "<X0>\r\n<CENTER><H5>Suero</H5></CENTER>\r\n</X0>\r\n"), std::string::npos);
  EXPECT_EQ(Veces(doc, cab), 3u);
  EXPECT_EQ(Veces(doc, "<X0>"), 1u);
  EXPECT_NE(doc.find("<XR GLU@SUERO="), std::string::npos);

  // NIVELMICRO 0: before the first-level header.
  TDMImprime& b0 = Carga("99101");
  for (tResultado& r : n_->Resultados)
    if (r.PRUEBA == "GLU" || r.PRUEBA == "CREA") r.MUESTRA = "SUERO";
  b0.Encargo.ParametrosDestino = "NIVELMICRO=0";
  b0.GeneraHTML(false, false, false, false, true);
  EXPECT_NE(b0.GetHTML().find("</X0>\r\n" + cab), std::string::npos);
}

TEST_P(DemoInforme, FirstSectionWithAPagePerLine) {
  // Only the urine tests, whose section asks for a page per line: the first
  // line gets no page break, each following one does.
  const informe::PaginasDeSeccion paginas(n_);
  TDMImprime& b = Carga("99101");
  b.Encargo.NoImprimir.SetText(
      "HB\r\nHTO\r\nLEU\r\nPLAQ\r\nTP\r\nINR\r\nGLU\r\nCREA\r\nPCR\r\nCOL\r\nHDL\r\nTG\r\nNA\r\nK\r\nHBSAG\r\nTSH");
  b.GeneraHTML(false, false, false, false, true);
  const std::string doc = b.GetHTML();
  EXPECT_EQ(Veces(doc, "<!--ZENTA PAG-->"), 1u);
  EXPECT_LT(doc.find("<XR PH="), doc.find("<!--ZENTA PAG-->"));
  EXPECT_LT(doc.find("<!--ZENTA PAG-->"), doc.find("<XR DENS="));
  // The table is closed after each line.
  EXPECT_EQ(Veces(doc, "\r\n</TABLE>\r\n"), 2u);
}

// The texts of one result line against the patient of the loaded analysis.
TEST_P(DemoInforme, ResultLineTexts) {
  TDMImprime& b = Carga("99101");
  b.HazCabG();
  tItemPrueba it;
  it.Clave = "X";
  it.ConValor = true;
  it.Items = "\\\\\\10\\20\\\\N\\";
  b.Lineas.ItemActual = &it;
  b.Encargo.MarcaPatologicos = true;
  struct Caso {
    const char* valor;
    const char* resultado;
    const char* marca;
    const char* valref;
  };
  b.Textos.Defectos.SetValue("DESVIAMOS", "60%");
  const std::string tabla = "<tt><table cellspacing=0 cellpadding=0><tr><td width=\"60%\">(10 - 20)</td><td valing=top>&nbsp;";
  const Caso casos[] = {
      {"9", "<B>9</B>", "(-)", "*[ &nbsp;] "},
      {"12", "12", "", " [* ] "},
      {"15", "15", "", " [ *] "},
      {"21", "<B>21</B>", "(+)", " [ &nbsp;]*"},
      {">100", "<B>&gt;100</B>", "(+)", " [ &nbsp;]*"},
      {"NEGATIVO", "NEGATIVO", "", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.valor);
    it.Valor = c.valor;
    EXPECT_EQ(b.HazResultado(false, true), c.resultado);
    EXPECT_EQ(b.HazPatologico(), c.marca);
    EXPECT_EQ(b.HazValRef(false), tabla + c.valref + "</td></tr></table></tt>");
  }
  // Units only after a numeric result; international units need UI units.
  it.Unidades = "10^3/mm^3";
  it.Valor = "12";
  EXPECT_EQ(b.HazUnidades(false), "10<sup>3</sup>/mm<sup>3</sup>");
  it.Valor = "NEGATIVO";
  EXPECT_EQ(b.HazUnidades(false), "");
  EXPECT_EQ(b.HazResultado(true, true), "");
  EXPECT_EQ(b.HazValRef(true), "");
  // Factor and decimals of the language's units.
  it.Factor = 0.5;
  it.Decimales = 1;
  EXPECT_EQ(b.HazFactor(">100", false), ">50.0");
  EXPECT_EQ(b.HazFactor("POSITIVO", false), "POSITIVO");
  it.Factor = 1.0;
  EXPECT_EQ(b.HazFactor("12.5", false), "12.5");
  // A line without value prints the pending text and no mark.
  it.ConValor = false;
  EXPECT_EQ(b.HazResultado(false, true), "Pendiente");
  EXPECT_EQ(b.HazPatologico(), "");
  // MARCAS "-" switches the marks off.
  it.ConValor = true;
  it.Valor = "9";
  b.Textos.Parametros.SetText("MARCAS=-");
  EXPECT_EQ(b.HazPatologico(), "");
  b.Lineas.ItemActual = nullptr;

  // Greek letters in catalogue titles and units with signs.
  EXPECT_EQ(b.TrataAlfa("[alfa]-amilasa [Beta] [omega]"),
            "<font face=\"Symbol\">a</font>-amilasa <font face=\"Symbol\">b</font> omega");
  EXPECT_EQ(TrataUnidades("m_2"), "m<sub>2</sub>");
  EXPECT_EQ(TrataUnidades(" mg/dL "), "mg/dL");
  EXPECT_EQ(TrataUnidades("a<b&c"), "abc");
}

// The external laboratories (by user code, or by test code with ExternoFijo)
// and their footnote numbers, and the signers' hierarchy.
TEST_P(DemoInforme, ExternalLaboratoriesAndHierarchy) {
  struct Restaura {
    TNucleus& n;
    ~Restaura() {
      AjustesProceso.ExternoFijo = false;
      n.EjecutaQuery("DELETE FROM CONSTS WHERE BLOQUE='IDUSR' AND ITEMS IN ('LABREF','LABDOS')", false);
      n.EjecutaQuery("UPDATE PRUEBAS SET LABEXTERNO=NULL WHERE CODIGO='TSH'", false);
    }
  } restaura{*n_};
  n_->EjecutaQuery("INSERT INTO CONSTS (BLOQUE, ITEMS, DESCRIPCION, VALORT) VALUES ('IDUSR', 'LABREF', "
                   "'Laboratorio de referencia', 'EXTERNO')",
                   false);
  n_->EjecutaQuery("INSERT INTO CONSTS (BLOQUE, ITEMS, DESCRIPCION, VALORT) VALUES ('IDUSR', 'LABDOS', "
                   "'Segundo laboratorio', 'EXTERNO')",
                   false);
  n_->EjecutaQuery("UPDATE PRUEBAS SET LABEXTERNO='Lab. referencia' WHERE CODIGO='TSH'", false);

  TDMImprime& b = Carga("99101");
  ASSERT_EQ(b.Firmantes.Externos.size(), 4u);  // with the two of the report blocks showcase
  EXPECT_NE(b.Firmantes.BuscaExterno("LABREF"), nullptr);
  ASSERT_EQ(b.Firmantes.Jerarquias.size(), 7u);
  EXPECT_EQ(b.Firmantes.Jerarquias.front(), (std::pair<std::string, int>{"AIBANEZ", 2}));
  EXPECT_EQ(b.Firmantes.Jerarquias.back(), (std::pair<std::string, int>{"TLOPEZ", 1}));

  // Two results of one external laboratory share its footnote number.
  b.HazCabG();
  b.Textos.Defectos.SetValue("EXTERNO", "S");
  b.Encargo.MarcaPatologicos = true;
  tItemPrueba a, c, d;
  for (tItemPrueba* it : {&a, &c, &d}) {
    it->ConValor = true;
    it->Valor = "5";
  }
  a.Clave = "A";
  a.Centro = "LABDOS";
  c.Clave = "C";
  c.Centro = "LABREF";
  d.Clave = "D";
  d.Centro = "LABDOS";
  b.Lineas.ItemActual = &a;
  EXPECT_EQ(b.HazResultado(false, true), "5 <sup>(1)</sup>");
  b.Lineas.ItemActual = &c;
  EXPECT_EQ(b.HazResultado(false, true), "5 <sup>(2)</sup>");
  b.Lineas.ItemActual = &d;
  EXPECT_EQ(b.HazResultado(false, true), "5 <sup>(1)</sup>");
  b.Lineas.ItemActual = nullptr;
  b.HazExterno();
  EXPECT_EQ(b.Firmantes.BuscaExterno("LABDOS")->nota, 0);

  AjustesProceso.ExternoFijo = true;
  TDMImprime& f = Carga("99101");
  ASSERT_EQ(f.Firmantes.Externos.size(), 1u);
  EXPECT_EQ(f.Firmantes.Externos[0].nombre, "TSH");
  EXPECT_EQ(f.Firmantes.Externos[0].valor, "Lab. referencia");
}
