// The token language in one-line templates against the demo analyses: each
// template is expanded by the builder's own expander after the report was
// made, so the lines, parameters and dictionary are the report's.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/text/Cp1252.h"
#include "platform/draw/Picture.h"
#include "render/barcode/Barcode.h"
#include "tests/reports/DemoInforme.h"

using informe::DemoInforme;

using informe::Linea;
using informe::LineaDe;
using informe::Prepara;
using informe::Veces;

TEST_P(DemoInforme, TokensInOneLineTemplates) {
  TDMImprime& b = Carga("99101");
  Prepara(b);
  b.Textos.Defectos.SetValue("DESVIAMOS", "50%");
  struct Caso {
    const char* plantilla;
    std::string esperado;
  };
  const std::string valref = "<tt><table cellspacing=0 cellpadding=0><tr><td width=\"50%\">";
  const Caso casos[] = {
      {"[ < ]|[>]", "&lt;|&gt;"},
      {"[NOMBRE] [apellido1]", "<XP NOMBRE>ROSA</XP> <XP APE1>MARÍN</XP>"_w},
      {"[HISTORIA]", "<XP PID>900010</XP>"},
      {"[SEXO]", "<XP SEXO=M>Mujer</XP>"},
      {"[ANALISIS]", "<XA SID=99101>99101</XA>"},
      {"[DEMO0]", "<XA DEMO0=C01>Centro de Salud Norte</XA>"},
      {"[DEMO1]", "<XA DEMO1=M002>Dr. Ibáñez Sáez</XA>"_w},
      {"[DEMO25]", "DEMO25"},
      {"[EXTRA0]|[EXTRA1]|[EXTRAX]", "DNI|&nbsp;|EXTRAX"},
      {"[Sin Token]", "[Sin Token]"},
      {"[x<y]", "[x&lt;y]"},
      // Result line fields by test code: value with its pathological mark,
      // units after a number, reference values with the deviation mark.
      {"[GLU:RESULTADO]", "<XR GLU=20240612123000><B>132</B></XR>"},
      {"[GLU:UNIDADES]|[GLU:UI_UNIDADES]|[GLU:UI_RESULTADO]", "<XU GLU>mg/dL</XU>||"},
      {"[GLU:PATOLOGICO]", "<XF GLU>(+)</XF>"},
      {"[GLU:VALREF]", "<XV GLU>" + valref + "(70 - 110)</td><td valing=top>&nbsp; [ &nbsp;]*</td></tr></table></tt></XV>"},
      {"[HBSAG:UNIDADES]", ""},
      {"[PSA:RESULTADO]|[PSA:DESCRIPCION]", "|<XT PSA>PSA</XT>"},
      // Formulas: a number, a syntax error, a test without a value.
      {"[=GLU*2]", "264.00"},
      {"[=GLU*]", "<B>*****</B>"},
      {"[=NOEXISTE+1]", "<B>*****</B>"},
      // Conditional jumps: true, false, error, and the empty reference values test.
      {"[?GLU>100:SI:NO:MAL]a[#NO]no[#SI]si[#MAL]mal", "<!--#SI?-->simal"},
      {"[?GLU<100:SI:NO:MAL]a[#SI]si[#NO]no[#MAL]mal", "<!--#NO?-->nomal"},
      {"[?GLU<<:SI:NO:MAL]a[#SI]si[#NO]no[#MAL]mal", "<!--#MAL?-->mal"},
      {"[?GLU>100:SI]a[#SI]si|[?GLU<100:SI]b", "<!--#SI?-->si|b"},
      {"[!NINGUNA]x", "<!--#NINGUNA!-->x"},
      {"[!]x", "x"},
      // Report state.
      {"[VERSION]", "1"},
      {"[MCT]", ""},
      {"[NINFORME]", "1"},
      {"[HORA_INICIAL]", "08:00:00"},
      {"[LABORATORIO]", "Laboratorio de Análisis Clínicos"_w},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.plantilla);
    EXPECT_EQ(Linea(b, c.plantilla), c.esperado);
  }
}

TEST_P(DemoInforme, TokenDemographicColumnEscapedInItsMarkerTag) {
  TDMImprime& b = Carga("99101");
  Prepara(b);
  n_->Adatos->demo[1] = "M\"><B>x";
  // A code without its description in the analysis prints a blank.
  n_->Adatos->demos[1] = "";
  EXPECT_EQ(Linea(b, "[DEMO1]"), "&nbsp;");
  n_->Adatos->demos[1] = "Centro";
  EXPECT_EQ(Linea(b, "[DEMO1]"), "<XA DEMO1=M&quot;&gt;&lt;B&gt;x>Centro</XA>");
}

TEST_P(DemoInforme, TokenJumpsStopAfterThreeHundred) {
  TDMImprime& b = Carga("99101");
  Prepara(b);
  b.Cursor.Saltos = 0;
  const std::string doc = Linea(b, "[#A]x[!A]");
  EXPECT_EQ(Veces(doc, "<!--#A!-->"), 300u);
  EXPECT_EQ(Veces(doc, "x"), 301u);
  // Later jump tokens of the same report answer nothing.
  EXPECT_EQ(Linea(b, "[!A]y[#A]"), "y");
  EXPECT_EQ(Linea(b, "[?1=1:A]y[#A]"), "y");
}

TEST_P(DemoInforme, TokenFormulaPendingAndIncompleteReport) {
  TDMImprime& b = Carga("99101");
  Prepara(b);
  ASSERT_NE(LineaDe(b, "GLU"), nullptr);
  // Nothing pending: the mode of the report stays.
  const std::string modo = Linea(b, "[MODO_INFORME]");
  EXPECT_NE(modo, "MODO_INFORME");
  EXPECT_EQ(Linea(b, "[INCOMPLETO]|[MODO_INFORME]"), "|" + modo);
  // A formula over a result that is not a value yet prints the pending text.
  LineaDe(b, "GLU")->ConValor = false;
  LineaDe(b, "GLU")->Valor.clear();
  EXPECT_EQ(Linea(b, "[=GLU*2]"), "Pendiente");
  EXPECT_EQ(Linea(b, "[=1+GLU]"), "Pendiente");

  struct Restaura {
    TNucleus& n;
    ~Restaura() { n.EjecutaQuery("UPDATE AVALOR SET STATUS='V' WHERE SID=99101 AND PRUEBA='TSH'", false); }
  } restaura{*n_};
  n_->EjecutaQuery("UPDATE AVALOR SET STATUS='P' WHERE SID=99101 AND PRUEBA='TSH'", false);
  const std::string inc = Linea(b, "[INCOMPLETO]");
  EXPECT_EQ(inc.rfind("Incompleto", 0), 0u) << inc;
  EXPECT_EQ(Linea(b, "[MODO_INFORME]"), "PARCIAL");
}

TEST_P(DemoInforme, TokenTubesTableAndTubeDates) {
  struct Restaura {
    TNucleus& n;
    ~Restaura() {
      n.EjecutaQuery("DELETE FROM MCT WHERE SID=99101", false);
      n.EjecutaQuery("DELETE FROM TUBOS WHERE CODIGO IN ('T1','T2')", false);
    }
  } restaura{*n_};
  const std::string fecha = informe::kFecha;
  n_->EjecutaQuery("INSERT INTO TUBOS (CODIGO, DESCRIPCION) VALUES ('T1', 'Tubo <rojo> & gel')", false);
  n_->EjecutaQuery("INSERT INTO MCT (SID, FECHA, TUBO, CUANDO, RECIBIDO) VALUES (99101, " + fecha +
                       ", 'T1', '2024-06-12 09:15:00', '2024-06-12 10:20:30')",
                   false);
  n_->EjecutaQuery("INSERT INTO MCT (SID, FECHA, TUBO, CUANDO, RECIBIDO) VALUES (99101, " + fecha +
                       ", 'T2', '2024-06-12 09:16:00', '2024-06-12 11:00:00')",
                   false);
  TDMImprime& b = Carga("99101");
  Prepara(b);
  const std::string mct = Linea(b, "[MCT]");
  EXPECT_EQ(mct.rfind("<table width=70%><tr><th>Tubo</th><th>Cuando</th></tr>\r\n<tr><td>Tubo &lt;rojo&gt; &amp; gel</td><td>", 0), 0u) << mct;
  EXPECT_NE(mct.find("<tr><td>T2</td><td>"), std::string::npos) << mct;
  EXPECT_EQ(mct.substr(mct.size() - 10), "</table>\r\n");
  EXPECT_EQ(Linea(b, "[HORA_TUBO]"), "10:20:30");
}

TEST_P(DemoInforme, RangeBarChartAndBarcodeTokensOfALine) {
  TDMImprime& b = Carga("99101");
  Prepara(b);
  // The range bar of a line named by its code.
  EXPECT_NE(Linea(b, "[GLU:BMP]").find(".bmp\" height=21>"), std::string::npos);
  // A chart token that names no test of the analysis is replaced by nothing.
  EXPECT_EQ(Linea(b, "[GRAFICO1]"), "");
  // A report variable that is empty gives no barcode.
  EXPECT_EQ(Linea(b, "[CBID nosuchvariable]"), "&nbsp;");
}

// [CBID name]: a Code 39 picture of the variable's value in the temporary
// folder, 50 high and as wide as the symbol, that a reader decodes.
TEST_P(DemoInforme, TokenBarcodePictureOfAReportVariable) {
  TDMImprime& b = Carga("99101");
  Prepara(b);
  const std::string img = Linea(b, "[CBID sid]");
  const std::string fichero = DirectorioTemporal() + "99101.bmp";
  TBarcode cb;
  cb.Tipo = cbCODE39;
  cb.SetTexto("99101");
  EXPECT_EQ(img, "&nbsp;<IMG SRC=\"" + fichero + "\" width=\"" + std::to_string(cb.GetAncho()) + "\" >&nbsp;");
  int w = 0, h = 0;
  ASSERT_TRUE(PictureSize(files::ReadWhole(fichero), TPictureKind::BMP, w, h));
  EXPECT_EQ(w, cb.GetAncho());
  EXPECT_EQ(h, 50);
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(("zbarimg -q --raw '" + fichero + "' 2>/dev/null").c_str(), "r"), pclose);
  char buf[64] = {};
  ASSERT_TRUE(p && fgets(buf, sizeof buf, p.get()));
  EXPECT_STREQ(buf, "99101\n");
}

// With ExternoFijo the external laboratories are named by test code; lines
// of a test with a sample still find theirs.
TEST_P(DemoInforme, TokenExternalLaboratoryByTestCodeForLinesWithSample) {
  struct Restaura {
    TNucleus& n;
    ~Restaura() {
      AjustesProceso.ExternoFijo = false;
      n.EjecutaQuery("UPDATE PRUEBAS SET LABEXTERNO=NULL WHERE CODIGO='GLU'", false);
    }
  } restaura{*n_};
  n_->EjecutaQuery("UPDATE PRUEBAS SET LABEXTERNO='Lab. referencia' WHERE CODIGO='GLU'", false);
  AjustesProceso.ExternoFijo = true;
  TDMImprime& b = Carga("99101");
  for (tResultado& r : n_->Resultados)
    if (r.PRUEBA == "GLU") {
      r.MUESTRA = "SUERO";
      r.CENTRO = "LABDEMO";
    }
  b.Encargo.ParametrosDestino = "EXTERNO=S";
  Prepara(b);
  ASSERT_NE(LineaDe(b, "GLU@SUERO"), nullptr);
  ASSERT_EQ(b.Firmantes.Externos.size(), 1u);
  EXPECT_EQ(b.Firmantes.Externos[0].nombre, "GLU");
  EXPECT_EQ(LineaDe(b, "GLU@SUERO")->Centro, "LABDEMO");
  EXPECT_EQ(b.Textos.BuscaParam("EXTERNO"), "S");
  const std::string r = Linea(b, "[GLU@SUERO:RESULTADO]");
  EXPECT_NE(r.find("><B>132</B> <sup>(1)</sup></XR>"), std::string::npos) << r;
}

TEST_P(DemoInforme, TokenConditionalOnEmptyReferenceValuesAndLineFields) {
  TDMImprime& b = Carga("99101");
  Prepara(b);
  auto posicion = [&](const std::string& clave) {
    for (std::size_t i = 0; i < b.Lineas.Orden.size(); ++i)
      if (b.Lineas.Orden[i].first == clave) b.Cursor.Posicion = static_cast<int>(i) + 1;
    return Linea(b, "[TITULO]");
  };
  const std::string plantilla = "[?VALREF=\"\":SIN:CON:MAL]-[#SIN]sin[!FIN][#CON]con[#FIN]";
  EXPECT_EQ(posicion("GLU"), "<XT GLU>Glucosa</XT>");
  EXPECT_EQ(Linea(b, plantilla), "<!--#CON?-->con");
  EXPECT_EQ(Linea(b, "[RESULTADO] [UNIDADES] [PATOLOGICO] [TIMESTAMP2]"),
            "<XR GLU=20240612123000><B>132</B></XR> <XU GLU>mg/dL</XU> <XF GLU>(+)</XF> 12-06-2024 12:30:00");
  EXPECT_EQ(Linea(b, "[TIMESTAMP]"), "20240612123000");
  // The sample's title: its first field, then the second one; a line
  // without sample has neither.
  n_->EjecutaQuery("UPDATE PRUEBAS SET TITULO='Suero venoso|Sin hemólisis' WHERE CODIGO='SUERO'"_w, false);
  EXPECT_EQ(Linea(b, "[MUESTRA]/[SUBMUESTRA]"), "/");
  LineaDe(b, "GLU")->Muestra = "SUERO";
  EXPECT_EQ(cp1252::ToUtf8(Linea(b, "[MUESTRA]/[SUBMUESTRA]")),
            cp1252::ToUtf8("<xm GLU>Suero venoso</xm>/<xm GLU>Sin hemólisis</xm>"_w));
  LineaDe(b, "GLU")->Muestra.clear();
  n_->EjecutaQuery("UPDATE PRUEBAS SET TITULO=NULL WHERE CODIGO='SUERO'", false);
  EXPECT_EQ(posicion("HBSAG"), "<XT HBSAG>Antígeno de superficie de hepatitis B</XT>"_w);
  EXPECT_EQ(Linea(b, "[UNIDADES]|[VALREF]|[=RESULTADO]"), "|<XV HBSAG>Negativo</XV>|<B>*****</B>");
  // A line without reference definition takes the first label.
  LineaDe(b, "HBSAG")->Items.clear();
  EXPECT_EQ(Linea(b, plantilla), "<!--#SIN?-->sin<!--#FIN!-->");

  // The patient's memo values are not written to the log.
  EXPECT_EQ(Linea(b, "[EXTRA0]"), "DNI");
  const std::string log = s_->Log();
  EXPECT_NE(log.find("es extra: EXTRA0"), std::string::npos);
  EXPECT_NE(log.find("resultado (3 caracteres)"), std::string::npos);
  EXPECT_EQ(log.find("DNI"), std::string::npos);
  // The formula error names the token in the log.
  EXPECT_NE(log.find("¡¡error calculo =RESULTADO!!"_w), std::string::npos);
}

TEST_P(DemoInforme, FormulaTestVariableReadsTheLineOfItsOwnSampleAndMakesItCurrent) {
  // GLU also in urine, and a test held only in cerebrospinal fluid.
  struct Filas {
    TNucleus& n;
    ~Filas() { n.EjecutaQuery("DELETE FROM AVALOR WHERE SID=99101 AND MUESTRA IN ('ORINA','LCR')", false); }
  } filas{*n_};
  for (const char* fila : {"'GLU','ORINA','50'", "'XLCR','LCR','7'"})
    n_->EjecutaQuery("INSERT INTO AVALOR (SID,FECHA,PRUEBA,MUESTRA,VALOR,COMENTARIO,STATUS,ORDEN,TIPOBIN,QVAL,CENTRO,"
                     "ALTA,BAJA) SELECT SID,FECHA," + std::string(fila) + ",COMENTARIO,STATUS,ORDEN,TIPOBIN,QVAL,"
                     "CENTRO,ALTA,BAJA FROM AVALOR WHERE SID=99101 AND PRUEBA='GLU' AND MUESTRA='-' AND BAJA=" +
                         n_->T3000,
                     false);
  TDMImprime& b = Carga("99101");
  Prepara(b);
  ASSERT_TRUE(LineaDe(b, "XLCR@LCR"));
  auto en = [&](const std::string& clave, const std::string& plantilla) {
    b.Cursor.Posicion = 0;
    for (std::size_t i = 0; i < b.Lineas.Orden.size(); ++i)
      if (b.Lineas.Orden[i].first == clave) b.Cursor.Posicion = static_cast<int>(i) + 1;
    EXPECT_GT(b.Cursor.Posicion, 0) << clave;
    b.Busca("");
    return Linea(b, plantilla);
  };
  struct Caso {
    const char *linea, *plantilla, *esperado;
  } casos[] = {
      {"GLU@ORINA", "[=GLU*2]", "100.00"},     // its own sample's line
      {"GLU", "[=GLU*2]", "264.00"},           // the line without sample
      {"GLU@ORINA", "[=XLCR*2]", "<B>*****</B>"},  // another sample's line is not read
      {"GLU", "[=XLCR*2]", "<B>*****</B>"},
  };
  for (const Caso& c : casos) EXPECT_EQ(en(c.linea, c.plantilla), c.esperado) << c.linea << " " << c.plantilla;
  // The line found becomes the current one; a test without a line leaves it.
  EXPECT_EQ(en("HBSAG", "[=GLU*1]"), "132.00");
  EXPECT_EQ(b.Lineas.ItemActual, LineaDe(b, "GLU"));
  EXPECT_EQ(en("HBSAG", "[=XLCR*1]"), "<B>*****</B>");
  EXPECT_EQ(b.Lineas.ItemActual, LineaDe(b, "HBSAG"));
}

TEST_P(DemoInforme, ResultModesAndTheCommentThatHidesTheReferenceValues) {
  TDMImprime& b = Carga("99101");
  Prepara(b);
  for (std::size_t i = 0; i < b.Lineas.Orden.size(); ++i)
    if (b.Lineas.Orden[i].first == "GLU") b.Cursor.Posicion = static_cast<int>(i) + 1;
  b.Busca("");
  tItemPrueba* glu = LineaDe(b, "GLU");
  ASSERT_TRUE(glu);
  const std::string valor = "<XR GLU=20240612123000><B>132</B>";
  // 2: a short comment without "*" goes after the value, once.
  b.Textos.Defectos.SetValue("MODORESULTADO", "2");
  glu->Comentario = "En ayunas";
  EXPECT_EQ(Linea(b, "[RESULTADO]"), valor + " (En ayunas)</XR>");
  EXPECT_EQ(glu->Comentario, "");
  for (const char* largo : {"Muestra hemolizada", "Ver *"}) {
    glu->Comentario = largo;
    EXPECT_EQ(Linea(b, "[RESULTADO]"), valor + "</XR>") << largo;
  }
  // 1: inside a results table the comment goes under the value, and the
  // line counts it as written; a line whose comment count is positive keeps it.
  b.Textos.Defectos.SetValue("MODORESULTADO", "1");
  glu->Comentario = "Hemolizada";
  EXPECT_EQ(Linea(b, "[RESULTADO]"), valor + "</XR>");  // no table open
  b.Cursor.AnchoTabla = 100;
  glu->Comentarios = 0;
  EXPECT_EQ(Linea(b, "[RESULTADO]"), valor + "&nbsp;<br>&nbsp;Hemolizada</XR>");
  EXPECT_EQ(glu->Comentarios, -1);
  glu->Comentarios = 1;
  EXPECT_EQ(Linea(b, "[RESULTADO]"), valor + "</XR>");
  b.Cursor.AnchoTabla = 0;
  b.Textos.Defectos.SetValue("MODORESULTADO", "0");
  // SINREFERENCIA: a line whose comment is exactly that text prints no reference values.
  const std::string ref = Linea(b, "[VALREF]");
  EXPECT_NE(ref.find("(70 - 110)"), std::string::npos) << ref;
  b.Textos.Defectos.SetValue("SINREFERENCIA", "Hemolizada");
  EXPECT_EQ(Linea(b, "[VALREF]"), "");
  glu->Comentario = "Hemolizada.";
  EXPECT_EQ(Linea(b, "[VALREF]"), ref);
  b.Textos.Defectos.SetValue("SINREFERENCIA", "");
  // TIPOVREF 1: the units after the range; 2: every line with its sex, not
  // only the patient's (a woman here).
  glu->Comentario.clear();
  glu->Items = "H\\\\\\70\\110\\\\N\\\r\nM\\\\\\60\\100\\\\N\\";
  struct Tipo {
    const char* tipo;
    std::vector<std::string> esta, falta;
  } tipos[] = {
      {"0", {"(60 - 100)"}, {"70", "mg/dL", "Mujer"}},
      {"1", {"(60 - 100) mg/dL"}, {"70", "Mujer"}},
      {"2", {"(70 - 110) Hombre", "(60 - 100) Mujer"}, {"mg/dL"}},
  };
  for (const Tipo& t : tipos) {
    b.Textos.Defectos.SetValue("TIPOVREF", t.tipo);
    const std::string r = Linea(b, "[VALREF]");
    for (const std::string& e : t.esta) EXPECT_NE(r.find(e), std::string::npos) << t.tipo << ": " << r;
    for (const std::string& f : t.falta) EXPECT_EQ(r.find(f), std::string::npos) << t.tipo << ": " << r;
  }
  b.Textos.Defectos.SetValue("TIPOVREF", "");
}

TEST_P(DemoInforme, TokenLineLaidOutToPdfReadsBack) {
  TDMImprime& b = Carga("99101");
  Prepara(b);
  const std::string doc = "<HTML><BODY>\r\n" +
                          Linea(b, "<P>[GLU:DESCRIPCION] [GLU:RESULTADO] [GLU:UNIDADES] [GLU:PATOLOGICO] [GLU:VALREF]</P>") +
                          "\r\n<P>" + b.TrataAlfa("[alfa]-amilasa, [beta]-HCG") + "</P>\r\n</BODY></HTML>\r\n";
  const std::string dir = s_->folder + "tmp/";
  files::ForceDirectories(dir);
  files::WriteWhole(dir + "linea.htm", doc);
  testdb::Ejecuta(std::string(YR_RENDER_MARKUP) + " " + dir + "linea.htm " + dir + "linea.pdf");
  const std::string texto = testdb::Ejecuta("pdftotext -layout " + dir + "linea.pdf -");
  EXPECT_NE(texto.find(cp1252::ToUtf8("Glucosa (^) 132 mg/dL (+) (70 - 110)")), std::string::npos) << texto;
  // Greek letters reach the layout as letters in the Symbol font, and the
  // PDF as the Greek letters they stand for.
  EXPECT_NE(doc.find("<font face=\"Symbol\">a</font>-amilasa, <font face=\"Symbol\">b</font>-HCG"),
            std::string::npos);
  EXPECT_NE(texto.find("\u03B1-amilasa, \u03B2-HCG"), std::string::npos) << texto;
}

TEST_P(DemoInforme, TokenFormulaVariablesAndReportVersions) {
  TDMImprime& b = Carga("99103");
  Prepara(b);
  // Reported rows at one instant, validated live rows at another: two versions.
  EXPECT_EQ(Linea(b, "[VERSION]"), "2");
  // Logical formulas over patient and analysis fields.
  for (const char* t : {"[?SEXO=\"M\":SI:NO:MAL]", "[?SID=\"99103\":SI:NO:MAL]", "[?DEMO0=\"C01\":SI:NO:MAL]",
                        "[?EDAD>18:SI:NO:MAL]", "[?GLU>100:SI:NO:MAL]"}) {
    SCOPED_TRACE(t);
    b.Cursor.Saltos = 0;
    EXPECT_EQ(Linea(b, std::string(t) + "[#NO]no[#SI]si[#MAL]mal"), "<!--#SI?-->simal");
  }
  // A test of a result row that no line prints (no longer requested) is read
  // from the live rows only: not there, so the formula fails.
  EXPECT_EQ(Linea(b, "[=UREA+1]"), "<B>*****</B>");
  // The tests no longer requested: a condition of their own, false where the
  // list is empty (a first print).
  const std::string eliminadas = "[?PRUEBASELIMINADAS=\"\":SIN:CON:MAL][#CON]con [PRUEBASELIMINADAS][#SIN]|";
  b.Cursor.Saltos = 0;
  EXPECT_EQ(Linea(b, eliminadas), "<!--#CON?-->con  UREA |");
  TDMImprime& primera = Carga("99101");
  Prepara(primera);
  primera.Cursor.Saltos = 0;
  EXPECT_EQ(Linea(primera, eliminadas), "<!--#SIN?-->|");
}
