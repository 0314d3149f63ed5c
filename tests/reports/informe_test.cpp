// The report documents built from the demo analyses: golden fragments of the
// markup (document head, section headers and footers, tables with each
// header variant, paragraph and page directives, the locked and the
// nothing-to-report documents), the not-available answers, bad input, and
// one report laid out to PDF and read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>

#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"
#include "tests/reports/DemoInforme.h"

using informe::DemoInforme;

namespace {

// The lines of the document that are directives or section marker tags.
std::vector<std::string> Directivas(const std::string& doc) {
  std::vector<std::string> out;
  const std::regex marca("</?X[0-9]>");
  for (const std::string& l : TStringList(doc))
    if (l.rfind("<!--ZENTA", 0) == 0 || std::regex_match(l, marca)) out.push_back(l);
  return out;
}

bool Contiene(const std::string& doc, const std::string& part) { return doc.find(part) != std::string::npos; }

const char* const kTabla = "<TABLE WIDTH=\"100%\" CELLPADDING=\"3\">\r\n";

}  // namespace

TEST_P(DemoInforme, DocumentHeadIsTheRootHeaderWithItsTokens) {
  const std::string doc = Informe("99101");
  const std::string cabeza = std::string(
      "<HTML>\r\n<HEAD>\r\n<TITLE>Informe 99101</TITLE>\r\n</HEAD>\r\n<BODY>\r\n<!--ZENTA CAB-->\r\n"_w
      "<CENTER><H2>Laboratorio de Análisis Clínicos</H2></CENTER>\r\n"_w
      "<TABLE WIDTH=\"100%\"><TR><TD>Paciente: <XP APELLIDOS>MARÍN SOLER</XP>, <XP NOMBRE>ROSA</XP></TD>"_w
      "<TD>Historia: <XP PID>900010</XP></TD></TR>\r\n"_w
      "<TR><TD>Análisis <XA SID=99101>99101</XA> del <XA FECHA=20240612>12/Jun/2024</XA></TD>"_w
      // A provisional result: the report is headed provisional.
      "<TD>Informe ORIGINAL&nbsp;(provisional)</TD></TR>\r\n"_w
      "<TR><TD COLSPAN=2><HR></TD></TR></TABLE>\r\n<!--ZENTA /CAB-->\r\n"_w
      "<X1>\r\n<CENTER><H3>Hematología</H3></CENTER><BR>\r\n</X1>\r\n"_w);
  EXPECT_EQ(doc.substr(0, cabeza.size()), cabeza);
  const std::string pie = "<BR><CENTER><SMALL>Fin del informe <XA SID=99101>99101</XA></SMALL></CENTER>\r\n\r\n"
                          "</BODY>\r\n</HTML>\r\n";
  ASSERT_GE(doc.size(), pie.size());
  EXPECT_EQ(doc.substr(doc.size() - pie.size()), pie);
  EXPECT_TRUE(b_->Salida.ConCheck);
  EXPECT_TRUE(b_->Lineas.HayAcreditadas);
  EXPECT_EQ(b_->Cursor.Escritos, 17);  // every line but the hidden PCR
  EXPECT_EQ(
      b_->Impresas.ClavesImpresas,
      "'HB','HTO','LEU','PLAQ','TP','INR','PCR','GLU','CREA','COL','TG','HDL','NA','K','TSH','HBSAG','PH','DENS'");
  EXPECT_TRUE(b_->Lineas.Orden.empty());
  EXPECT_TRUE(b_->Lineas.Items.empty());
}

TEST_P(DemoInforme, CallerHeaderAndSignatureComment) {
  TDMImprime& b = Carga("99101");
  n_->FIRMAPDF = "<IMG SRC=\"firma.bmp\">";
  b.Encargo.CabeceraDestino = "  <P>Cabecera [ANALISIS]</P>  \r\n<!--firmaPDF-->\r\n\r\n";
  b.Encargo.PieDestino = "<P>Pie</P>";
  b.GeneraHTML(false, false, false, false, true);
  const std::string doc = b.GetHTML();
  EXPECT_TRUE(Contiene(doc, "<BODY>\r\n  <P>Cabecera <XA SID=99101>99101</XA></P>\r\n<IMG SRC=\"firma.bmp\">\r\n<X1>\r\n"))
      << doc.substr(0, 400);
  EXPECT_TRUE(Contiene(doc, "</TABLE>\r\n<!--ZENTA /PARRAFO-->\r\n<P>Pie</P>\r\n\r\n</BODY>\r\n</HTML>\r\n"));
  EXPECT_FALSE(Contiene(doc, "Fin del informe"));
}

TEST_P(DemoInforme, SectionHeadersFootersAndTables) {
  const informe::ParametroDeSeccion coagulacion(n_, "HEM", "COA", "HDR=N");
  const std::string doc = Informe("99101");
  // Built-in headings by level, the lipids' own heading, a footer of level 2.
  EXPECT_TRUE(Contiene(doc, std::string("<X2>\r\n<H4>Coagulación</H4><BR>\r\n</X2>\r\n"_w)));
  EXPECT_TRUE(Contiene(doc, std::string("<X2>\r\n<H4><I>Perfil lipídico</I></H4>\r\n</X2>\r\n"_w)));
  EXPECT_TRUE(Contiene(doc, "<X7>\r\n<SMALL>Iones en suero</SMALL>\r\n</X7>\r\n"));
  // A header of a single blank counts as none: the built-in heading.
  EXPECT_TRUE(Contiene(doc, std::string("<X1>\r\n<CENTER><H3>Serología</H3></CENTER><BR>\r\n</X1>\r\n"_w)));

  // The default columns with the default header row.
  EXPECT_TRUE(Contiene(doc, std::string("</X1>\r\n") + kTabla +
                                "<TR BGCOLOR=\"#DDDDDD\"><TH ALIGN=\"LEFT\">&nbsp;<xx>Prueba</xx>&nbsp;</TH>"
                                "<TH ALIGN=\"RIGHT\">&nbsp;<xx>Resultado</xx>&nbsp;</TH><TH ALIGN=\"LEFT\">&nbsp;"
                                "<xx>Unidades</xx>&nbsp;</TH><TH ALIGN=\"CENTER\">&nbsp;&nbsp;</TH><TH ALIGN=\"CENTER\">"
                                "&nbsp;<xx>Valores de referencia</xx>&nbsp;</TH></TR>\r\n"));
  // One row: accredited title with its subtitle, value, units, empty mark, references.
  EXPECT_TRUE(Contiene(
      doc, std::string("<TR VALIGN=\"TOP\"><TD ALIGN=\"LEFT\">&nbsp;<XT HB>Hemoglobina (^)<BR>&nbsp;&nbsp;&nbsp;"_w
                      "<FONT SIZE=-1><I>(Método fotométrico)</I></FONT></XT>&nbsp;</TD><TD ALIGN=\"RIGHT\">&nbsp;"_w
                      "<XR HB=20240612123000>12.6</XR>&nbsp;</TD><TD ALIGN=\"LEFT\">&nbsp;<XU HB>g/dL</XU>&nbsp;</TD>"_w
                      "<TD ALIGN=\"CENTER\">&nbsp;<B></B>&nbsp;</TD><TD ALIGN=\"CENTER\"><FONT SIZE=\"-1\">"_w
                      "<XV HB>(12 - 16)</XV></FONT></TD></TR>\r\n"_w)));
  // A pathological value: bold value and the root's high mark; units with a superscript.
  EXPECT_TRUE(Contiene(doc, "<XR LEU=20240612123000><B>11.80</B></XR>"));
  EXPECT_TRUE(Contiene(doc, "<XF LEU>(+)</XF>"));
  EXPECT_TRUE(Contiene(doc, std::string("<XU LEU>x10<sup>3</sup>/µL</XU>"_w)));
  // HDR "N": no header row, the table (coagulation's fixed columns) between
  // the two CABECERA directives.
  EXPECT_TRUE(Contiene(doc, std::string("</X2>\r\n<!--ZENTA TABLA CABECERA=\"0\"-->\r\n") + kTabla +
                                "<TR VALIGN=\"TOP\"><TD ALIGN=\"LEFT\" WIDTH=40%>&nbsp;<XT TP>"))
      << doc.substr(doc.find("<XT TP>") > 300 ? doc.find("<XT TP>") - 300 : 0, 400);
  EXPECT_TRUE(Contiene(doc, "</TR>\r\n</TABLE>\r\n<!--ZENTA TABLA CABECERA=\"1\"-->\r\n"));
  // The section's own columns and header start.
  EXPECT_TRUE(Contiene(doc, std::string(kTabla) + "<TR BGCOLOR=\"#CCE0FF\"><TH ALIGN=\"LEFT\" WIDTH=40%>&nbsp;"
                                                  "<xx>Prueba</xx>&nbsp;</TH><TH ALIGN=\"RIGHT\" WIDTH=15%>"));
  // The comment of a line in the table: a row of its own.
  EXPECT_TRUE(Contiene(doc, "<TR><TD COLSPAN=\"5\"><BLOCKQUOTE><XC GLU=20240612123000>Paciente no en ayunas</XC>"
                            "</BLOCKQUOTE></TD></TR>\r\n"));
  // Serology's textual lines by their own templates (MODOTABLA 1): a
  // paragraph each, no table head over them.
  const std::string hbsag("<P><B><XT HBSAG>Antígeno de superficie de hepatitis "_w
                          "B</XT></B>: <XR HBSAG=20240612123000>Negativo</XR> </P>\r\n"_w);
  EXPECT_TRUE(Contiene(doc, hbsag));
  EXPECT_FALSE(Contiene(doc, "<TR><TD COLSPAN=\"5\">\r\n" + hbsag));
  // In a section without it, a textual line inside the table spans every column.
  const char* const serologia = "UPDATE SECCION SET PARAMS=REPLACE(PARAMS, '%s', '%s') WHERE SECCION1='SER'";
  n_->EjecutaQuery(Format(serologia, "MODOTABLA=1", "MODOTABLA=0"), false);
  const std::string tabla = Informe("99101");
  n_->EjecutaQuery(Format(serologia, "MODOTABLA=0", "MODOTABLA=1"), false);
  EXPECT_TRUE(Contiene(tabla, "<TR><TD COLSPAN=\"5\">\r\n" + hbsag + "</TD></TR>\r\n"));
  // Lines by their own templates (MODOTABLA 1), each a paragraph (PAGINA 3):
  // bold and the mark only on a value out of its range.
  EXPECT_TRUE(Contiene(doc, "<!--ZENTA PARRAFO-->\r\n<P><XT NA>Sodio (^)</XT>: <XR NA=20240612123000>139</XR> "
                            "<XU NA>mmol/L</XU> <XV NA>(135 - 145)</XV> </P>\r\n<!--ZENTA /PARRAFO-->\r\n"));
  EXPECT_TRUE(Contiene(doc, "<P><XT K>Potasio (^)</XT>: <XR K=20240612123000><B>5.6</B></XR> "
                            "<XU K>mmol/L</XU> <XV K>(3.5 - 5.1)</XV> <XF K>(+)</XF></P>"));
  // The provisional result gets the root's NOMPROVISIONAL.
  EXPECT_TRUE(Contiene(doc, std::string("<XT TG>Triglicéridos (^) (provisional)</XT>"_w)));
  // The hidden line writes nothing.
  EXPECT_FALSE(Contiene(doc, "<XT PCR>"));
}

TEST_P(DemoInforme, ParagraphAndPageDirectivesBySectionPage) {
  const informe::PaginasDeSeccion paginas(n_);
  const informe::ParametroDeSeccion coagulacion(n_, "HEM", "COA", "HDR=N");
  const std::string doc = Informe("99101");
  const std::string P = "<!--ZENTA PARRAFO-->", FP = "<!--ZENTA /PARRAFO-->", PAG = "<!--ZENTA PAG-->",
                    T0 = "<!--ZENTA TABLA CABECERA=\"0\"-->", T1 = "<!--ZENTA TABLA CABECERA=\"1\"-->";
  const std::vector<std::string> esperado = {
      "<!--ZENTA CAB-->", "<!--ZENTA /CAB-->",            // the page header of the root section
      "<X1>", "</X1>",                                    // HEM, PAGINA 0, first section: nothing
      P, "<X2>", "</X2>", T0, T1,                         // COA, PAGINA 0: a paragraph
      FP, PAG, "<X1>", "</X1>",                           // BIO, PAGINA 1: a page break
      P, "<X2>", "</X2>",                                 // LIP, PAGINA 0
      FP, "<X2>", "</X2>", P, FP, P, FP, "<X7>", "</X7>",  // ION, PAGINA 3: a paragraph per line
      PAG, "<X1>", "</X1>",                               // HOR, PAGINA 2
      PAG, "<X1>", "</X1>", P, FP,                        // SER, PAGINA 3
      "<X1>", "</X1>", PAG, PAG,                          // ORI, PAGINA 4: a page break per line
  };
  EXPECT_EQ(Directivas(doc), esperado);
}

// The transition table of the paragraph state, for every state and PAGINA.
TEST_P(DemoInforme, ParagraphStateTransitions) {
  const informe::PaginasDeSeccion paginas(n_);
  TDMImprime& b = Carga("99101");
  b.Textos.CargaIdioma(b.Nucleo);
  b.HazCabG();
  // Sections of the demo with PAGINA 0 to 4.
  const char* secciones[] = {"HEM", "BIO", "HOR", "SER", "ORI"};
  const std::string P = "<!--ZENTA PARRAFO-->\r\n", FP = "<!--ZENTA /PARRAFO-->\r\n", G = "<!--ZENTA PAG-->\r\n";
  struct Celda {
    std::string texto;
    int estado;
  };
  const Celda tabla[7][5] = {
      {{"", 6}, {"", 6}, {"", 2}, {"", 3}, {"", 5}},
      {{FP + P, 1}, {FP + G, 6}, {FP + G, 2}, {FP, 3}, {FP, 4}},
      {{G + P, 1}, {G, 6}, {G, 2}, {G, 3}, {"", 4}},
      {{P, 1}, {G, 6}, {G, 2}, {"", 3}, {"", 4}},
      {{G + P, 1}, {G, 6}, {G, 2}, {G, 3}, {"", 4}},
      {{P, 1}, {G, 6}, {G, 2}, {"", 3}, {"", 4}},
      {{P, 1}, {G, 6}, {G, 2}, {"", 3}, {"", 4}},
  };
  for (int s = 0; s <= 6; ++s)
    for (int p = 0; p <= 4; ++p) {
      SCOPED_TRACE("state " + std::to_string(s) + " PAGINA " + std::to_string(p));
      int estado = s;
      b.Salida.PARSER.Inicializa();
      b.CheckParrafo(estado, secciones[p], "", "");
      EXPECT_EQ(b.GetHTML(), tabla[s][p].texto);
      EXPECT_EQ(estado, tabla[s][p].estado);
    }
}

TEST_P(DemoInforme, LockedAnalysisGivesOnlyTheLockedPage) {
  const std::string doc = Informe("99004");
  const std::string pagina =
      "<!DOCTYPE html><html lang=\"es\"><head><meta charset=\"windows-1252\"><title>Análisis bloqueado</title>"_w
      "</head><body><main><h2>Análisis bloqueado</h2><p>Consulte con el laboratorio.</p></main></body></html>"_w;
  EXPECT_EQ(doc, pagina + "\r\n");
  EXPECT_TRUE(b_->Lineas.Items.empty());
  // Without the site's page, the built-in one.
  n_->EjecutaQuery("UPDATE LOCAL SET LIBRE='' WHERE BLOQUE='HOJAS' AND ITEMS='BLOQUEO'", false);
  const std::string defecto = Informe("99004");
  n_->EjecutaQuery("UPDATE LOCAL SET LIBRE=:L WHERE BLOQUE='HOJAS' AND ITEMS='BLOQUEO'", false,
                   {Param("L", pagina)});
  EXPECT_EQ(defecto, std::string("<html><body><h2>Análisis Bloqueado</h2></body></html>\r\n"_w));
}

TEST_P(DemoInforme, NothingToReportDocument) {
  const std::string doc = Informe("99102");
  EXPECT_EQ(doc, std::string(
                     "<HTML>\r\n<HEAD>\r\n<TITLE>Informe 99102</TITLE>\r\n</HEAD>\r\n<BODY>\r\n<!--ZENTA CAB-->\r\n"_w
                     "<CENTER><H2>Laboratorio de Análisis Clínicos</H2></CENTER>\r\n"_w
                     "<TABLE WIDTH=\"100%\"><TR><TD>Paciente: <XP APELLIDOS>MARÍN SOLER</XP>, <XP NOMBRE>ROSA</XP></TD>"_w
                     "<TD>Historia: <XP PID>900010</XP></TD></TR>\r\n"_w
                     "<TR><TD>Análisis <XA SID=99102>99102</XA> del <XA FECHA=20240612>12/Jun/2024</XA></TD>"_w
                     "<TD>Informe ORIGINAL</TD></TR>\r\n"_w
                     "<TR><TD COLSPAN=2><HR></TD></TR></TABLE>\r\n<!--ZENTA /CAB-->\r\n"_w
                     "<CENTER><H1><XX>¡Nada que informar!</XX></H1></CENTER>\r\n"_w
                     "<BR><CENTER><SMALL>Fin del informe <XA SID=99102>99102</XA></SMALL></CENTER>\r\n\r\n"_w
                     "</BODY>\r\n</HTML>\r\n"_w));
  EXPECT_EQ(b_->Impresas.ClavesImpresas, "");
}

TEST_P(DemoInforme, EnglishReportPrintedBefore) {
  n_->CargaAnalisis("99103", informe::kFecha);
  const std::string doc = Informe("99103");
  EXPECT_TRUE(Contiene(doc, "<CENTER><H2>Clinical Laboratory</H2></CENTER>\r\n"));
  EXPECT_TRUE(Contiene(doc, "<TD>History: <XP PID>900010</XP></TD>"));
  EXPECT_TRUE(Contiene(doc, "<TD>Report EXTENDED</TD></TR>\r\n"));
  EXPECT_TRUE(Contiene(doc, "<P>Print 2; tests no longer requested:  UREA </P>"));
  EXPECT_TRUE(Contiene(doc, "<CENTER><H3>Haematology</H3></CENTER>"));
  EXPECT_TRUE(Contiene(doc, "<xx>Test</xx>"));
  EXPECT_TRUE(Contiene(doc, "<xx>Reference values</xx>"));
  EXPECT_TRUE(Contiene(doc, "<XT GLU>Glucose (^)&nbsp;(changed on 12/06/2024 12:30:00)</XT>"));
  EXPECT_TRUE(Contiene(doc, "<XR HBSAG=20240612123000>Negative</XR>"));
  EXPECT_TRUE(Contiene(doc, "End of report"));
}

TEST_P(DemoInforme, UnknownTokensLabelsAndJumps) {
  // Unknown tokens answer their own text; labels nothing; jumps skip.
  TDMImprime& b = Carga("99101");
  b.Encargo.CabeceraDestino = "<P>[Token raro] [#ETIQUETA]a[!FIN]b[#FIN]c [<]</P>";
  b.GeneraHTML(false, false, false, false, true);
  EXPECT_TRUE(Contiene(b.GetHTML(), "<P>[Token raro] a<!--#FIN!-->c &lt;</P>\r\n")) << b.GetHTML().substr(0, 300);

  // A jump back to an earlier label loops at most 300 times in a report.
  TDMImprime& b2 = Carga("99102");
  b2.Encargo.CabeceraDestino = "<P>[#OTRA]x[!OTRA]</P>";
  b2.GeneraHTML(false, false, false, false, true);
  const std::string doc = b2.GetHTML();
  std::size_t saltos = 0;
  for (std::size_t p = doc.find("<!--#OTRA!-->"); p != std::string::npos; p = doc.find("<!--#OTRA!-->", p + 1)) ++saltos;
  EXPECT_EQ(saltos, 300u);
  EXPECT_EQ(b2.Cursor.Saltos, 300);
  EXPECT_TRUE(Contiene(doc, "<!--#OTRA!-->x</P>\r\n"));
}

TEST_P(DemoInforme, BadInputGivesACompleteDocument) {
  // Section rules that point at each other and at tests the analysis lacks,
  // a header with an unclosed bracket, a column table of no known column.
  struct Restaura {
    TNucleus& n;
    ~Restaura() {
      n.EjecutaQuery("UPDATE SECCION SET PARAMS='PAGINA=0' || :NL || 'TITULO.INGLES=Haematology', CABECERA=NULL "
                     "WHERE SECCION1='HEM' AND SECCION2='-'",
                     false, {Param("NL", "\r\n")});
      n.EjecutaQuery("UPDATE SECCION SET IMPRESION=NULL WHERE SECCION1='HEM' AND SECCION2='COA'", false);
    }
  } restaura{*n_};
  n_->EjecutaQuery("UPDATE SECCION SET PARAMS=:P, CABECERA=:C WHERE SECCION1='HEM' AND SECCION2='-'", false,
                   {Param("P", "ADICIONALES=HB:HTO,HTO:HB,+PLAQ:NOEXISTE,ZZZ:*,LEU:GLU"), Param("C", "<B>[NOMBRE")});
  n_->EjecutaQuery("UPDATE SECCION SET IMPRESION=:I WHERE SECCION1='HEM' AND SECCION2='COA'", false,
                   {Param("I", "X\\P\\Nada\\-\\0\\I\\0")});
  TDMImprime& b = Carga("99101");
  // A result whose test has no catalogue row.
  n_->Resultados[1].PRUEBA = "NOCAT";
  b.Precarga(false, false, false);
  b.Adicionales();
  std::vector<std::string> claves;
  for (const auto& [clave, it] : b.Lineas.Orden) claves.push_back(clave);
  ASSERT_GE(claves.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(claves.begin(), claves.begin() + 6),
            (std::vector<std::string>{"NOCAT", "HB", "PLAQ", "PLAQ", "LEU", "TP"}));

  TDMImprime& b2 = Carga("99101");
  n_->Resultados[1].PRUEBA = "NOCAT";
  b2.GeneraHTML(false, false, false, false, true);
  const std::string doc = b2.GetHTML();
  EXPECT_EQ(doc.substr(doc.size() - 18), "</BODY>\r\n</HTML>\r\n");
  EXPECT_TRUE(Contiene(doc, "<XT NOCAT>NOCAT</XT>"));
  // The header's text after the unclosed bracket is dropped, the document goes on.
  EXPECT_TRUE(Contiene(doc, "<X1>\r\n<B>"));
  EXPECT_FALSE(Contiene(doc, "[NOMBRE"));
  EXPECT_FALSE(Contiene(b2.Impresas.ClavesImpresas, "NOCAT"));
  EXPECT_FALSE(Contiene(doc, "<XT TP>"));  // no columns: the table lines write nothing
}

TEST_P(DemoInforme, MissingRootSectionKeepsTheDefaults) {
  // No live root section row (for this test only).
  const std::string raiz = " WHERE SECCION1='' AND SECCION2='-' AND SECCION3='-'";
  n_->EjecutaQuery("UPDATE SECCION SET BAJA=ALTA" + raiz + " AND BAJA=" + n_->T3000, false);
  struct Restaura {
    TNucleus& n;
    std::string donde;
    ~Restaura() { n.EjecutaQuery("UPDATE SECCION SET BAJA=" + n.T3000 + donde + " AND BAJA=ALTA", false); }
  } restaura{*n_, raiz};
  TDMImprime& b = Carga("99101");
  b.GeneraHTML(false, false, false, false, true);
  const std::string doc = b.GetHTML();
  // Without a row the root still gets the built-in heading, with an empty title.
  const std::string cabeza =
      "<HTML>\r\n<HEAD>\r\n<TITLE>Informe 99101</TITLE>\r\n</HEAD>\r\n<BODY>\r\n<CENTER><H2></H2></CENTER><BR>\r\n<X1>";
  EXPECT_EQ(doc.substr(0, cabeza.size()), cabeza);
  EXPECT_TRUE(Contiene(doc, "<XF LEU>*</XF>"));  // the default marks
  // No root footer after the last section's paragraph.
  const std::string fin = "</TABLE>\r\n<!--ZENTA /PARRAFO-->\r\n\r\n</BODY>\r\n</HTML>\r\n";
  EXPECT_EQ(doc.substr(doc.size() - fin.size()), fin);
  EXPECT_FALSE(Contiene(doc, "Fin del informe"));
}

TEST_P(DemoInforme, ReportLaidOutToPdfReadsBack) {
  const informe::PaginasDeSeccion saltos(n_);
  const std::string doc = Informe("99101");
  const std::string dir = s_->folder + "tmp/";
  files::ForceDirectories(dir);
  files::WriteWhole(dir + "informe.htm", doc);
  const std::string paginas =
      testdb::Ejecuta(std::string(YR_RENDER_MARKUP) + " " + dir + "informe.htm " + dir + "informe.pdf");
  EXPECT_GE(StrToIntDef(Trim(paginas), 0), 4);  // BIO and HOR start pages, ORI one per line
  const std::string texto = testdb::Ejecuta("pdftotext -layout " + dir + "informe.pdf -");
  for (const std::string& s1252 : std::vector<std::string>{"Laboratorio de Análisis Clínicos"_w, "Paciente: MARÍN SOLER, ROSA"_w, "Hematología"_w,
                        "Hemoglobina (^)", "(Método fotométrico)"_w, "12.6", "g/dL", "(12 - 16)", "Coagulación"_w,
                        "Paciente no en ayunas", "Perfil lipídico"_w, "Sodio (^): 139 mmol/L (135 - 145)",
                        "Iones en suero", "Negativo", "Fin del informe 99101"})
    EXPECT_NE(texto.find(cp1252::ToUtf8(s1252)), std::string::npos) << cp1252::ToUtf8(s1252);
  EXPECT_EQ(texto.find("<X"), std::string::npos);
  EXPECT_EQ(texto.find("ZENTA"), std::string::npos);
}

TEST_P(DemoInforme, MailAndDocumentParametersExpandedWithTheReport) {
  // EMAIL and PDF0 to PDF9 are expanded with the report's tokens; the
  // documents always make ten fields, an empty parameter an empty one.
  TDMImprime& b = Carga("99101");
  b.Encargo.ParametrosDestino =
      "EMAIL=informes+[EXTRA0]@lab.es\r\nPDF0=a-[EXTRA0].pdf\r\nPDF3=fijo.pdf\r\nPDF9=[EXTRA0]";
  b.GeneraHTML(false, false, false, false, true);
  EXPECT_EQ(b.Salida.Email, "informes+DNI@lab.es");
  EXPECT_EQ(b.Salida.PDFs, "a-DNI.pdf|||fijo.pdf||||||DNI|");
  TDMImprime& sin = Carga("99101");
  sin.GeneraHTML(false, false, false, false, true);
  EXPECT_EQ(sin.Salida.Email, "");
  EXPECT_EQ(sin.Salida.PDFs, "||||||||||");
}
