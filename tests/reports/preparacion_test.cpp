// The report set-up on the demo database: the language and empty-report
// edits of the markup, the root section found whatever the sample stand-in
// SQLNULO is, the "?" of the file name, and an analysis that may not be
// reported leaving the output file alone, the destination model with its
// header, footer, parameters and certificate, and the page margins.
#include <string>
#include <vector>

#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "platform/draw/PdfBox.h"
#include "render/VelorHTML.h"
#include "reports/producer/Pasos.h"
#include "reports/producer/PdfInforme.h"
#include "tests/platform/PdfFixtures.h"
#include "tests/reports/DemoInforme.h"

namespace {

class Preparacion : public informe::DemoInforme {
 protected:
  void SetUp() override {
    DemoInforme::SetUp();
    if (IsSkipped()) return;
    files::ForceDirectories(s_->folder + "pdf");
  }
  // The data core opened on nucleus.ini with just these lines besides the connection.
  void AbreCon(const std::string& lineas) {
    b_.reset();
    n_.reset();
    s_->Ini(lineas);
    n_ = std::make_unique<TNucleus>("nucleus.ini");
  }
  std::string Informe(std::int64_t sid, const std::string& fichero, const std::string& completos = "N") {
    std::string r;
    PdfInformeGlobal(*n_, sid, 20240612, ' ', false, "", fichero, completos, "PRUEBA", false, "", "", "", r);
    return r;
  }
  std::string Raiz(const std::string& asignacion) {
    n_->EjecutaQuery("UPDATE SECCION SET PARAMS=" + asignacion + " WHERE SECCION1='' AND SECCION2='-' AND "
                     "SECCION3='-'",
                     false);
    return n_->LeeDato("SELECT PARAMS FROM SECCION WHERE SECCION1='' AND SECCION2='-' AND SECCION3='-'");
  }
  std::string Pdf(const std::string& nombre) const { return s_->folder + "pdf/" + nombre; }
};

TEST_P(Preparacion, MarkupEditsForLanguageAndEmptyReport) {
  ASSERT_TRUE(n_->CargaAnalisis("99101", informe::kFecha));
  struct Caso {
    const char* idioma;
    bool vacio;
    std::string entrada, esperado;
  } casos[] = {
      // An empty report: the signature line and the first "$" picture go, the
      // picture as a comment that keeps its source whole.
      {"", true, "Validado por: <IMG SRC=\"$FIRMA\"> <IMG SRC=\"$OTRA\"> ¡Nada que informar!"_w,
       " <!---- SRC=\"$FIRMA\"> <IMG SRC=\"$OTRA\"> ¡Nada que informar!"_w},
      {"", false, "a ¡Nada que informar! b ¡Nada que informar!"_w, "a  b ¡Nada que informar!"_w},
      // Month names, any case, for every language; the English and French ones.
      {"INGLES", false, "1/Ene/2024 2/ago/2024 3/Abr/ 4/DIC/ 5/Feb/",
       "1/Jan/2024 2/Aug/2024 3/Apr/ 4/Dec/ 5/Feb/"},
      {"FRANCES", false, "/ene/ /Feb/ /May/ /Abr/ /Ago/ /Jun/ /Jul/ /Dic/",
       "/Jan/ /Fév/ /Mai/ /Avr/ /Aoû/ /Jui/ /Jui/ /Déc/"_w},
      {"ALEMAN", false, "/Ene/ /Ago/ ¡Nada que informar!"_w, "/Jan/ /Ago/ "},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(cp1252::ToUtf8(c.entrada));
    DatosInforme d(*n_);
    d.Imprime = std::make_unique<TDMImprime>(*n_);
    d.Html = std::make_unique<TVelorHTML>();
    d.Imprime->Salida.PARSER.Inicializa();
    d.Imprime->Salida.PARSER.Plantilla().SetText(c.entrada);
    d.Imprime->Salida.PARSER.Parse();
    d.InformeVacio = c.vacio;
    n_->Idioma = c.idioma;
    producer::AjustaIdioma(d);
    std::string doc = d.Documento;
    while (!doc.empty() && (doc.back() == '\n' || doc.back() == '\r')) doc.pop_back();
    EXPECT_EQ(cp1252::ToUtf8(doc), cp1252::ToUtf8(c.esperado));
  }
  n_->Idioma.clear();
}

TEST_P(Preparacion, RootSectionIsFoundWhateverTheSampleStandInIs) {
  // The demo's root section row has the empty first key and SQLNULO further
  // on; whatever SQLNULO is, the report keeps its certificate, verification
  // code, header and footer.
  Raiz("PARAMS || '\r\nPFX=raiz.pfx\r\nPFXPassword=clave'");
  for (const char* nulo : {"-", "", "NULO"}) {
    SCOPED_TRACE(std::string("SQLNULO=") + nulo);
    AbreCon(std::string("SQLNULO=") + nulo + "\r\n");
    n_->EjecutaQuery("DELETE FROM CheckInfo", false);
    const std::string f = Pdf("raiz.pdf");
    ASSERT_EQ(Informe(99101, f), "*");
    const std::string t = fixtures::Run("pdftotext '" + f + "' -");
    EXPECT_NE(t.find("Historia: 900010"), std::string::npos) << t;
    EXPECT_NE(t.find("Fin del informe 99101"), std::string::npos) << t;
    EXPECT_NE(t.find(cp1252::ToUtf8("Pág. 1 de"_w)), std::string::npos) << t;
    EXPECT_EQ(n_->LeeDato("SELECT COUNT(*) FROM CheckInfo"), "1");
    files::DeleteFile(f);

    DatosInforme d(*n_);
    d.SID = 99101;
    d.Fecha = 20240612;
    ASSERT_TRUE(n_->CargaAnalisis("99101", informe::kFecha));
    IniciaDatos(d);
    EXPECT_EQ(d.ClaveRaiz, "''");
    producer::MiraPFX(d);
    EXPECT_EQ(d.PFX, "raiz.pfx");
    EXPECT_EQ(d.PFXPassword, "clave");
  }
}

TEST_P(Preparacion, QuestionMarkOfTheFileNameTellsResultsWithoutMark) {
  // A printed result without a mark (a normal one) makes "?" an "r"; with
  // the marks switched off no result prints a mark and "?" goes.
  const std::string antes = Raiz("PARAMS");
  ASSERT_EQ(Informe(99101, Pdf("inf?.pdf")), "*");
  EXPECT_TRUE(files::FileExists(Pdf("infr.pdf")));
  EXPECT_FALSE(files::FileExists(Pdf("inf.pdf")));
  files::DeleteFile(Pdf("infr.pdf"));
  Raiz("REPLACE(PARAMS, 'MARCAS=*|(+)|(-)', 'MARCAS=-')");
  ASSERT_EQ(Informe(99101, Pdf("sin?.pdf")), "*");
  EXPECT_TRUE(files::FileExists(Pdf("sin.pdf")));
  EXPECT_FALSE(files::FileExists(Pdf("sinr.pdf")));
  files::DeleteFile(Pdf("sin.pdf"));
  n_->EjecutaQuery("UPDATE SECCION SET PARAMS=:P WHERE SECCION1='' AND SECCION2='-' AND SECCION3='-'", false,
                   {Param("P", antes)});
}

TEST_P(Preparacion, AnalysisThatMayNotBeReportedLeavesTheOutputFileAlone) {
  // Only complete analyses ("S"): a pending result answers the page, and a
  // file already under the output names stays as it was.
  n_->EjecutaQuery("UPDATE AVALOR SET STATUS='P' WHERE SID=99102 AND BAJA=" + n_->T3000, false);
  const std::string f = Pdf("incompleto.pdf");
  files::WriteWhole(f, "anterior");
  files::WriteWhole(f + ".1", "primera");
  const std::string r = Informe(99102, f, "S");
  EXPECT_NE(r, "*");
  EXPECT_NE(r.find("incompleto"), std::string::npos) << r;
  EXPECT_EQ(files::ReadWhole(f), "anterior");
  EXPECT_EQ(files::ReadWhole(f + ".1"), "primera");
  files::DeleteFile(f);
  files::DeleteFile(f + ".1");
}

TEST_P(Preparacion, MarksOfDatabaseLayoutThreeGoToTheResultRowOnly) {
  // The layout is the VERSION of the system constants (nucleus.ini's
  // `version` gives the MOD assignment); a result already reported (HB,
  // status I) gets no statement.
  const std::string general =
      n_->LeeDato("SELECT LIBRE FROM LOCAL WHERE BLOQUE='SISTEMA' AND ITEMS='GENERAL'");
  ASSERT_NE(general.find("VERSION=2"), std::string::npos);
  n_->EjecutaQuery("UPDATE LOCAL SET LIBRE=:L WHERE BLOQUE='SISTEMA' AND ITEMS='GENERAL'", false,
                   {Param("L", StringReplace(general, "VERSION=2", "VERSION=3", 0))});
  AbreCon("SQLNULO=-\r\nversion=3\r\n");
  auto dato = [&](const std::string& tabla, const std::string& columna, const std::string& prueba) {
    return n_->LeeDato("SELECT " + columna + " FROM " + tabla + " WHERE SID=99103 AND PRUEBA=:P AND BAJA=" + n_->T3000,
                       {Param("P", prueba)});
  };
  const std::string qinf = dato("BVALOR", "QINF", "GLU"), hbQuien = dato("AVALOR", "BQINF", "HB"),
                    hbCuando = dato("AVALOR", "BFHINF", "HB");
  ASSERT_EQ(dato("AVALOR", "STATUS", "GLU"), "V");
  ASSERT_EQ(dato("AVALOR", "STATUS", "HB"), "I");
  ASSERT_EQ(Informe(99103, Pdf("v3.pdf")), "*");
  files::DeleteFile(Pdf("v3.pdf"));
  EXPECT_EQ(dato("AVALOR", "STATUS", "GLU"), "I");
  EXPECT_EQ(dato("AVALOR", "BQINF", "GLU"), "PRUEBA");
  EXPECT_NE(dato("AVALOR", "BFHINF", "GLU"), "");
  EXPECT_EQ(dato("BVALOR", "QINF", "GLU"), qinf);
  EXPECT_EQ(dato("AVALOR", "BQINF", "HB"), hbQuien);
  EXPECT_EQ(dato("AVALOR", "BFHINF", "HB"), hbCuando);
  n_->EjecutaQuery("UPDATE LOCAL SET LIBRE=:L WHERE BLOQUE='SISTEMA' AND ITEMS='GENERAL'", false,
                   {Param("L", general)});
}

TEST_P(Preparacion, DestinationModelHeaderFooterAndParameters) {
  // Destinations in order; a blank model is never chosen. A destination code
  // set by the script (or by accredited results, "CENTRAL") wins over the
  // conditions; a language drops the model's own header and footer.
  auto ejecuta = [&](const std::string& sql, const Parametros& p) { n_->EjecutaQuery(sql, false, p); };
  const std::string destino = "INSERT INTO DESTINOS (CODIGO,MODELO,PARAMETROS,ORDEN) VALUES (:C,:M,:P,:O)";
  ejecuta(destino, {Param("C", "VACIO"), Param("M", " "), Param("P", "CONDICION=SID>1"), Param("O", "0")});
  ejecuta(destino, {Param("C", "NO"), Param("M", "MA"), Param("P", "CONDICION=SID<5"), Param("O", "1")});
  ejecuta(destino, {Param("C", "SI"), Param("M", "MB"), Param("P", "CONDICION=SID>99000"), Param("O", "2")});
  ejecuta(destino, {Param("C", "CENTRAL"), Param("M", "MC"), Param("P", "CONDICION=SID<5"), Param("O", "3")});
  const std::string cabecera = "INSERT INTO CABECERAS (CODIGO,CABECERA,PIE,PARAMETROS) VALUES (:C,:CA,:PI,:P)";
  ejecuta(cabecera, {Param("C", "MA"), Param("CA", "cabA"), Param("PI", "pieA"), Param("P", "solo texto")});
  ejecuta(cabecera, {Param("C", "MB"), Param("CA", "<P>cabB <!--firmaPDF--></P>"), Param("PI", "pieB"),
                     Param("P", "FONDOPDF= no \r\nCOLOR=1")});
  ejecuta(cabecera, {Param("C", "MC"), Param("CA", ""), Param("PI", "pieC"),
                     Param("P", "PFX=central.pfx\r\nPFXPassword=k\r\nRazon=R\r\nSitio=S\r\nContacto=C")});
  ejecuta("INSERT INTO ICABECERAS (CODIGO,IDIOMA,CABECERA,PIE,PARAMETROS) VALUES ('MB','INGLES','cabB-en','',"
          "'OTRO=2')",
          {});
  ejecuta("INSERT INTO ISECCION (SECCION1,SECCION2,SECCION3,IDIOMA,CABECERA,PIE,ALTA,BAJA) VALUES "
          "('','-','-','','cabI','','2020-01-01 00:00:00'," + n_->T3000 + ")",
          {});
  const std::string raiz = "FROM SECCION WHERE SECCION1='' AND SECCION2='-' AND SECCION3='-' AND BAJA=" + n_->T3000;
  const std::string raizPie = n_->LeeDato("SELECT PIE " + raiz);
  const std::string ingles = " FROM ISECCION WHERE SECCION1='' AND IDIOMA='INGLES' AND BAJA=" + n_->T3000;
  const std::string inglesCab = n_->LeeDato("SELECT CABECERA" + ingles), inglesPie = n_->LeeDato("SELECT PIE" + ingles);
  ASSERT_FALSE(raizPie.empty());
  ASSERT_FALSE(inglesCab.empty());
  ASSERT_TRUE(n_->CargaAnalisis("99101", informe::kFecha));
  struct Caso {
    const char *idioma, *destino, *patologicos;
    std::string cab, pie, params, pfx, fondo;
  } casos[] = {
      // By condition: the first destination whose condition holds; FIRMAPDF
      // in any case becomes the script's signature.
      {"", "", "", "<P>cabB firma-x</P>", "pieB", "FONDOPDF= no \r\nCOLOR=1", "raiz.pfx", "NO"},
      // By code, whatever the condition; the model's certificate replaces the
      // root section's; without a header of its own the root section's
      // header of no language is taken, the model's footer stays.
      {"", "CENTRAL", "", "cabI", "pieC", "PFX=central.pfx\r\nPFXPassword=k\r\nRazon=R\r\nSitio=S\r\nContacto=C",
       "central.pfx", ""},
      // With a language: the model's header in that language, the root
      // section's footer in that language, the language's parameters.
      {"INGLES", "", "", "cabB-en", inglesPie, "OTRO=2", "raiz.pfx", "NO"},
      {"INGLES", "CENTRAL", "", inglesCab, inglesPie,
       "PFX=central.pfx\r\nPFXPassword=k\r\nRazon=R\r\nSitio=S\r\nContacto=C", "central.pfx", ""},
      // No destination with that code: no model; the root section's rows.
      {"", "NADA", "", "cabI", raizPie, "", "raiz.pfx", ""},
      // Parameters without any "=" are dropped; the script's PATOLOGICOS is added.
      {"", "NO", "", "cabA", "pieA", "", "raiz.pfx", ""},
      {"", "NO", "S", "cabA", "pieA", "PATOLOGICOS=S", "raiz.pfx", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.idioma) + "/" + c.destino + "/" + c.patologicos);
    DatosInforme d(*n_);
    d.SID = 99101;
    d.Fecha = 20240612;
    d.Imprime = std::make_unique<TDMImprime>(*n_);
    IniciaDatos(d);
    d.PFX = "raiz.pfx";
    n_->Idioma = c.idioma;
    n_->DESTINO = c.destino;
    n_->FIRMA = "firma-x";
    *TNucleus::xDatos(n_.get(), "PATOLOGICOS", true) = c.patologicos;
    producer::MiraDestinos(d, d.Imprime->Encargo);
    auto sinFin = [](std::string t) {
      while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
      return t;
    };
    EXPECT_EQ(sinFin(d.Imprime->Encargo.CabeceraDestino), c.cab);
    EXPECT_EQ(sinFin(d.Imprime->Encargo.PieDestino), c.pie);
    EXPECT_EQ(sinFin(d.Imprime->Encargo.ParametrosDestino), c.params);
    EXPECT_EQ(d.PFX, c.pfx);
    EXPECT_EQ(d.FondoPDF, c.fondo);
    if (c.pfx == "central.pfx") {
      EXPECT_EQ(d.PFXPassword + d.Razon + d.Sitio + d.Contacto, "kRSC");
    }
  }
  *TNucleus::xDatos(n_.get(), "PATOLOGICOS", true) = "";
  n_->Idioma.clear();
  n_->DESTINO.clear();
  n_->FIRMA.clear();
  for (const char* t : {"DESTINOS", "CABECERAS WHERE CODIGO<>'GENERAL'", "ICABECERAS"})
    ejecuta(std::string("DELETE FROM ") + t, {});
  ejecuta("DELETE FROM ISECCION WHERE IDIOMA=''", {});
}

TEST_P(Preparacion, PageMarginsInThousandthsOfThePage) {
  // IZDO, DCHO, SUP, INF of the system constants; 50 each when missing or
  // not a number; products truncated toward zero on the 2100 x 2970 page.
  const std::string sql = "SELECT LIBRE FROM CONSTS WHERE BLOQUE='SISTEMA' AND ITEMS='MARGENES'";
  const std::string antes = n_->LeeDato(sql);
  auto pon = [&](const std::string& libre) {
    n_->EjecutaQuery("UPDATE CONSTS SET LIBRE=:L WHERE BLOQUE='SISTEMA' AND ITEMS='MARGENES'", false,
                     {Param("L", libre)});
  };
  struct Caso {
    std::string margenes;
    TRect esperado;
  } casos[] = {
      {"", {105, 148, 1995, 2822}},
      {"IZDO=100\r\nDCHO=0", {210, 148, 2100, 2822}},
      {"IZDO=50\r\nDCHO=50\r\nSUP=85\r\nINF=40", {105, 251, 1995, 2851}},
      {"IZDO=0\r\nDCHO=33\r\nSUP=x", {0, 148, 2032, 2822}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.margenes);
    pon(c.margenes);
    DatosInforme d(*n_);
    d.Html = std::make_unique<TVelorHTML>();
    d.Pdf = std::make_unique<TPdfBox>();
    producer::IniPDF(d, Pdf("margenes.pdf"));
    const TRect& r = d.Html->Margenes;
    EXPECT_EQ(std::vector<int>({r.Left, r.Top, r.Right, r.Bottom}),
              std::vector<int>({c.esperado.Left, c.esperado.Top, c.esperado.Right, c.esperado.Bottom}));
    EXPECT_EQ(d.Html->Escala, 21);
    EXPECT_EQ(d.Html->Divisor, 8);
    EXPECT_EQ(d.Html->LienzoPDF, &d.Pdf->Canvas());
    d.Pdf->EndDoc();
    files::DeleteFile(Pdf("margenes.pdf"));
  }
  pon(antes);
}

INSTANTIATE_TEST_SUITE_P(Demo, Preparacion, YR_BACKENDS);

}  // namespace
