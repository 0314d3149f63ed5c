// The report producer on the demo database: the user password on every file
// it writes (merged sequences and stored documents included, stamped and
// signed after the merge), and results of
// a blocked section that stay unreported, and the background, destination
// and page-1 footer of an accredited report.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/platform/PdfFixtures.h"
#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "reports/producer/PdfInforme.h"
#include "tests/render/PdfProbe.h"
#include "tests/reports/DemoInforme.h"

namespace {


class Productor : public informe::DemoInforme {
 protected:
  void SetUp() override {
    DemoInforme::SetUp();
    if (IsSkipped()) return;
    Abre("SQLNULO=-\r\nHayXdatos=S\r\nENACcentro=LABDEMO\r\n");
    n_->EjecutaQuery("UPDATE SECCION SET PARAMS=REPLACE(PARAMS,'CHECK=S','CHECK=N') WHERE SECCION1='' AND "
                     "SECCION2='-' AND SECCION3='-'",
                     false);
    files::ForceDirectories(s_->folder + "pdf");
  }
  std::string Informe(std::int64_t sid, const std::string& nombre, const std::string& password) {
    std::string r;
    PdfInformeGlobal(*n_, sid, 20240612, ' ', false, "", s_->folder + "pdf/" + nombre, "N", "PRUEBA", false, "", password,
                     "", r);
    return r;
  }
  std::string Estado(std::int64_t sid, const std::string& prueba) {
    return n_->LeeDato("SELECT STATUS FROM AVALOR WHERE SID=:SID AND FECHA=20240612 AND PRUEBA=:P AND BAJA=" +
                           n_->T3000,
                       {Param("SID", sid), Param("P", prueba)});
  }
};

TEST_P(Productor, EveryWrittenFileCarriesTheUserPassword) {
  // Stored documents merged into the report; sequences merged into one file.
  for (const auto& [sid, paginas] : {std::pair<std::int64_t, int>{99201, 3}, {99202, 3}}) {
    const std::string f = s_->folder + "pdf/" + std::to_string(sid) + ".pdf";
    ASSERT_EQ(Informe(sid, std::to_string(sid) + ".pdf", "s3creta"), "*");
    EXPECT_NE(fixtures::Run("pdfinfo '" + f + "' 2>&1").find("Incorrect password"), std::string::npos) << sid;
    const std::string info = fixtures::Run("pdfinfo -upw s3creta '" + f + "' 2>&1");
    EXPECT_NE(info.find("Pages:           " + std::to_string(paginas)), std::string::npos) << info;
    EXPECT_NE(info.find("print:yes copy:yes change:no addNotes:no"), std::string::npos) << info;
    EXPECT_EQ(std::system(("qpdf --password=s3creta --check '" + f + "' >/dev/null 2>&1").c_str()), 0);
    files::DeleteFile(f);
  }
  // No piece of the sequences is left.
  EXPECT_EQ(fixtures::Run("ls -A '" + s_->folder + "pdf'"), "");
}

// Sequences with a user password and a certificate: the merged file is
// encrypted, then stamped (pages numbered over the three sequences) and
// signed once.
TEST_P(Productor, SequencesWithAPasswordAreEncryptedThenStampedAndSignedOnce) {
  const std::string clave = "clave-pfx";
  const std::string pfx = fixtures::Certificado(s_->folder, "lab", "", clave);
  n_->EjecutaQuery("UPDATE SECCION SET PARAMS=REPLACE(PARAMS,'CHECK=N','CHECK=S') || :P WHERE SECCION1='' AND "
                   "SECCION2='-' AND SECCION3='-'",
                   false, {Param("P", "\r\nPFX=" + pfx + "\r\nPFXPassword=" + clave)});
  // The signature opens the encrypted file with the installation's password
  // for intermediate files.
  setenv("YRWEB_CLAVE_INTERMEDIA", "s3creta", 1);
  const std::string r = Informe(99202, "firmado.pdf", "s3creta");
  unsetenv("YRWEB_CLAVE_INTERMEDIA");
  ASSERT_EQ(r, "*");
  const std::string f = s_->folder + "pdf/firmado.pdf";
  EXPECT_NE(fixtures::Run("pdfinfo '" + f + "' 2>&1").find("Incorrect password"), std::string::npos);
  const std::string sig = fixtures::Run("pdfsig -nocert -upw s3creta '" + f + "' 2>&1");
  EXPECT_NE(sig.find("Signature #1:"), std::string::npos) << sig;
  EXPECT_EQ(sig.find("Signature #2:"), std::string::npos) << sig;
  EXPECT_NE(sig.find("Signature is Valid."), std::string::npos) << sig;
  EXPECT_NE(sig.find("Total document signed"), std::string::npos) << sig;
  EXPECT_EQ(std::system(("qpdf --password=s3creta --check '" + f + "' >/dev/null 2>&1").c_str()), 0);
  // Every font is an embedded subset, the stamps' own too.
  const std::vector<fixtures::FuenteListada> fuentes = fixtures::Fuentes(f, "-upw s3creta");
  EXPECT_FALSE(fuentes.empty());
  for (const fixtures::FuenteListada& fuente : fuentes) {
    EXPECT_EQ(fuente.incrustada, "yes") << fuente.nombre;
    EXPECT_EQ(fuente.subconjunto, "yes") << fuente.nombre;
  }
  const std::string t = fixtures::Run("pdftotext -upw s3creta '" + f + "' - 2>&1");
  for (int p = 1; p <= 3; ++p)
    EXPECT_NE(t.find(cp1252::ToUtf8("Pág. "_w) + std::to_string(p) + " de 3"), std::string::npos) << p << "\n" << t;
  EXPECT_EQ(t.find(" de 1"), std::string::npos) << t;
  files::DeleteFile(f);
  EXPECT_EQ(fixtures::Run("ls -A '" + s_->folder + "pdf'"), "");
}

// The root section is the row whose first key is the database's empty key
// (the empty text, "-" on ORACLE), whatever its other keys hold: its
// parameters block Biochemistry when the analysis holds the document HCM.
TEST_P(Productor, ResultsOfABlockedSectionAreNotMarkedAsReported) {
  n_->EjecutaQuery("INSERT INTO DOCUMENTOS (SID, FECHA, PRUEBA, DATOS, ALTA, BAJA) SELECT 99203, FECHA, 'HCM', "
                   "DATOS, ALTA, BAJA FROM DOCUMENTOS WHERE SID=99201 AND PRUEBA='GOT'",
                   false);
  n_->EjecutaQuery("UPDATE SECCION SET PARAMS=PARAMS || :P WHERE SECCION1='' AND SECCION2='-' AND SECCION3='-'", false,
                   {Param("P", "\r\nBloqueoDocumento=HCM\r\nBloqueoSeccion=S1=BIO")});
  struct Caso {
    const char *tipo, *s1, *s2;  // the database kind, the root row's keys (S3 as S2)
  } casos[] = {{"", "", "-"}, {"", "", ""}, {"ORACLE", "-", "-"}};
  std::string s1 = "", s2 = "-";
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.tipo) + " ('" + c.s1 + "', '" + c.s2 + "', '" + c.s2 + "')");
    n_->EjecutaQuery("UPDATE SECCION SET SECCION1=:A1, SECCION2=:A2, SECCION3=:A2 WHERE SECCION1=:D1 AND "
                     "SECCION2=:D2 AND SECCION3=:D2 AND DESCRIPCION=:D",
                     false,
                     {Param("A1", c.s1), Param("A2", c.s2), Param("D1", s1), Param("D2", s2),
                      Param("D", "Laboratorio de Análisis Clínicos"_w)});
    s1 = c.s1;
    s2 = c.s2;
    Abre(std::string("SQLNULO=-\r\nHayXdatos=S\r\nENACcentro=LABDEMO\r\nTipo=") + c.tipo + "\r\n");
    ASSERT_EQ(Informe(99203, "bloqueo.pdf", ""), "*");
    const std::string f = s_->folder + "pdf/bloqueo.pdf";
    const std::string t = fixtures::Run("pdftotext '" + f + "' -");
    EXPECT_EQ(t.find(cp1252::ToUtf8("Proteínas totales"_w)), std::string::npos) << t;
    EXPECT_NE(t.find("Hemoglobina corpuscular media"), std::string::npos) << t;
    // The root's header and footer are on the page.
    EXPECT_NE(t.find("Historia: 900020"), std::string::npos) << t;
    EXPECT_NE(t.find("Fin del informe 99203"), std::string::npos) << t;
    EXPECT_EQ(Estado(99203, "PROT"), "V");
    EXPECT_EQ(Estado(99203, "HCM"), "I");
    files::DeleteFile(f);
  }
  n_->EjecutaQuery("UPDATE SECCION SET SECCION1='', SECCION2='-', SECCION3='-' WHERE SECCION1=:D1 AND SECCION2=:D2 "
                   "AND SECCION3=:D2 AND DESCRIPCION=:D",
                   false, {Param("D1", s1), Param("D2", s2), Param("D", "Laboratorio de Análisis Clínicos"_w)});
  n_->EjecutaQuery("UPDATE SECCION SET PARAMS=REPLACE(PARAMS, :P, '') WHERE SECCION1='' AND SECCION2='-'", false,
                   {Param("P", "\r\nBloqueoDocumento=HCM\r\nBloqueoSeccion=S1=BIO")});
}

TEST_P(Productor, AccreditedReportTakesItsBackgroundAndTheCentralDestination) {
  // Biochemistry on a page of its own: the report has a second page.
  const informe::PaginasDeSeccion paginas(n_);
  // Accredited results choose the sheet FONDOENAC and the destination
  // CENTRAL whatever its condition; the accreditation footer is drawn on the
  // page. A sheet asked for by the caller wins; the model may switch the
  // background off ("no", any case).
  auto ejecuta = [&](const std::string& sql) { n_->EjecutaQuery(sql, false); };
  ejecuta("INSERT INTO LOCAL (BLOQUE,ITEMS,LIBRE) VALUES ('HOJAS','FONDOENAC','<P>FONDO ACREDITADO</P>')");
  ejecuta("INSERT INTO LOCAL (BLOQUE,ITEMS,LIBRE) VALUES ('HOJAS','FONDOWEB','<P>FONDO WEB</P>')");
  ejecuta("INSERT INTO LOCAL (BLOQUE,ITEMS,LIBRE) VALUES ('HOJAS','OTRAHOJA','<P>FONDO OTRO</P>')");
  ejecuta("INSERT INTO DESTINOS (CODIGO,MODELO,PARAMETROS,ORDEN) VALUES ('CENTRAL','MC','CONDICION=SID<5',1)");
  ejecuta("INSERT INTO CABECERAS (CODIGO,CABECERA,PIE,PARAMETROS) VALUES ('MC','<P>CABECERA CENTRAL</P>',"
          "'<P>PIE CENTRAL</P>','COLOR=1')");
  const std::string general = n_->LeeDato("SELECT LIBRE FROM LOCAL WHERE BLOQUE='SISTEMA' AND ITEMS='GENERAL'");
  ASSERT_NE(general.find("ENACcentro=LABDEMO"), std::string::npos);
  struct Caso {
    const char *enac, *hoja, *params, *fondo;
    bool central;
  } casos[] = {
      {"LABDEMO", "", "COLOR=1", "FONDO ACREDITADO", true},
      {"LABDEMO", "OTRAHOJA", "COLOR=1", "FONDO OTRO", true},
      {"LABDEMO", "", "FONDOPDF=no", "", true},
      {"NADIE", "", "COLOR=1", "FONDO WEB", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.enac) + "/" + c.hoja + "/" + c.params);
    n_->EjecutaQuery("UPDATE LOCAL SET LIBRE=:L WHERE BLOQUE='SISTEMA' AND ITEMS='GENERAL'", false,
                     {Param("L", StringReplace(general, "ENACcentro=LABDEMO", std::string("ENACcentro=") + c.enac, 0))});
    Abre("SQLNULO=-\r\nHayXdatos=S\r\n");
    n_->EjecutaQuery("UPDATE CABECERAS SET PARAMETROS=:P WHERE CODIGO='MC'", false, {Param("P", c.params)});
    n_->EjecutaQuery("UPDATE AVALOR SET STATUS='V' WHERE SID=99101 AND STATUS='I'", false);
    const std::string f = s_->folder + "pdf/acreditado.pdf";
    std::string r;
    PdfInformeGlobal(*n_, 99101, 20240612, ' ', true, "", f, "N", "PRUEBA", false, c.hoja, "", "", r);
    ASSERT_EQ(r, "*");
    const std::string t = fixtures::Run("pdftotext -f 1 -l 1 '" + f + "' -");
    for (const char* fondo : {"FONDO ACREDITADO", "FONDO OTRO", "FONDO WEB"})
      EXPECT_EQ(t.find(fondo) != std::string::npos, std::string(fondo) == c.fondo) << fondo << "\n" << t;
    EXPECT_EQ(t.find("CABECERA CENTRAL") != std::string::npos, c.central) << t;
    EXPECT_EQ(t.find("amparadas") != std::string::npos, c.central) << t;
    // The model's footer ends the report; the accreditation footer is on page 1 only.
    const std::string resto = fixtures::Run("pdftotext -f 2 '" + f + "' -");
    ASSERT_NE(resto.find("Glucosa"), std::string::npos) << resto;
    EXPECT_EQ(resto.find("PIE CENTRAL") != std::string::npos, c.central) << resto;
    EXPECT_EQ(resto.find("amparadas"), std::string::npos) << resto;
    files::DeleteFile(f);
  }
  n_->EjecutaQuery("UPDATE LOCAL SET LIBRE=:L WHERE BLOQUE='SISTEMA' AND ITEMS='GENERAL'", false,
                   {Param("L", general)});
  ejecuta("DELETE FROM LOCAL WHERE BLOQUE='HOJAS' AND ITEMS IN ('FONDOENAC','FONDOWEB','OTRAHOJA')");
  ejecuta("DELETE FROM DESTINOS");
  ejecuta("DELETE FROM CABECERAS WHERE CODIGO='MC'");
}

TEST_P(Productor, NothingToReportButStoredDocuments) {
  // No result of the analysis is printed, but two of them hold stored
  // documents: the first document stands in place of the report, the
  // second is merged after it.
  n_->EjecutaQuery("UPDATE LOCAL SET LIBRE=:L WHERE BLOQUE='SISTEMA' AND ITEMS='NOIMPRIMIR'", false,
                   {Param("L", "GOT\r\nGPT\r\nGGT\r\nFA")});
  const std::string f = s_->folder + "pdf/nada.pdf";
  ASSERT_EQ(Informe(99201, "nada.pdf", ""), "*");
  n_->EjecutaQuery("UPDATE LOCAL SET LIBRE='' WHERE BLOQUE='SISTEMA' AND ITEMS='NOIMPRIMIR'", false);
  const std::string info = fixtures::Run("pdfinfo '" + f + "' 2>&1");
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  const std::string p1 = fixtures::Run("pdftotext -f 1 -l 1 '" + f + "' -");
  EXPECT_NE(p1.find("Documento adjunto de GOT"), std::string::npos) << p1;
  EXPECT_NE(fixtures::Run("pdftotext -f 2 -l 2 '" + f + "' -").find("Documento adjunto de GGT"), std::string::npos);
  EXPECT_EQ(fixtures::Run("pdftotext '" + f + "' -").find("Nada que informar"), std::string::npos);
  files::DeleteFile(f);
}

TEST_P(Productor, AccreditationFooterOnTheFirstPageOfEachAnalysis) {
  // One further date: its analysis starts on a new page, which carries the
  // accreditation footer as page 1 does; no other page does. GOT, of the
  // first analysis only, is made an accredited test.
  n_->EjecutaQuery("UPDATE PRUEBAS SET ACREDITADA='S' WHERE CODIGO='GOT'", false);
  const std::string f = s_->folder + "pdf/fechas.pdf";
  std::string r;
  PdfInformeGlobal(*n_, 99201, 20240612, ' ', false, "", f, "N", "PRUEBA", false, "", "", "20240605,", r);
  n_->EjecutaQuery("UPDATE PRUEBAS SET ACREDITADA='' WHERE CODIGO='GOT'", false);
  ASSERT_EQ(r, "*");
  const std::string info = fixtures::Run("pdfinfo '" + f + "' 2>&1");
  const std::size_t at = info.find("Pages:");
  ASSERT_NE(at, std::string::npos) << info;
  const int paginas = std::stoi(info.substr(at + 6));
  std::vector<int> conPie;
  int segunda = 0;
  for (int p = 1; p <= paginas; ++p) {
    const std::string t =
        fixtures::Run("pdftotext -f " + std::to_string(p) + " -l " + std::to_string(p) + " '" + f + "' -");
    if (t.find("amparadas") != std::string::npos) conPie.push_back(p);
    if (segunda == 0 && t.find(cp1252::ToUtf8("Ácido úrico"_w)) != std::string::npos) segunda = p;
  }
  ASSERT_GT(segunda, 1);
  EXPECT_GT(paginas, segunda);  // the stored documents follow
  EXPECT_EQ(conPie, std::vector<int>({1, segunda}));
  files::DeleteFile(f);
}

// The check-up 99005, in Spanish and in English: its coagulation table has
// its header row, and its values end where biochemistry's do, not to the
// right of the tables above and below it.
TEST_P(Productor, CoagulationTableOfTheCheckUpHasItsHeaderAndTheColumnsOfTheOthers) {
  const int fecha = StrToIntDef(n_->LeeDato("SELECT FECHA FROM ADATOS WHERE SID=99005 AND BAJA=" + n_->T3000), 0);
  ASSERT_GT(fecha, 0);
  struct Caso {
    std::string idioma, coagulacion, bioquimica, resultado;  // the words in UTF-8
  } casos[] = {{"", cp1252::ToUtf8("Coagulación"_w), cp1252::ToUtf8("Bioquímica"_w), "Resultado"},
               {"INGLES", "Coagulation", "Biochemistry", "Result"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.coagulacion);
    const std::string f = s_->folder + "pdf/chequeo.pdf";
    std::string r;
    PdfInformeGlobal(*n_, 99005, fecha, ' ', false, c.idioma, f, "N", "PRUEBA", false, "", "", "", r);
    ASSERT_EQ(r, "*");
    std::vector<probe::Palabra> ps;
    for (const probe::Palabra& p : probe::Palabras(f))
      if (p.pagina == 1) ps.push_back(p);
    files::DeleteFile(f);
    auto fila = [&](const std::string& texto) {  // the first word with this text
      for (const probe::Palabra& p : ps)
        if (p.texto == texto) return &p;
      return static_cast<const probe::Palabra*>(nullptr);
    };
    const probe::Palabra *coa = fila(c.coagulacion), *bio = fila(c.bioquimica), *hem = fila("4.24"),
                         *glu = fila("98");
    ASSERT_TRUE(coa && bio && hem && glu);
    // Between the two headings: the header row and the three values.
    std::vector<const probe::Palabra*> cabecera, valores;
    for (const probe::Palabra& p : ps) {
      if (p.y0 <= coa->y0 || p.y0 >= bio->y0) continue;
      if (p.texto == c.resultado) cabecera.push_back(&p);
      if (p.texto == "88" || p.texto == "1.25" || p.texto == "30.0") valores.push_back(&p);
    }
    ASSERT_EQ(cabecera.size(), 1u);
    ASSERT_EQ(valores.size(), 3u);
    for (const probe::Palabra* v : valores) {
      EXPECT_NEAR(v->x1, glu->x1, 1.0) << v->texto;
      EXPECT_LE(v->x1, hem->x1 + 1.0) << v->texto;
    }
    EXPECT_NEAR(cabecera[0]->x1, glu->x1, 1.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Demo, Productor, YR_BACKENDS);

}  // namespace
