// Section dates, signatures, external-laboratory footnotes, pictures of
// table ANAGRAMAS, comments and anticoagulation fields on the report blocks
// analyses of the demo (99401, 99402), through the token language.
#include <gtest/gtest.h>

#include "foundation/Fechas.h"
#include "labcore/results/Conclusion.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "tests/reports/DemoInforme.h"

using informe::DemoInforme;
using informe::SinRutas;
using informe::Linea;
using informe::LineaDe;
using informe::Prepara;

namespace {

// The file named by the first SRC="..." of a text.
std::string Ruta(const std::string& tag) {
  const std::size_t a = tag.find("SRC=\"");
  if (a == std::string::npos) return "";
  const std::size_t b = tag.find('"', a + 5);
  return tag.substr(a + 5, b - a - 5);
}

struct Reloj {
  explicit Reloj(TDateTime t) {
    SetClock([t] { return t; });
  }
  ~Reloj() { ResetClock(); }
};

struct Globales {
  ~Globales() {
    AjustesProceso.FechaVal = 0;
    AjustesProceso.DobleVal.clear();
  }
};

}  // namespace

TEST_P(DemoInforme, SectionDatesWithAPendingLineTakeTheClock) {
  const Reloj reloj(FechaToInstante(20240614) + (9 * 60 + 30) / 1440.0);
  TDMImprime& b = Carga("99401");
  Prepara(b);
  const std::string hoy = FechaToStrT(&b.Textos.Diccionario, 20240614);
  struct Caso {
    const char* s1;
    const char* plantilla;
    std::string esperado;
  };
  const Caso casos[] = {
      // The whole report: TSH is pending, so validation and report time are now.
      {"", "[FECHA_FINAL] [HORA_FINAL]", hoy + " 09:30:00"},
      {"", "[FECHA_INFORME] [HORA_INFORME]", hoy + " 09:30:00"},
      {"", "[HORA_INICIAL]", "07:45:00"},
      // The blocks section: every line validated at 12:10, none reported.
      {"BLQ", "[HORA_FINAL]|[HORA_INFORME]", "12:10:00|09:30:00"},
      {"BLQ", "[FECHA_FINAL]", FechaToStrT(&b.Textos.Diccionario, 20240612)},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.plantilla);
    b.CargaSector(c.s1, "", "");
    EXPECT_EQ(Linea(b, c.plantilla), c.esperado);
  }
}

TEST_P(DemoInforme, SignaturesByRankSignerColumnResponsibleAndSecondValidator) {
  const Globales globales;
  TDMImprime& b = Carga("99401");
  Prepara(b);
  b.CargaSector("BLQ", "", "");
  // Two validators of rank 5 and one of rank 3: the two of rank 5, sorted by code.
  EXPECT_EQ(Linea(b, "[FIRMA_NOMBRE]"), "<XZ>Dra. Lucía Suárez Gil, Dr. Ramón Jiménez Ferrer</XZ>"_w);
  EXPECT_EQ(Linea(b, "[FIRMA_INICIALES]"), "<xz>LSG, RJF</xz>");
  // The report formulas read the same signers.
  bool existe = false;
  EXPECT_EQ(b.FLAVariable(b.Salida.FLA, "firma_iniciales", existe), "LSG, RJF");
  EXPECT_TRUE(existe);
  const std::string rubrica = Linea(b, "[FIRMA_RUBRICA]");
  EXPECT_EQ(SinRutas(rubrica), "<IMG SRC=\"*\"><IMG SRC=\"*\">");
  const std::string ruta = Ruta(rubrica);
  EXPECT_EQ(ruta.rfind(DirectorioTemporal() + "FIR", 0), 0u) << ruta;
  EXPECT_EQ(files::ReadWhole(ruta),
            n_->LeeBinario("SELECT FIRMA FROM USUARIOS WHERE CODIGO=:C", {Param("C", "LSUAREZ")}));

  // Validators unknown to USUARIOS: the signer column of the analysis, then
  // the RESPONSABLE parameter (a user code, or a name that is no user).
  for (auto& it : b.Lineas.Items) it->QVAL = "NADIE";
  n_->C_firmante = 5;
  EXPECT_EQ(Linea(b, "[FIRMA_NOMBRE]"), "<XZ>Pablo Benítez Cano</XZ>"_w);
  n_->Adatos->demo[5] = "*";
  EXPECT_EQ(Linea(b, "[FIRMA_NOMBRE]"), "<XZ>Dr. Ramón Jiménez Ferrer</XZ>"_w);
  n_->C_firmante = -1;
  b.Textos.Parametros.SetValue("RESPONSABLE", "Dr. Ruiz & Asociados");
  EXPECT_EQ(Linea(b, "[FIRMA_NOMBRE]|[FIRMA_RUBRICA]"), "<XZ>Dr. Ruiz &amp; Asociados</XZ>|");
  // A user of rank 0 signs nothing, neither by name nor by code.
  n_->EjecutaQuery("INSERT INTO USUARIOS (CODIGO, NOMBRE, INICIALES, JERARQUIA) "
                   "VALUES ('TRECEP', 'Recepción', 'TR', 0)"_w, false);
  b.Textos.Parametros.SetValue("RESPONSABLE", "TRECEP");
  EXPECT_EQ(Linea(b, "[FIRMA_NOMBRE]|[FIRMA_INICIALES]|[FIRMA_RUBRICA]"), "||");
  n_->EjecutaQuery("DELETE FROM USUARIOS WHERE CODIGO='TRECEP'", false);
  b.Textos.Parametros.SetValue("RESPONSABLE", "");
  b.Textos.Defectos.SetValue("RESPONSABLE", "");
  EXPECT_EQ(Linea(b, "[FIRMA_NOMBRE]"), "");

  // Analyses from FechaVal on are signed by their second validator, or
  // carry the DobleVal text while they have none.
  AjustesProceso.FechaVal = 20240101;
  AjustesProceso.DobleVal = "Pendiente de segunda validación"_w;
  TDMImprime& b2 = Carga("99401");
  Prepara(b2);
  b2.CargaSector("BLQ", "", "");
  ASSERT_EQ(n_->Adatos->Validador, "LSUAREZ");
  EXPECT_EQ(Linea(b2, "[FIRMA_NOMBRE]|[FIRMA_INICIALES]"), "<XZ>Dra. Lucía Suárez Gil</XZ>|<xz>LSG</xz>"_w);
  TDMImprime& b3 = Carga("99402");
  Prepara(b3);
  EXPECT_EQ(Linea(b3, "[FIRMA_NOMBRE]|[FIRMA_RUBRICA]"), "<XZ>Pendiente de segunda validación</XZ>|"_w);
}

TEST_P(DemoInforme, AnagramPicturesScaledAndGuarded) {
  struct Restaura {
    TNucleus& n;
    ~Restaura() { n.EjecutaQuery("UPDATE ANAGRAMAS SET ANCHO=200, ALTO=101, ESCALA=100 WHERE CODIGO='LOGOLAB'", false); }
  } restaura{*n_};
  TDMImprime& b = Carga("99401");
  Prepara(b);
  const std::string logo = Linea(b, "[$LOGOLAB:50]");
  EXPECT_EQ(SinRutas(logo), "<IMG SRC=\"*\" WIDTH=\"100\" HEIGHT=\"50\" ALT=\"Logotipo del laboratorio\">");
  EXPECT_EQ(files::ReadWhole(Ruta(logo)),
            n_->LeeBinario("SELECT ANAGRAMA FROM ANAGRAMAS WHERE CODIGO=:C", {Param("C", "LOGOLAB")}));
  // Two reports never share a picture file.
  TDMImprime otro(*n_);
  EXPECT_NE(Ruta(otro.HazAnagrama("LOGOLAB", 50)), Ruta(logo));
  struct Caso {
    const char* update;
    const char* plantilla;
    const char* esperado;
  };
  const Caso casos[] = {
      {"", "[$LOGOLAB]", "<IMG SRC=\"*\" WIDTH=\"200\" HEIGHT=\"101\" ALT=\"Logotipo del laboratorio\">"},
      {"", "[$ logolab : abc ]", "<IMG SRC=\"*\" WIDTH=\"200\" HEIGHT=\"101\" ALT=\"Logotipo del laboratorio\">"},
      {"", "[$NOHAY:50]", "NOHAY"},
      {"", "[$LOGOLAB:-5]", "LOGOLAB"},
      {"ANCHO=0", "[$LOGOLAB:50]", "LOGOLAB"},
      {"ALTO=-3", "[$LOGOLAB:50]", "LOGOLAB"},
      {"ESCALA=0", "[$LOGOLAB]", "LOGOLAB"},
      {"ANCHO=2000000000, ESCALA=2000000000", "[$LOGOLAB]",
       "<IMG SRC=\"*\" WIDTH=\"1000000\" HEIGHT=\"1000000\" ALT=\"Logotipo del laboratorio\">"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.plantilla + std::string(" ") + c.update);
    n_->EjecutaQuery("UPDATE ANAGRAMAS SET ANCHO=200, ALTO=101, ESCALA=100 WHERE CODIGO='LOGOLAB'", false);
    if (*c.update) n_->EjecutaQuery(std::string("UPDATE ANAGRAMAS SET ") + c.update + " WHERE CODIGO='LOGOLAB'", false);
    EXPECT_EQ(SinRutas(Linea(b, c.plantilla)), c.esperado);
  }
}

TEST_P(DemoInforme, ExternalLaboratoryFootnotesInListOrderThenReset) {
  TDMImprime& b = Carga("99401");
  // The demo site keeps the results' centres in the newer layout only:
  // the external laboratories' tests are given theirs here.
  for (tResultado& r : n_->Resultados)
    r.CENTRO = r.PRUEBA == "ZINC" ? "LABREF2" : r.PRUEBA == "VITD" || r.PRUEBA == "FERR" ? "LABREF1" : "LABDEMO";
  Prepara(b);
  b.CargaSector("BLQ", "", "");
  // ZINC (second laboratory) is met first and gets 1; VITD and FERR share 2.
  EXPECT_EQ(Linea(b, "[ZINC:RESULTADO]"), "<XR ZINC=20240612121000><B>62</B> <sup>(1)</sup></XR>");
  EXPECT_EQ(Linea(b, "[VITD:RESULTADO]|[FERR:RESULTADO]"),
            "<XR VITD=20240612121000><B>8.5</B> <sup>(2)</sup></XR>|<XR FERR=20240612121000>35 <sup>(2)</sup></XR>");
  EXPECT_EQ(Linea(b, "[EXTERNO]"),
            "<SMALL>(2) Determinación realizada por Laboratorio de Referencia Norte</SMALL><BR>"_w
            "<SMALL>(1) Determinación realizada por Laboratorio Genético Sur</SMALL><BR>"_w);
  EXPECT_EQ(Linea(b, "[EXTERNO]"), "");
  // A format the formatter refuses: the built-in footnote.
  b.Textos.Parametros.SetValue("EXTERNO", "%s %d");
  Linea(b, "[ZINC:RESULTADO]");
  EXPECT_EQ(Linea(b, "[EXTERNO]"), "(1) resultado remitido por Laboratorio Genético Sur<BR>"_w);
}

TEST_P(DemoInforme, AnticoagulationFieldsAndComments) {
  TDMImprime& b = Carga("99401");
  Prepara(b);
  const int hoy = 20240612;
  const int escritos = b.Cursor.Escritos;
  EXPECT_EQ(Linea(b, "[TAO:ANTICOAGULANTE]|[TAO:DIAGNOSTICO]|[TAO:RANGO-INR]"),
            "Acenocumarol (Sintrom)|Fibrilación auricular|2,0 - 3,0"_w);
  EXPECT_EQ(Linea(b, "[TAO:CITA]"), FechaToStr(DiaSiguiente(hoy)));
  EXPECT_EQ(b.Cursor.Escritos, escritos + 4);
  struct Caso {
    const char* comentario;
    const char* plantilla;
    std::string esperado;
  };
  const Caso casos[] = {
      {"sin igual\r\n31/13/2024=2 mg\r\nxx=1", "[TAO:CITA]", "&nbsp;"},
      {"ANTICOAGULANTE=warfarina & co", "[TAO:ANTICOAGULANTE]", "warfarina &amp; co"},
      {"ANTICOAGULANTE=NOCODE", "[TAO:ANTICOAGULANTE]", "NOCODE"},
      {"", "[TAO:DIAGNOSTICO]", "&nbsp;"},
      {"1/2/2024=a\r\n=\r\n5/1/2024=b", "[TAO:CITA]", FechaToStr(20240202)},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.comentario);
    LineaDe(b, "TAO")->Comentario = c.comentario;
    EXPECT_EQ(Linea(b, c.plantilla), c.esperado);
  }
  LineaDe(b, "TAO")->ConValor = false;
  EXPECT_EQ(Linea(b, "[TAO:CITA]"), "Pendiente");

  // Comments without their hidden and empty lines, in a marker tag.
  EXPECT_EQ(Linea(b, "[COMENTARIO_PACIENTE]"), "<XP COMENTARIO>Paciente anticoagulada<BR>Alergia a penicilina</XP>");
  EXPECT_EQ(Linea(b, "[COMENTARIO_ANALISIS.PRE]"), "<XA COMENTARIO>Muestra recibida refrigerada</XA>");
  bool existe = false;
  EXPECT_EQ(b.FLAVariable(b.Salida.FLA, "COMENTARIO_PACIENTE", existe),
            "Paciente anticoagulada *nota interna Alergia a penicilina");
  EXPECT_TRUE(existe);
  n_->Paciente->compac = "*solo interna\r\n";
  EXPECT_EQ(Linea(b, "[COMENTARIO_PACIENTE]"), "");
  n_->Paciente->compac = "a < b\r\n  c";
  EXPECT_EQ(Linea(b, "[COMENTARIO_PACIENTE.PRE]"), "<XP COMENTARIO>a &lt; b\r\n  c</XP>");
}

TEST_P(DemoInforme, AccreditationFooterTokenWithItsPicture) {
  TDMImprime& b = Carga("99401");
  Prepara(b);
  b.Lineas.HayAcreditadas = false;
  EXPECT_EQ(Linea(b, "[ACREDITANTE]"), "");
  b.Lineas.HayAcreditadas = true;
  // No footer of the section's own: the built-in one, its picture token answered.
  b.Textos.Parametros.SetValue("ACREDITADA", "");
  b.Textos.Defectos.SetValue("ACREDITADA", "");
  const std::string defecto = Linea(b, "[ACREDITANTE]");
  EXPECT_NE(defecto.find("Sólo las pruebas marcadas con ^"_w), std::string::npos) << defecto;
  EXPECT_EQ(defecto.find("[$"), std::string::npos) << defecto;
  EXPECT_NE(defecto.find("<td>ENAC</td>"), std::string::npos) << defecto;  // a picture the demo lacks: its name
  // The section's footer with a picture of ANAGRAMAS; other text untouched.
  b.Textos.Parametros.SetValue("ACREDITADA", " (A)|Norma [$CIERTO:50] y [x]");
  const std::string propio = Linea(b, "[ACREDITANTE]");
  EXPECT_EQ(propio.rfind("Norma <IMG SRC=", 0), 0u) << propio;
  EXPECT_EQ(propio.substr(propio.size() - 6), " y [x]") << propio;
}

TEST_P(DemoInforme, ConclusionsOfTheDemoAnalysis) {
  struct Restaura {
    TNucleus& n;
    ~Restaura() { n.EjecutaQuery("DELETE FROM CONCLUSION WHERE GRUPO='GLUCEMIA' AND ORDEN>=20", false); }
  } restaura{*n_};
  TDMImprime& b = Carga("99401");
  Prepara(b);
  const std::string lipidos =
      "<br><b>Lípidos:</b> colesterol total elevado (245 mg/dL); colesterol HDL bajo (38 mg/dL). "_w
      "<i>Valorar el riesgo cardiovascular.</i>"_w;
  // The thyroid group's only test is pending: it prints nothing.
  EXPECT_EQ(Linea(b, "[HAZ@CONCLUSION]"),
            "<br><b>Glucemia:</b> glucemia de 132 mg/dL, compatible con diabetes. " + lipidos);
  auto glucosa = [&](const std::string& valor) {
    for (tResultado& r : n_->Resultados)
      if (r.PRUEBA == "GLU") r.VALOR = valor;
    const std::string t = ConclusionToken(*n_);
    return t.substr(0, t.size() - lipidos.size());
  };
  struct Caso {
    const char* valor;
    const char* esperado;
  };
  const Caso casos[] = {
      {"126", "<br><b>Glucemia:</b> glucemia de 126 mg/dL, compatible con diabetes. "},
      {"125.9", "<br><b>Glucemia:</b> glucemia basal alterada (125.9 mg/dL). "},
      {"100", "<br><b>Glucemia:</b> glucemia basal alterada (100 mg/dL). "},
      {"<105", "<br><b>Glucemia:</b> glucemia basal alterada (&lt;105 mg/dL). "},
      {"99.9", "<br><b>Glucemia:</b> glucemia normal. "},
      // A value that cannot be judged: header and footer, no NORMAL text.
      {"Hemolizada", "<br><b>Glucemia:</b> "},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.valor);
    EXPECT_EQ(glucosa(c.valor), c.esperado);
  }
  // A second header row: only the later one prints.
  n_->EjecutaQuery(
      "INSERT INTO CONCLUSION (GRUPO, ORDEN, PRUEBA, CONDICION, TIPO, DATOS) VALUES ('GLUCEMIA', 20, '-', 'G2', 'C', '')",
      false);
  n_->EjecutaQuery(
      "INSERT INTO CONCLUSION (GRUPO, ORDEN, PRUEBA, CONDICION, TIPO, DATOS) VALUES ('GLUCEMIA', 21, 'CABEZA', 'G2', "
      "'T', '<b>Metabolismo:</b> ')",
      false);
  EXPECT_EQ(glucosa("90"), "<br><b>Metabolismo:</b> glucemia normal. ");
  // A pending glucose neither makes its group apply nor fires its rule.
  for (tResultado& r : n_->Resultados)
    if (r.PRUEBA == "GLU") {
      r.VALOR = "200";
      r.STATUS = 'P';
    }
  EXPECT_EQ(ConclusionToken(*n_), lipidos);
  // Each status letter: the validated and reported ones, provisional
  // included, make the group apply; the pending ones and any other do not.
  const std::string glucemia = "<br><b>Metabolismo:</b> glucemia de 200 mg/dL, compatible con diabetes. "_w + lipidos;
  const std::string cuentan = "GHIJVWYhivwy";
  for (const char letra : cuentan + "PDFRdrgjANXZ ") {
    SCOPED_TRACE(std::string(1, letra));
    for (tResultado& r : n_->Resultados)
      if (r.PRUEBA == "GLU") r.STATUS = letra;
    EXPECT_EQ(ConclusionToken(*n_), cuentan.find(letra) != std::string::npos ? glucemia : lipidos);
  }
}
