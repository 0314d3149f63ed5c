// Day batches, the dispatch table and its status list through the CGI
// program on SQLite and PostgreSQL: the merged PDF read back with qpdf and
// pdfinfo, the results marked printed, the dispatch rows of a rebuild, and
// the status list's purge by the program's clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <regex>

#include "platform/text/Cp1252.h"
#include "tests/cgi/CgiHarness.h"

using cgi::Answer;
using cgi::Base;
using cgi::Site;
using cgi::Hoy;

namespace {

// The output of a command line.
std::string Salida(const std::string& cmd) {
  std::string r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.append(buf, n);
  pclose(p);
  return r;
}

int Paginas(const std::string& fichero) {
  std::smatch m;
  const std::string info = Salida("pdfinfo '" + fichero + "' 2>/dev/null");
  return std::regex_search(info, m, std::regex("Pages:\\s+([0-9]+)")) ? std::stoi(m[1]) : -1;
}

class Lotes : public testing::TestWithParam<Base> {
 protected:
  void SetUp() override {
    if (!cgi::BaseDisponible(GetParam())) GTEST_SKIP() << "no PostgreSQL test cluster";
    site = std::make_unique<Site>(GetParam());
    ahora = {{"YRWEB_NOW", Hoy("%Y-%m-%d %H:%M:%S")}};
    for (const auto& [usr, tusr] : {std::pair{"C01", 2}, {"C02", 2}, {"ADMIN", 1}, {"MED1", 0}})
      site->Sesion(usr, tusr, "VALIDA=S\r\n");
    // This build makes no verification codes: the reports go without one.
    site->SinVerificacion();
    // The dispatch rows are this fixture's own, not the demo's.
    Sql("DELETE FROM ENVIOSWEB");
    dia = Sql("SELECT FECHA FROM ADATOS WHERE SID=96101");
    // The batch day holds the showcase's analyses only.
    Sql("UPDATE ADATOS SET DEMO0='C09' WHERE FECHA IN (" + dia + ", " + Sql("SELECT FECHA FROM ADATOS WHERE SID=96104") +
        ") AND SID NOT IN (96101, 96102, 96103, 96104)");
  }
  static std::string Sesion(const std::string& usr) { return cgi::SesionId(usr); }
  Answer Pide(const std::string& usr, const std::string& campos) {
    return site->Get("SESIONID=" + Sesion(usr) + "&" + campos, ahora);
  }
  std::string Sql(const std::string& sql) {
    std::string r = site->Sql(sql);
    while (!r.empty() && (r.back() == '\n' || r.back() == '\r')) r.pop_back();
    return r;
  }
  std::string Guarda(const Answer& a, const std::string& nombre) {
    site->Write(nombre, a.body);
    return site->Path(nombre);
  }
  std::unique_ptr<Site> site;
  std::map<std::string, std::string> ahora;
  std::string dia;
};

TEST_P(Lotes, DayBatchOfKindAMergesTheReportsAndMarksThemPrinted) {
  // The two reports alone, for their page counts (the reports mark nothing
  // for a user without the print mark).
  int suma = 0;
  for (const char* sid : {"96101", "96102"}) {
    const Answer a = Pide("MED1", std::string("ACCION=INFORME&XSID=") + sid + "&XFECHA=" + dia);
    ASSERT_EQ(a.Header("content-type"), "application/pdf") << a.body.substr(0, 800);
    suma += Paginas(Guarda(a, std::string("uno") + sid + ".pdf"));
  }
  Sql("UPDATE AVALOR SET STATUS='G' WHERE SID=96101");
  const Answer a = Pide("C01", "ACCION=INFORMEC&ESTADO=A&FECHA=" + dia);
  ASSERT_EQ(a.Header("content-type"), "application/pdf") << a.body.substr(0, 1500);
  EXPECT_EQ(a.Header("content-disposition"), "filename=\"C01" + dia + "A.pdf\"");
  const std::string lote = Guarda(a, "lote.pdf");
  EXPECT_NE(Salida("qpdf --check '" + lote + "' 2>&1").find("No syntax or stream encoding errors"), std::string::npos);
  EXPECT_EQ(Paginas(lote), suma);
  // The printed results of the group's batch are marked reported.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM AVALOR WHERE SID=96101 AND STATUS='H' AND BAJA='3000-01-01 00:00:00'"), "2");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM AVALOR WHERE SID=96103 AND STATUS='P' AND BAJA='3000-01-01 00:00:00'"), "2");
  // Neither pieces nor the batch stay in pdf/.
  EXPECT_EQ(Salida("ls '" + site->Path("pdf") + "'"), "");

  // A day with nothing to print: the notice, no file.
  const std::string pendiente = Sql("SELECT FECHA FROM ADATOS WHERE SID=96104");
  const Answer nada = Pide("C01", "ACCION=INFORMEC&ESTADO=A&FECHA=" + pendiente);
  EXPECT_NE(nada.body.find("Ningún análisis encontrado"_w), std::string::npos) << nada.body.substr(0, 800);
  EXPECT_NE(nada.Header("content-type"), "application/pdf");
  // Another centre's group finds none of them.
  EXPECT_NE(Pide("C02", "ACCION=INFORMEC&ESTADO=A&FECHA=" + dia).body.find("Ningún análisis encontrado"_w),
            std::string::npos);
  // A report that cannot be made (its stored document is not a PDF) stops the
  // batch with a message.
  Sql("INSERT INTO DOCUMENTOS (SID, FECHA, PRUEBA, DATOS, ALTA, BAJA) SELECT SID, FECHA, 'GLU', 'esto no es un PDF', "
      "ALTA, BAJA FROM ADATOS WHERE SID IN (96101, 96102)");
  const Answer c = Pide("C01", "ACCION=INFORMEC&ESTADO=A&FECHA=" + dia);
  EXPECT_NE(c.body.find("No se pudo preparar el informe de los análisis 96101, 96102"_w), std::string::npos)
      << c.body.substr(0, 1500);
  EXPECT_EQ(Salida("ls '" + site->Path("pdf") + "'"), "");
}

// A date that does not read is refused: read as 0 it would batch every
// dispatch row of the centre, of every day, and mark them printed.
TEST_P(Lotes, ADateThatDoesNotReadIsRefusedAndMarksNothing) {
  const std::string otro = Sql("SELECT FECHA FROM ADATOS WHERE SID=96104");
  for (const std::string& f : {dia, otro})
    Sql("INSERT INTO ENVIOSWEB (CENTRO, FECHA, SID, COMPLETO, ENVIADO, QUIEN, CUANDO) SELECT 'C01', FECHA, SID, 1, 0, '', "
        "'3000-01-01 00:00:00' FROM ADATOS WHERE FECHA=" + f + " AND SID IN (96101, 96102, 96104)");
  ASSERT_EQ(Sql("SELECT COUNT(*) FROM ENVIOSWEB WHERE CENTRO='C01'"), "3");
  Sql("UPDATE AVALOR SET STATUS='G' WHERE SID IN (96101, 96104)");
  const std::string estados = "SELECT SID, PRUEBA, STATUS FROM AVALOR WHERE SID IN (96101, 96102, 96104) ORDER BY 1, 2";
  const std::string antes = Sql(estados), lopd = Sql("SELECT COUNT(*) FROM LOPD2");
  for (const char* campos : {"AUXFECHA=hoy", "AUXFECHA=31/02/2024", "AUXFECHA=5/3", "AUXFECHA=5/3/2024/1",
                             "AUXFECHA=x/3/2024", "FECHA=xyz", "FECHA=-5", "FECHA=20241340", "FECHA=99999999999",
                             "FECHA=0&AUXFECHA=abc"}) {
    for (const char* estado : {"T", "C", "A"}) {
      const Answer a = Pide("C01", std::string("ACCION=INFORMEC&ESTADO=") + estado + "&" + campos);
      EXPECT_NE(a.Header("content-type"), "application/pdf") << campos;
      EXPECT_NE(a.body.find("La fecha del lote no es válida"_w), std::string::npos) << campos << a.body.substr(0, 800);
    }
  }
  EXPECT_EQ(Sql(estados), antes);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM LOPD2"), lopd);
  EXPECT_EQ(Salida("ls '" + site->Path("pdf") + "'"), "");
  // The day written as the form writes it reads: that day's row alone.
  const Answer b = Pide("C01", "ACCION=INFORMEC&ESTADO=T&AUXFECHA=" + dia.substr(6, 2) + "/" + dia.substr(4, 2) + "/" +
                                   dia.substr(0, 4));
  ASSERT_EQ(b.Header("content-type"), "application/pdf") << b.body.substr(0, 1500);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM AVALOR WHERE SID=96101 AND STATUS='H' AND BAJA='3000-01-01 00:00:00'"), "2");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM AVALOR WHERE SID=96104 AND STATUS='G'"),
            Sql("SELECT COUNT(*) FROM AVALOR WHERE SID=96104"));
}

TEST_P(Lotes, ABatchThatFailsMarksAndLogsNothing) {
  // 96101 is made first and 96102, whose stored document is not a PDF, fails.
  Sql("UPDATE AVALOR SET STATUS='G' WHERE SID=96101");
  Sql("INSERT INTO DOCUMENTOS (SID, FECHA, PRUEBA, DATOS, ALTA, BAJA) SELECT SID, FECHA, 'GLU', 'esto no es un PDF', "
      "ALTA, BAJA FROM ADATOS WHERE SID=96102");
  const std::string estados = "SELECT PRUEBA, STATUS FROM AVALOR WHERE SID IN (96101, 96102) ORDER BY SID, PRUEBA";
  const std::string antes = Sql(estados), lopd = "SELECT COUNT(*) FROM LOPD2 WHERE SID IN (96101, 96102)";
  const std::string registros = Sql(lopd);
  const Answer a = Pide("C01", "ACCION=INFORMEC&ESTADO=A&FECHA=" + dia);
  EXPECT_NE(a.Header("content-type"), "application/pdf");
  EXPECT_NE(a.body.find("No se pudo preparar el informe de los análisis 96102;"_w), std::string::npos)
      << a.body.substr(0, 1500);
  EXPECT_EQ(Sql(estados), antes);
  EXPECT_EQ(Sql(lopd), registros);
  EXPECT_EQ(Salida("ls '" + site->Path("pdf") + "'"), "");
  // Once the batch can be made, both are recorded.
  Sql("DELETE FROM DOCUMENTOS WHERE SID=96102 AND PRUEBA='GLU'");
  const Answer b = Pide("C01", "ACCION=INFORMEC&ESTADO=A&FECHA=" + dia);
  ASSERT_EQ(b.Header("content-type"), "application/pdf") << b.body.substr(0, 1500);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM AVALOR WHERE SID=96101 AND STATUS='H' AND BAJA='3000-01-01 00:00:00'"), "2");
  EXPECT_EQ(Sql("SELECT COUNT(DISTINCT SID) FROM LOPD2 WHERE SID IN (96101, 96102)"), "2");
}

TEST_P(Lotes, TheCapCountsTheReportsTakenNotTheDaysRows) {
  // 102 more analyses of the day, each with a pending result: 105 rows of
  // the group, of which 2 are printable.
  const std::string copias = "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 102) ";
  Sql(copias + "INSERT INTO ADATOS (SID, FECHA, PID, PRUEBAS, GLOBAL, DEMO0, BLOQUEADO, ALTA, BAJA) SELECT 300000 + N.I, "
      "A.FECHA, A.PID, A.PRUEBAS, A.GLOBAL, A.DEMO0, A.BLOQUEADO, A.ALTA, A.BAJA FROM ADATOS A, N WHERE A.SID=96103");
  Sql(copias + "INSERT INTO AVALOR (SID, FECHA, PRUEBA, MUESTRA, VALOR, STATUS, ORDEN, ALTA, BAJA) SELECT 300000 + N.I, "
      "V.FECHA, V.PRUEBA, V.MUESTRA, V.VALOR, 'P', V.ORDEN, V.ALTA, V.BAJA FROM AVALOR V, N WHERE V.SID=96103");
  ASSERT_EQ(Sql("SELECT COUNT(*) FROM ADATOS WHERE FECHA=" + dia + " AND DEMO0='C01'"), "105");
  const Answer a = Pide("C01", "ACCION=INFORMEC&ESTADO=A&FECHA=" + dia);
  ASSERT_EQ(a.Header("content-type"), "application/pdf") << a.body.substr(0, 1500);
  EXPECT_EQ(Paginas(Guarda(a, "dos.pdf")) > 0, true);
  // 104 printable reports are more than a batch takes: refused before any is made.
  Sql("UPDATE AVALOR SET STATUS='G' WHERE SID=96101");
  Sql("UPDATE ADATOS SET GLOBAL='H' WHERE SID > 300000");
  const std::string lopd = Sql("SELECT COUNT(*) FROM LOPD2");
  const Answer b = Pide("C01", "ACCION=INFORMEC&ESTADO=A&FECHA=" + dia);
  EXPECT_NE(b.body.find("El lote tiene más de 100 análisis"_w), std::string::npos) << b.body.substr(0, 1500);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM LOPD2"), lopd);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM AVALOR WHERE SID=96101 AND STATUS='G'"), "2");
}

TEST_P(Lotes, AWebUserBatchesWhatHisConditionShows) {
  // The page offers the batch to the web user, and the batch is his.
  EXPECT_NE(Pide("MED1", "ACCION=MENU").body.find("Descarga de Informes"), std::string::npos);
  const Answer estado = Pide("MED1", "ACCION=ESTADO");
  ASSERT_NE(estado.body.find("value=\"INFORMEC\""), std::string::npos) << estado.body.substr(0, 1500);
  const Answer solo = Pide("MED1", "ACCION=INFORME&XSID=96101&XFECHA=" + dia);
  ASSERT_EQ(solo.Header("content-type"), "application/pdf") << solo.body.substr(0, 800);
  // 96102 leaves the group's condition: the user's batch is 96101's report alone.
  Sql("UPDATE ADATOS SET DEMO0='C09' WHERE SID=96102");
  const Answer a = Pide("MED1", "ACCION=INFORMEC&ESTADO=A&FECHA=" + dia);
  ASSERT_EQ(a.Header("content-type"), "application/pdf") << a.body.substr(0, 1500);
  EXPECT_EQ(a.Header("content-disposition"), "filename=\"MED1" + dia + "A.pdf\"");
  EXPECT_EQ(Paginas(Guarda(a, "med1.pdf")), Paginas(Guarda(solo, "solo.pdf")));
  // Without the report right neither the page nor the batch (the profile
  // decides, not what the session last saw).
  Sql("UPDATE WEBGRUPOS SET PARAMETROS=REPLACE(PARAMETROS, 'PETICIONES=S', 'PETICIONES=I') WHERE CODIGO='C01'");
  const Answer sin = Pide("MED1", "ACCION=INFORMEC&ESTADO=A&FECHA=" + dia);
  EXPECT_NE(sin.Header("content-type"), "application/pdf");
  EXPECT_NE(sin.body.find("Acceso denegado a los informes"), std::string::npos) << sin.body.substr(0, 800);
  const Answer menu = Pide("MED1", "ACCION=MENU");
  EXPECT_EQ(menu.body.find("Descarga de Informes"), std::string::npos);
  EXPECT_NE(Pide("MED1", "ACCION=ESTADO").body.find("Opción no permitida"_w), std::string::npos);
}

TEST_P(Lotes, DispatchTableRebuildAndItsBatches) {
  // BTNACC: the day's analyses of the group.
  const Answer acc = Pide("C01", "ACCION=GRUPOINI&TIPO=BTNACC&CODIGO=C01&FECHA=" + dia.substr(6, 2) + "/" +
                                     dia.substr(4, 2) + "/" + dia.substr(0, 4));
  // The demographic columns under the site's names for them.
  EXPECT_NE(acc.body.find("<tr class=\"cablistado\"><td>Análisis</td><td>Fecha</td><td>Procedencia</td>"_w),
            std::string::npos)
      << acc.body.substr(0, 1000);
  for (const char* sid : {"96101", "96102", "96103"})
    EXPECT_NE(acc.body.find(std::string("<td align=\"right\">") + sid + "</td>"), std::string::npos) << sid;
  EXPECT_NE(acc.body.find("<tr class=\"impar\"><td align=\"right\">96101</td>"), std::string::npos);
  EXPECT_NE(acc.body.find("<tr class=\"par\"><td align=\"right\">96102</td>"), std::string::npos);
  // BTNINI twice: the same rows, rebuilt.
  for (int vez = 0; vez < 2; ++vez) {
    const Answer ini = Pide("C01", "ACCION=GRUPOINI&TIPO=BTNINI&CODIGO=C01");
    EXPECT_NE(ini.body.find("96101 - "), std::string::npos) << ini.body.substr(0, 600);
    EXPECT_EQ(ini.body.rfind("</body></html>"), ini.body.size() - 14);
  }
  EXPECT_EQ(Sql("SELECT SID, COMPLETO, ENVIADO FROM ENVIOSWEB WHERE CENTRO='C01' AND FECHA=" + dia + " ORDER BY SID"),
            "96101|1|0\n96103|0|0");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM ENVIOSWEB WHERE CENTRO<>'C01'"), "0");
  // A group acts on its own table only.
  const Answer otro = Pide("C02", "ACCION=GRUPOINI&TIPO=BTNINI&CODIGO=C01");
  EXPECT_NE(otro.body.find("Grupo de otro centro"), std::string::npos) << otro.body.substr(0, 600);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM ENVIOSWEB WHERE CENTRO='C01' AND FECHA=" + dia), "2");
  // Kind C: the complete, unsent row; kind R after it was sent.
  const Answer c = Pide("C01", "ACCION=INFORMEC&ESTADO=C&FECHA=" + dia);
  ASSERT_EQ(c.Header("content-type"), "application/pdf") << c.body.substr(0, 1000);
  EXPECT_GE(Paginas(Guarda(c, "c.pdf")), 1);
  EXPECT_NE(Pide("C01", "ACCION=INFORMEC&ESTADO=R&FECHA=" + dia).body.find("Ningún análisis encontrado"_w),
            std::string::npos);
  Sql("UPDATE ENVIOSWEB SET ENVIADO=1 WHERE SID=96103");
  // An analysis locked since the rebuild is not reported.
  Sql("UPDATE ADATOS SET BLOQUEADO='1' WHERE SID=96103");
  EXPECT_NE(Pide("C01", "ACCION=INFORMEC&ESTADO=R&FECHA=" + dia).body.find("Ningún análisis encontrado"_w),
            std::string::npos);
  Sql("UPDATE ADATOS SET BLOQUEADO='0' WHERE SID=96103");
  const Answer r = Pide("C01", "ACCION=INFORMEC&ESTADO=R&FECHA=" + dia);
  ASSERT_EQ(r.Header("content-type"), "application/pdf") << r.body.substr(0, 1000);
  EXPECT_NE(Salida("qpdf --check '" + Guarda(r, "r.pdf") + "' 2>&1").find("No syntax or stream encoding errors"),
            std::string::npos);
  // A group that does not exist: the page frame, with its doctype, title and
  // style sheet, and the way back to the group's page; a web user: only the frame.
  const std::string cabeza =
      "<!DOCTYPE html>\r\n<html lang=\"es\"><head><meta charset=\"windows-1252\"><title>Laboratorio - Env&iacute;os "
      "del grupo</title><link rel=\"stylesheet\" type=\"text/css\" href=\"../public/css/estilo.css\"></head><body>";
  for (const char* tipo : {"BTNACC", "BTNINI"}) {
    const Answer nohay = Pide("ADMIN", std::string("ACCION=GRUPOINI&TIPO=") + tipo + "&CODIGO=NOHAY&FECHA=" +
                                           dia.substr(6, 2) + "/" + dia.substr(4, 2) + "/" + dia.substr(0, 4));
    EXPECT_EQ(nohay.body.rfind(cabeza + "<form method=\"post\" action=\"yrweb\">", 0), 0u) << nohay.body;
    EXPECT_NE(nohay.body.find("<input type=\"hidden\" name=\"ACCION\" value=\"GRUPO\">"), std::string::npos);
    EXPECT_NE(nohay.body.find("name=\"CODIGO\" value=\"NOHAY\">"), std::string::npos);
    EXPECT_NE(nohay.body.find("Volver al grupo</button></p></form></body></html>"), std::string::npos) << nohay.body;
    EXPECT_EQ(Pide("MED1", std::string("ACCION=GRUPOINI&TIPO=") + tipo + "&CODIGO=C01").body, cabeza + "</body></html>")
        << tipo;
  }
  // The administrator's list of a day without analyses says so.
  const Answer vacio = Pide("ADMIN", "ACCION=GRUPOINI&TIPO=BTNACC&CODIGO=C01&FECHA=01/01/1990");
  EXPECT_NE(vacio.body.find("Ningún análisis del día 1/Ene/1990"_w), std::string::npos) << vacio.body;
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM ENVIOSWEB WHERE CENTRO='NOHAY'"), "0");
  // Unknown kinds and bad dates: only the page frame.
  for (const char* campos : {"TIPO=&CODIGO=C01", "TIPO=OTRO&CODIGO=C01", "TIPO=BTNACC&CODIGO=C01&FECHA=nada"}) {
    const Answer x = Pide("C01", std::string("ACCION=GRUPOINI&") + campos);
    EXPECT_EQ(x.body.find("<td align=\"right\">"), std::string::npos) << campos;
    EXPECT_NE(x.body.find("</body></html>"), std::string::npos) << campos;
  }
  // A day that does not read says so (the list shows nothing), as does a missing one.
  EXPECT_NE(Pide("C01", "ACCION=GRUPOINI&TIPO=BTNACC&CODIGO=C01&FECHA=ma%F1ana").body.find(
                "La fecha &quot;mañana&quot; no se entiende: escríbala como dd/mm/aaaa"_w),
            std::string::npos);
  EXPECT_NE(Pide("C01", "ACCION=GRUPOINI&TIPO=BTNACC&CODIGO=C01").body.find("Escriba el día como dd/mm/aaaa"_w),
            std::string::npos);
  EXPECT_NE(Pide("C01", "ACCION=GRUPOINI&TIPO=BTNACC&CODIGO=C01").body.find("Volver al menú"_w), std::string::npos);
}

TEST_P(Lotes, StatusListByTheClock) {
  // One day: no totals row.
  Sql("INSERT INTO ENVIOSWEB (CENTRO, FECHA, SID, COMPLETO, ENVIADO, QUIEN, CUANDO) VALUES ('C02', " + Hoy("%Y%m%d", 1) +
      ", 1, 1, 0, '', '3000-01-01 00:00:00')");
  Sql("INSERT INTO ENVIOSWEB (CENTRO, FECHA, SID, COMPLETO, ENVIADO, QUIEN, CUANDO) VALUES ('C02', " + Hoy("%Y%m%d", 1) +
      ", 2, 0, -1, '', '3000-01-01 00:00:00')");
  const Answer a = Pide("C02", "ACCION=ESTADO");
  EXPECT_NE(a.body.find("HazParametros(" + Hoy("%Y%m%d", 1) + ",'L','')"), std::string::npos) << a.body;
  EXPECT_NE(a.body.find("<td>1</td><TD>0</TD><TD></TD><TD>1</TD><TD><input type=\"image\" src=\"../public/images/"
                        "pdf.gif\""),
            std::string::npos)
      << a.body;
  EXPECT_EQ(a.body.find("<td colspan=2></td>"), std::string::npos);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM ENVIOSWEB WHERE ENVIADO=-1"), "0");
  // Fully sent 8 days ago: purged; 6 days ago: kept; with two days, a totals row.
  for (int atras : {8, 6})
    Sql("INSERT INTO ENVIOSWEB (CENTRO, FECHA, SID, COMPLETO, ENVIADO, QUIEN, CUANDO) VALUES ('C02', " +
        Hoy("%Y%m%d", atras) + ", 3, 1, 1, '', '3000-01-01 00:00:00')");
  const Answer b = Pide("C02", "ACCION=ESTADO");
  EXPECT_EQ(b.body.find("HazParametros(" + Hoy("%Y%m%d", 8)), std::string::npos);
  EXPECT_NE(b.body.find("HazParametros(" + Hoy("%Y%m%d", 6) + ",'L','')"), std::string::npos);
  EXPECT_NE(b.body.find("<td colspan=2></td><td>1</td><TD>0</TD><TD></TD><td>2</td><td></td><td>3</td></tr>"),
            std::string::npos)
      << b.body;
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM ENVIOSWEB WHERE FECHA=" + Hoy("%Y%m%d", 8)), "0");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM ENVIOSWEB WHERE FECHA=" + Hoy("%Y%m%d", 6)), "1");
  // Another group's rows never show; an empty table says why.
  const Answer c = Pide("C01", "ACCION=ESTADO");
  EXPECT_EQ(c.body.find("HazParametros(" + Hoy("%Y%m%d", 6)), std::string::npos);
  EXPECT_NE(c.body.find("<tr class=\"info\"><td>Ningún envío encontrado</td></tr>"_w), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Bases, Lotes, testing::Values(Base::SQLite, Base::PostgreSQL),
                         [](const testing::TestParamInfo<Base>& i) { return std::string(cgi::NombreBase(i.param)); });

}  // namespace
