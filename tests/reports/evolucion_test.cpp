// Earlier results on the demo's evolution patient (analyses 99501-99511):
// the history of the five newest earlier analyses with values, the previous
// value of each line for the range bars, the range bar files, the section's
// history table and dosing calendar, and the evolution report, on SQLite and
// PostgreSQL.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/Log.h"
#include "labcore/results/GraficoSOL.h"
#include "platform/base/Files.h"
#include "platform/text/Cp1252.h"
#include "platform/draw/Picture.h"
#include "reports/output/Calendario.h"
#include "tests/reports/DemoInforme.h"

using informe::DemoInforme;
using informe::LineaDe;
using informe::Prepara;
using informe::SinRutas;
using informe::Veces;

namespace {

// Counts the .bmp files directly in dir, adding each comparison as 0 or 1. A directory that does
// not exist counts as 0; without that check directory_iterator would throw. RangeBarFiles compares
// the count before and after its refused calls.
std::size_t FicherosBmp(const std::string& dir) {
  std::size_t n = 0;
  if (!std::filesystem::exists(dir)) return 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) n += e.path().extension() == ".bmp";
  return n;
}

}  // namespace

// Historial returns how many earlier analyses it kept and fills two parallel stores:
// FechasHistorial with their dates, newest first, and Historico with the values under TEST@n. The
// suffix n counts from 1, so EVCOL@2 belongs to FechasHistorial[1]. The calls below share one
// loaded report, and each must replace what the previous one left.
TEST_P(DemoInforme, HistoryKeepsTheFiveNewestEarlierAnalysesWithValues) {
  TDMImprime& b = Carga("99501");
  Prepara(b);
  // 99502 is of the same day, 99504 only pending and 99509 the sixth.
  ASSERT_EQ(b.Historial({}), 5);
  // The dates are yyyymmdd integers. All five slots are used here, so the first entry, 20240513,
  // is the @1 of the values below.
  EXPECT_EQ(b.Historia.FechasHistorial, (std::array<int, 5>{20240513, 20240413, 20240314, 20240213, 20240114}));
  const std::pair<const char*, const char*> valores[] = {
      {"EVCOL@1", "230"}, {"EVHBA@1", "7.0"}, {"EVGLU@2", "140"}, {"EVCOL@2", "238"}, {"EVTAO@2", "2.2"},
      {"EVGLU@3", "150"}, {"EVCOL@3", "250"}, {"EVHBA@3", "7.4"}, {"EVGLU@4", "145"}, {"EVGLU@5", "160"},
      {"EVCOL@5", "260"}};
  for (const auto& [k, v] : valores) EXPECT_EQ(b.Historia.Historico.Values(k), v) << k;
  // The loop above would not notice an extra key, so the count is checked too: eleven values over
  // the five dates. EVGLU@1 is the gap, as glucose was "-" in the analysis of 20240513.
  EXPECT_EQ(b.Historia.Historico.Count(), std::size(valores));  // the "-" glucose of 99503 is not kept

  // Only the tests asked for.
  ASSERT_EQ(b.Historial({"EVHBA"}), 2);
  // Analyses without the requested test are passed over before numbering, so the suffixes close
  // up: the 7.4 of 20240314 was EVHBA@3 in the full history and is EVHBA@2 here. Unused date slots
  // are 0.
  EXPECT_EQ(b.Historia.FechasHistorial, (std::array<int, 5>{20240513, 20240314, 0, 0, 0}));
  EXPECT_EQ(b.Historia.Historico.Values("EVHBA@2"), "7.4");
  // With two tests an analysis counts when it has either of them. 20240413 has only EVTAO and
  // falls between the two EVHBA dates, which makes three analyses and puts 2.2 at @2.
  ASSERT_EQ(b.Historial({"EVHBA", "EVTAO"}), 3);
  EXPECT_EQ(b.Historia.Historico.Values("EVTAO@2"), "2.2");

  // A line this report shows as "-" takes no earlier values.
  LineaDe(b, "EVHBA")->Valor = "-";
  // The same request gave 2 before the line was changed, so the 0 comes from the "-" alone.
  // Historico must be emptied as well, or the values of the previous call would remain.
  ASSERT_EQ(b.Historial({"EVHBA"}), 0);
  EXPECT_EQ(b.Historia.Historico.Count(), 0u);

  // Only reported values when the report keeps to them.
  b.Encargo.ValidaInforme = false;
  // The setting is changed without a new Prepara, so Historial has to read it when called. Only
  // the analysis of 20240413 is left, and its cholesterol 238 moves from EVCOL@2 to EVCOL@1.
  ASSERT_EQ(b.Historial({}), 1);
  EXPECT_EQ(b.Historia.FechasHistorial[0], 20240413);
  EXPECT_EQ(b.Historia.Historico.Values("EVCOL@1"), "238");
}

// The "-" is a placeholder that unrelated patients could share, so analyses under it must not be
// taken as one person's history. The test gives two analyses that patient id in the database,
// checks that they do not see each other, and puts the rows back.
TEST_P(DemoInforme, PatientWithoutIdHasNoHistoryAndNoPreviousValues) {
  // Patient 900051's two analyses moved to the patient "-".
  const char* const aGuion[] = {
      "INSERT INTO PACIENTE (PID, APE1, APE2, NOMBRE, SEXO, FNAC, CENTRO, ALTA, BAJA) SELECT '-', APE1, APE2, "
      "NOMBRE, SEXO, FNAC, CENTRO, ALTA, BAJA FROM PACIENTE WHERE PID='900051'",
      "UPDATE ADATOS SET PID='-' WHERE PID='900051'"};
  // The reverse order of the setup: the analyses return to 900051 first and the patient "-" is
  // deleted after, so no analysis names a missing patient in between. The first statement takes
  // every analysis under "-", so it relies on the demo data having none of its own there.
  const char* const deshace[] = {"UPDATE ADATOS SET PID='900051' WHERE PID='-'", "DELETE FROM PACIENTE WHERE PID='-'"};
  for (const char* sql : aGuion) n_->EjecutaQuery(sql, true);
  // The undo sits in a destructor because a failed ASSERT returns from the test at once, and the
  // moved rows would otherwise stay. The loop bound 2 must match the number of statements in
  // deshace. As a local object it runs before the fixture and its n_ are torn down.
  struct Deshace {
    TNucleus& n;
    const char* const* sql;
    ~Deshace() {
      for (int i = 0; i < 2; ++i) n.EjecutaQuery(sql[i], true);
    }
  } deshaz{*n_, deshace};
  // Loaded only after the rows have moved, so that the nucleus holds the patient "-". The ASSERT
  // that follows guards this: with another patient the empty results below would prove nothing.
  TDMImprime& b = Carga("99510");
  ASSERT_EQ(n_->Paciente->pid, "-");
  Prepara(b);
  EXPECT_EQ(b.Historial({}), 0);
  EXPECT_EQ(b.Historia.FechasHistorial, (std::array<int, 5>{}));
  b.CargaAnteriores();
  for (const auto& [clave, it] : b.Lineas.Orden) EXPECT_EQ(it->Anterior, "") << clave;
  b.GeneraHTML(false, true, false, false, true);
  const std::string doc = b.GetHTML();
  EXPECT_EQ(doc.find("INFORME EVOLUCION"), std::string::npos);
  EXPECT_EQ(doc.find("Historial de glucosa"), std::string::npos);
  // Shows that the document does carry its result lines, so the two texts not found above are
  // really left out and not just missing from an empty report.
  EXPECT_NE(doc.find("Glucosa basal"), std::string::npos);
}

// The previous value is looked up for each test on its own, so one report can mix sources: 230 and
// 7.0 come from 20240513, 2.2 from 20240413, and 128 from the other analysis of the same day,
// which the history leaves out.
TEST_P(DemoInforme, PreviousValuesForTheRangeBars) {
  struct Caso {
    bool valida;
    // Expected Anterior by test; an empty string means that the line must have no previous value.
    std::map<std::string, std::string> anteriores;
  };
  const Caso casos[] = {
      // The same day's other analysis counts; "-" is passed over; pending
      // values never count.
      {true, {{"EVGLU", "128"}, {"EVCOL", "230"}, {"EVHBA", "7.0"}, {"EVCRE", ""}, {"EVTAO", "2.2"}}},
      {false, {{"EVGLU", ""}, {"EVCOL", "238"}, {"EVHBA", ""}, {"EVCRE", ""}, {"EVTAO", ""}}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.valida ? "value set" : "reported set");
    TDMImprime& b = Carga("99501");
    // Set ahead of Prepara, so that preparing the lines and looking up the earlier values both run
    // under the setting of the case.
    b.Encargo.ValidaInforme = c.valida;
    Prepara(b);
    b.Busca("EVHBA");
    // The pointer of the current line is kept because CargaAnteriores works through the lines and
    // must leave the caller's position where it was.
    tItemPrueba* actual = b.Lineas.ItemActual;
    b.CargaAnteriores();
    EXPECT_EQ(b.Lineas.ItemActual, actual);
    for (const auto& [k, v] : c.anteriores) EXPECT_EQ(LineaDe(b, k)->Anterior, v) << k;
  }
}

// HazGraficoSOL takes the test, its value and the previous value, writes a bitmap and returns its
// path, or returns an empty string when no bar can be drawn. The test checks the path, some
// pixels, the reuse of the file name and the refused inputs.
TEST_P(DemoInforme, RangeBarFiles) {
  TDMImprime& b = Carga("99501");
  Prepara(b);
  const std::string dir = DirectorioTemporal();
  // 132 in 70 - 110 (middle 90): 147 %, red; the previous 128: 142 %, blue.
  const std::string f = n_->HazGraficoSOL("EVGLU", "132", "128");
  ASSERT_FALSE(f.empty());
  // rfind with position 0 can match only at the start, so this asks whether the path begins with
  // the temporary directory.
  EXPECT_EQ(f.rfind(dir, 0), 0u) << f;
  // The name carries the analysis, its date and the test, which keeps the bars of different
  // reports and tests apart.
  EXPECT_NE(f.find("99501-20240612-EVGLU-"), std::string::npos) << f;
  {
    const TPicture p = TPicture::LoadFromFile(f, TPictureKind::BMP);
    ASSERT_EQ(p.Width(), graficosol::kAncho);
    ASSERT_EQ(p.Height(), graficosol::kAlto);
    // Row 20 crosses the bar of the current value and row 34 the bar of the previous one; at
    // column 200 both bars are present.
    EXPECT_EQ(p.Pixel(200, 20), graficosol::kRojo);
    EXPECT_EQ(p.Pixel(200, 34), graficosol::kAzul);
    EXPECT_EQ(p.Pixel(0, 0), graficosol::kNegro);
  }
  // A second bar of the same test replaces the file: 100 is green, no
  // previous bar.
  EXPECT_EQ(n_->HazGraficoSOL("EVGLU", "100", ""), f);
  {
    const TPicture p = TPicture::LoadFromFile(f, TPictureKind::BMP);
    // 100 lies within 70 - 110, hence green. Row 34 held the blue bar in the first picture; with
    // an empty previous value the inner band of the background shows there, which also proves that
    // the old picture was replaced and not drawn over.
    EXPECT_EQ(p.Pixel(175, 20), graficosol::kVerde);
    EXPECT_EQ(p.Pixel(175, 34), graficosol::kBandaInterior);
  }
  // A line with a sample takes its test's range; the key is kept in the
  // name as a bare file name.
  const std::string conMuestra = n_->HazGraficoSOL("EVGLU@../X", "100", "");
  // Characters that do not belong in a file name become an underscore and their hexadecimal code:
  // @ is _40, each dot _2E and the slash _2F. The ../ of the key therefore cannot lead to another
  // directory.
  EXPECT_NE(conMuestra.find("-EVGLU_40_2E_2E_2FX-"), std::string::npos) << conMuestra;
  // The search starts after the directory part, so a slash found here would mean a subdirectory.
  EXPECT_EQ(conMuestra.find('/', dir.size()), std::string::npos);
  // No picture and no file: equal limits, a textual value, an unknown test.
  n_->EjecutaQuery(
      "INSERT INTO PRUEBAS (CODIGO, DESCRIPCION, CLASE, ITEMS, ALTA, BAJA) VALUES ('EVIGUAL', 'Igual', '1', "
      "'\\\\\\5\\5\\\\N\\', '2020-01-01 00:00:00', '3000-01-01 00:00:00')",
      true);
  // Counted before the refused calls and again after them, since an empty return value alone would
  // not show that no stray file was written.
  const std::size_t antes = FicherosBmp(dir);
  EXPECT_EQ(n_->HazGraficoSOL("EVIGUAL", "5", "4"), "");
  EXPECT_EQ(n_->HazGraficoSOL("EVGLU", "Hemolizada", "100"), "");
  EXPECT_EQ(n_->HazGraficoSOL("EVNADA", "5", ""), "");
  EXPECT_EQ(FicherosBmp(dir), antes);
  // Only EXPECTs stand between the insert and this delete, so a failed check still reaches it. An
  // ASSERT in between could leave the test row in PRUEBAS.
  n_->EjecutaQuery("DELETE FROM PRUEBAS WHERE CODIGO='EVIGUAL'", true);
}

TEST_P(DemoInforme, ReportLinesCarryRangeBarsWithPreviousValues) {
  const std::string doc = Informe("99501");
  // Every line of the section has a range; EVCRE has an upper limit only.
  EXPECT_EQ(Veces(doc, ".bmp\" height=21>"), 5u) << doc;
  // Takes the path out of each image tag: the searched text is 10 characters long, so the path
  // starts at a + 10 and ends before the next quote. The search is case-sensitive, so the
  // calendar's tablet pictures, written as IMG SRC, are not visited.
  for (std::size_t a = doc.find("<img src=\""); a != std::string::npos; a = doc.find("<img src=\"", a + 1)) {
    const std::string f = doc.substr(a + 10, doc.find('"', a + 10) - a - 10);
    EXPECT_TRUE(std::filesystem::exists(f)) << f;
  }
}

// The number in HISTORIAL counts this report's own analysis as well. With 3, patient 99501 passes
// with five earlier analyses plus this one, while 99510 reaches only 2.
TEST_P(DemoInforme, SectionHistoryTableNeedsTheMinimum) {
  struct Caso {
    const char* sid;
    bool tabla;
  };
  // HISTORIAL "3, EVGLU, EVCOL, EVNADA, 2x": two earlier analyses with
  // values are needed; 99510's patient has one.
  for (const Caso& c : {Caso{"99501", true}, Caso{"99510", false}}) {
    SCOPED_TRACE(c.sid);
    TDMImprime& b = Carga(c.sid);
    Prepara(b);
    // CargaSector brings in the section's parameters, HISTORIAL among them, so it must come before
    // HazHistorial. Inicializa starts a new document, which lets the test compare the block alone.
    b.CargaSector("EVO", "", "");
    b.Salida.PARSER.Inicializa();
    b.HazHistorial();
    const std::string doc = b.Salida.PARSER.Documento();
    if (!c.tabla) {
      EXPECT_EQ(doc, "");
      continue;
    }
    // The first value column is this report and the next five follow the history, so the cell
    // EVGLU-2 holds what Historico has as EVGLU@2. A date without a value keeps an empty cell, as
    // EVGLU-1 does, or later values would slide under the wrong date. EVNADA and 2x from the list
    // give no row. The widths add up to 100 %: 40 and six times 10.
    EXPECT_EQ(doc,
              "<BR>\r\n"
              "<!--ZENTA PARRAFO-->\r\n"
              "<CENTER>\r\n"
              "<P><B>Historial de glucosa y colesterol</B></P>\r\n"
              "<TABLE>\r\n"
              "<TR><TD WIDTH=\"40%\" BGCOLOR=\"#DDDDDD\"><SMALL><XX>Fecha</XX></SMALL></TD><TD ALIGN=\"RIGHT\" WIDTH=\"10%\" BGCOLOR=\"#DDDDDD\"><SMALL><XX>12/Jun/2024</XX></SMALL></TD><TD ALIGN=\"RIGHT\" WIDTH=\"10%\" BGCOLOR=\"#DDDDDD\"><SMALL><XX>13/May/2024</XX></SMALL></TD><TD ALIGN=\"RIGHT\" WIDTH=\"10%\" BGCOLOR=\"#DDDDDD\"><SMALL><XX>13/Abr/2024</XX></SMALL></TD><TD ALIGN=\"RIGHT\" WIDTH=\"10%\" BGCOLOR=\"#DDDDDD\"><SMALL><XX>14/Mar/2024</XX></SMALL></TD><TD ALIGN=\"RIGHT\" WIDTH=\"10%\" BGCOLOR=\"#DDDDDD\"><SMALL><XX>13/Feb/2024</XX></SMALL></TD><TD ALIGN=\"RIGHT\" WIDTH=\"10%\" BGCOLOR=\"#DDDDDD\"><SMALL><XX>14/Ene/2024</XX></SMALL></TD></TR>\r\n"
              "<TR VALIGN=\"TOP\"><TD><XT EVGLU-0>Glucosa basal</XT> <XU EVGLU-0>(mg/dL)</XU></TD><TD ALIGN=\"RIGHT\"><XR EVGLU-0=20240612>132</XR></TD><TD ALIGN=\"RIGHT\"><XR EVGLU-1=20240513></XR></TD><TD ALIGN=\"RIGHT\"><XR EVGLU-2=20240413>140</XR></TD><TD ALIGN=\"RIGHT\"><XR EVGLU-3=20240314>150</XR></TD><TD ALIGN=\"RIGHT\"><XR EVGLU-4=20240213>145</XR></TD><TD ALIGN=\"RIGHT\"><XR EVGLU-5=20240114>160</XR></TD></TR>\r\n"
              "<TR VALIGN=\"TOP\"><TD><XT EVCOL-0>Colesterol total</XT> <XU EVCOL-0>(mg/dL)</XU></TD><TD ALIGN=\"RIGHT\"><XR EVCOL-0=20240612>245</XR></TD><TD ALIGN=\"RIGHT\"><XR EVCOL-1=20240513>230</XR></TD><TD ALIGN=\"RIGHT\"><XR EVCOL-2=20240413>238</XR></TD><TD ALIGN=\"RIGHT\"><XR EVCOL-3=20240314>250</XR></TD><TD ALIGN=\"RIGHT\"><XR EVCOL-4=20240213></XR></TD><TD ALIGN=\"RIGHT\"><XR EVCOL-5=20240114>260</XR></TD></TR>\r\n"
              "</TABLE></CENTER>\r\n"
              "<BR>\r\n"
              "<!--ZENTA /PARRAFO-->\r\n");
  }
}

// The doses run from Wednesday 12 to Tuesday 18 June. The calendar is widened to whole weeks from
// Monday to Sunday, 10 to 23 June, and the added days are grey cells without a dose.
TEST_P(DemoInforme, DosingCalendarOfTwoWholeWeeks) {
  TDMImprime& b = Carga("99501");
  Prepara(b);
  b.CargaSector("EVO", "", "");
  b.Salida.PARSER.Inicializa();
  b.HazCalendario();
  // The image paths depend on where the test runs; SinRutas puts * in their place so that the text
  // can be compared exactly.
  const std::string doc = SinRutas(b.Salida.PARSER.Documento());
  // Tablets are drawn by thousandths: 2.5 gives two of 1000 and one of 0500, and 0.75 a single
  // 0750. A sum such as 1+0.5 is printed as written and drawn by its parts. The literal for
  // Saturday is split after \xE1 because a hex escape takes every hex digit that follows, and the
  // b, a and d of the next letters would be read into it.
  EXPECT_EQ(doc,
              "<BR>\r\n"
              "<!--ZENTA PARRAFO-->\r\n"
              "<CENTER>\r\n"
              "<P><B>Calendario de dosis</B></P>\r\n"
              "<TABLE BORDER=1 CELLPADDING=3 CELLSPACING=0>\r\n"
              "<TR BGCOLOR=\"#DDDDDD\" ALIGN=\"CENTER\"><TD WIDTH=\"12%\">Lunes</TD><TD WIDTH=\"12%\">Martes</TD><TD WIDTH=\"12%\">Mi\xE9rcoles</TD><TD WIDTH=\"12%\">Jueves</TD><TD WIDTH=\"12%\">Viernes</TD><TD WIDTH=\"12%\">S\xE1" "bado</TD><TD WIDTH=\"12%\">Domingo</TD></TR>\r\n"
              "<TR ALIGN=\"CENTER\" VALIGN=\"TOP\"><TD BGCOLOR=\"#DDDDDD\"><small>10/Jun</small></TD><TD BGCOLOR=\"#DDDDDD\"><small>11/Jun</small></TD><TD><small>12/Jun: 2.5<BR><IMG SRC=\"*\" WIDTH=\"19\" HEIGHT=\"19\" ALT=\"Comprimido 1000\"> <IMG SRC=\"*\" WIDTH=\"19\" HEIGHT=\"19\" ALT=\"Comprimido 1000\"> <IMG SRC=\"*\" WIDTH=\"19\" HEIGHT=\"19\" ALT=\"Comprimido 0500\"></small></TD><TD><small>13/Jun: 2<BR><IMG SRC=\"*\" WIDTH=\"19\" HEIGHT=\"19\" ALT=\"Comprimido 1000\"> <IMG SRC=\"*\" WIDTH=\"19\" HEIGHT=\"19\" ALT=\"Comprimido 1000\"></small></TD><TD><small>14/Jun: 1+0.5<BR><IMG SRC=\"*\" WIDTH=\"19\" HEIGHT=\"19\" ALT=\"Comprimido 1000\"> <IMG SRC=\"*\" WIDTH=\"19\" HEIGHT=\"19\" ALT=\"Comprimido 0500\"></small></TD><TD><small>15/Jun: 1<BR><IMG SRC=\"*\" WIDTH=\"19\" HEIGHT=\"19\" ALT=\"Comprimido 1000\"></small></TD><TD><small>16/Jun: 1.5<BR><IMG SRC=\"*\" WIDTH=\"19\" HEIGHT=\"19\" ALT=\"Comprimido 1000\"> <IMG SRC=\"*\" WIDTH=\"19\" HEIGHT=\"19\" ALT=\"Comprimido 0500\"></small></TD></TR>\r\n"
              "<TR ALIGN=\"CENTER\" VALIGN=\"TOP\"><TD><small>17/Jun: 0.75<BR><IMG SRC=\"*\" WIDTH=\"19\" HEIGHT=\"19\" ALT=\"Comprimido 0750\"></small></TD><TD><small>18/Jun: 1<BR><IMG SRC=\"*\" WIDTH=\"19\" HEIGHT=\"19\" ALT=\"Comprimido 1000\"></small></TD><TD BGCOLOR=\"#DDDDDD\"><small>19/Jun</small></TD><TD BGCOLOR=\"#DDDDDD\"><small>20/Jun</small></TD><TD BGCOLOR=\"#DDDDDD\"><small>21/Jun</small></TD><TD BGCOLOR=\"#DDDDDD\"><small>22/Jun</small></TD><TD BGCOLOR=\"#DDDDDD\"><small>23/Jun</small></TD></TR>\r\n"
              "</TABLE></CENTER>\r\n"
              "<BR>\r\n"
              "<!--ZENTA /PARRAFO-->\r\n");
}

// Here GeneraHTML runs straight after Carga, so the whole path is tested and not one block. Unlike
// the section's table, this one has a row for every test of the section, even EVCRE, which has no
// earlier value.
TEST_P(DemoInforme, EvolutionReportAfterTheLines) {
  TDMImprime& b = Carga("99501");
  b.GeneraHTML(false, true, false, false, true);
  const std::string doc = b.GetHTML();
  const std::size_t evo = doc.find("<!-- INFORME EVOLUCION -->");
  // An ASSERT, because substr below would throw if the marker were not found.
  ASSERT_NE(evo, std::string::npos);
  EXPECT_EQ(Veces(doc, "<!-- INFORME EVOLUCION -->"), 1u);
  const std::string parte = doc.substr(evo);
  // The comparison runs from the marker to the closing HTML tag, so it also proves that the
  // evolution part comes last, with only the end line after it. EVTAO has no unit, and so no XU
  // element in its row.
  EXPECT_EQ(parte,
              "<!-- INFORME EVOLUCION -->\r\n"
              "<!--ZENTA PAG RESET-->\r\n"
              "<BR>\r\n"
              "<!--ZENTA PARRAFO-->\r\n"
              "<CENTER>\r\n"
              "<TABLE>\r\n"
              "<TR><TD WIDTH=\"40%\"><B><BIG>Seguimiento</BIG></B></TD><TD ALIGN=\"RIGHT\" WIDTH=\"10%\" BGCOLOR=\"#DDDDDD\"><SMALL><XX>12/Jun/2024</XX></SMALL></TD><TD ALIGN=\"RIGHT\" WIDTH=\"10%\" BGCOLOR=\"#DDDDDD\"><SMALL><XX>13/May/2024</XX></SMALL></TD><TD ALIGN=\"RIGHT\" WIDTH=\"10%\" BGCOLOR=\"#DDDDDD\"><SMALL><XX>13/Abr/2024</XX></SMALL></TD><TD ALIGN=\"RIGHT\" WIDTH=\"10%\" BGCOLOR=\"#DDDDDD\"><SMALL><XX>14/Mar/2024</XX></SMALL></TD><TD ALIGN=\"RIGHT\" WIDTH=\"10%\" BGCOLOR=\"#DDDDDD\"><SMALL><XX>13/Feb/2024</XX></SMALL></TD><TD ALIGN=\"RIGHT\" WIDTH=\"10%\" BGCOLOR=\"#DDDDDD\"><SMALL><XX>14/Ene/2024</XX></SMALL></TD></TR>\r\n"
              "<TR VALIGN=\"TOP\"><TD><XT EVGLU-0>Glucosa basal</XT> <XU EVGLU-0>(mg/dL)</XU></TD><TD ALIGN=\"RIGHT\"><XR EVGLU-0=20240612>132</XR></TD><TD ALIGN=\"RIGHT\"><XR EVGLU-1=20240513></XR></TD><TD ALIGN=\"RIGHT\"><XR EVGLU-2=20240413>140</XR></TD><TD ALIGN=\"RIGHT\"><XR EVGLU-3=20240314>150</XR></TD><TD ALIGN=\"RIGHT\"><XR EVGLU-4=20240213>145</XR></TD><TD ALIGN=\"RIGHT\"><XR EVGLU-5=20240114>160</XR></TD></TR>\r\n"
              "<TR VALIGN=\"TOP\"><TD><XT EVCOL-0>Colesterol total</XT> <XU EVCOL-0>(mg/dL)</XU></TD><TD ALIGN=\"RIGHT\"><XR EVCOL-0=20240612>245</XR></TD><TD ALIGN=\"RIGHT\"><XR EVCOL-1=20240513>230</XR></TD><TD ALIGN=\"RIGHT\"><XR EVCOL-2=20240413>238</XR></TD><TD ALIGN=\"RIGHT\"><XR EVCOL-3=20240314>250</XR></TD><TD ALIGN=\"RIGHT\"><XR EVCOL-4=20240213></XR></TD><TD ALIGN=\"RIGHT\"><XR EVCOL-5=20240114>260</XR></TD></TR>\r\n"
              "<TR VALIGN=\"TOP\"><TD><XT EVHBA-0>Hemoglobina glicada</XT> <XU EVHBA-0>(%)</XU></TD><TD ALIGN=\"RIGHT\"><XR EVHBA-0=20240612>6.8</XR></TD><TD ALIGN=\"RIGHT\"><XR EVHBA-1=20240513>7.0</XR></TD><TD ALIGN=\"RIGHT\"><XR EVHBA-2=20240413></XR></TD><TD ALIGN=\"RIGHT\"><XR EVHBA-3=20240314>7.4</XR></TD><TD ALIGN=\"RIGHT\"><XR EVHBA-4=20240213></XR></TD><TD ALIGN=\"RIGHT\"><XR EVHBA-5=20240114></XR></TD></TR>\r\n"
              "<TR VALIGN=\"TOP\"><TD><XT EVCRE-0>Creatinina</XT> <XU EVCRE-0>(mg/dL)</XU></TD><TD ALIGN=\"RIGHT\"><XR EVCRE-0=20240612>0.9</XR></TD><TD ALIGN=\"RIGHT\"><XR EVCRE-1=20240513></XR></TD><TD ALIGN=\"RIGHT\"><XR EVCRE-2=20240413></XR></TD><TD ALIGN=\"RIGHT\"><XR EVCRE-3=20240314></XR></TD><TD ALIGN=\"RIGHT\"><XR EVCRE-4=20240213></XR></TD><TD ALIGN=\"RIGHT\"><XR EVCRE-5=20240114></XR></TD></TR>\r\n"
              "<TR VALIGN=\"TOP\"><TD><XT EVTAO-0>INR (anticoagulaci\xF3n)</XT></TD><TD ALIGN=\"RIGHT\"><XR EVTAO-0=20240612>2.6</XR></TD><TD ALIGN=\"RIGHT\"><XR EVTAO-1=20240513></XR></TD><TD ALIGN=\"RIGHT\"><XR EVTAO-2=20240413>2.2</XR></TD><TD ALIGN=\"RIGHT\"><XR EVTAO-3=20240314></XR></TD><TD ALIGN=\"RIGHT\"><XR EVTAO-4=20240213></XR></TD><TD ALIGN=\"RIGHT\"><XR EVTAO-5=20240114></XR></TD></TR>\r\n"
              "</TABLE></CENTER>\r\n"
              "<BR>\r\n"
              "<!--ZENTA /PARRAFO-->\r\n"
              "<BR><CENTER><SMALL>Fin del informe <XA SID=99501>99501</XA></SMALL></CENTER>\r\n"
              "\r\n"
              "</BODY>\r\n"
              "</HTML>\r\n");
}

// Needs no database. Lee turns a comment into dated doses and logs the lines it cannot read;
// Escribible then decides whether the result may become a calendar. The two are checked apart,
// because a comment can read without a warning and still be refused.
TEST(Calendario, ReadsDatedDosesAndBoundsTheCalendar) {
  struct Caso {
    const char* nombre;
    const char* comentario;
    // Date as yyyymmdd and dose in thousandths of a tablet: 2.5 is 2500 and 1+0.5 is 1500. The
    // dose needs 64 bits, as 999999999 gives 999999999000.
    std::vector<std::pair<int, long long>> entradas;
    bool escribible;
    std::size_t avisos;  // log lines of lines that do not read
  };
  // A bad date loses its line, but a bad dose keeps the day with 0, so the day is not forgotten.
  // Plain text such as "Pauta:" is passed over without a warning, while a date with no dose gives
  // one. For the span, 12/06/2024 to 12/06/2025 is 365 days and accepted; to 14/06/2025 it is 367
  // and refused. At least one dose must be above 0.
  const Caso casos[] = {
      {"doses and a formula", "Pauta:\r\n12/06/2024=2.5\r\n13/06/2024= 1+0.5 ", {{20240612, 2500}, {20240613, 1500}}, true, 0},
      {"unreadable dates drop their line", "xx=1\r\n31/02/2024=3\r\n=2\r\n", {}, false, 3},
      {"partial dates drop their line", "06/2024=1\r\n2024=1\r\n00/06/2024=1", {}, false, 3},
      {"a dose that fails counts as 0", "12/06/2024=dos\r\n13/06/2024=1/0\r\n14/06/2024", {{20240612, 0}, {20240613, 0}, {20240614, 0}}, false, 3},
      {"negative doses only", "12/06/2024=-1", {{20240612, -1000}}, false, 1},
      {"no tablets that day", "12/06/2024=0", {{20240612, 0}}, false, 0},
      {"a mistyped year", "12/06/2024=1\r\n12/06/2204=1", {{20240612, 1000}, {22040612, 1000}}, false, 0},
      {"more than a year", "12/06/2024=1\r\n14/06/2025=1", {{20240612, 1000}, {20250614, 1000}}, false, 0},
      {"a year", "12/06/2024=1\r\n12/06/2025=1", {{20240612, 1000}, {20250612, 1000}}, true, 0},
      {"a huge dose", "12/06/2024=999999999", {{20240612, 999999999000LL}}, true, 0},
  };
  // The folder is emptied first, so that a log left by an earlier run is not counted.
  const std::string carpeta = testing::TempDir() + "calendario_log/";
  std::filesystem::remove_all(carpeta);
  std::filesystem::create_directories(carpeta);
  RegLOG().SetLogName(carpeta + "yrweb");
  // Closes the log so that its lines are in the file, then counts the calendar warnings in the
  // whole day's log. The count is a running total, which is why each case compares it before and
  // after Lee. No log file yet means 0.
  auto avisos = [] {
    RegLOG().CierraLOG();
    const std::string dia = RegLOG().NombreDia();
    const std::string log = dia.empty() || !files::FileExists(dia) ? "" : files::ReadWhole(dia);
    std::size_t n = 0;
    for (std::size_t at = log.find("Calendario de dosis"); at != std::string::npos;
         at = log.find("Calendario de dosis", at + 1))
      ++n;
    return n;
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::size_t antes = avisos();
    const calendario::Lectura l = calendario::Lee(c.comentario);
    // Logged by line number: the comment is the patient's.
    EXPECT_EQ(avisos() - antes, c.avisos);
    // An ASSERT, because the loop below indexes l.entradas by the size of the expected list.
    ASSERT_EQ(l.entradas.size(), c.entradas.size());
    for (std::size_t i = 0; i < c.entradas.size(); ++i) {
      EXPECT_EQ(l.entradas[i].fecha, c.entradas[i].first);
      EXPECT_EQ(l.entradas[i].milesimas, c.entradas[i].second);
    }
    EXPECT_EQ(calendario::Escribible(l), c.escribible);
  }
}

TEST_P(DemoInforme, CalendarOfBadCommentsIsLeftOutOrWrittenWithoutPictures) {
  struct Caso {
    const char* comentario;
    bool bloque;
    std::size_t imagenes;
  };
  const Caso casos[] = {
      {"12/06/2024=1\r\n12/06/2204=1", false, 0},    // a mistyped year: no block, no decades of cells
      {"12/06/2024=dos\r\n13/06/2024=-2", false, 0},  // no dose above 0
      {"12/06/2024=1000", true, 0},                   // a dose beyond any tablet count: text only
      {"12/06/2024=20", true, 20},                    // the largest count still drawn
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.comentario);
    TDMImprime& b = Carga("99501");
    Prepara(b);
    // HazCalendario reads the doses from the comment of this line, so replacing it after Prepara
    // is enough to try each text.
    LineaDe(b, "EVTAO")->Comentario = c.comentario;
    b.CargaSector("EVO", "", "");
    b.Salida.PARSER.Inicializa();
    b.HazCalendario();
    const std::string doc = b.Salida.PARSER.Documento();
    EXPECT_EQ(doc.find("<TABLE") != std::string::npos, c.bloque) << doc;
    EXPECT_EQ(Veces(doc, "<IMG"), c.imagenes);
    if (c.bloque) {
      // A single dated dose, 12 June, fills just the week from 10 to 16 June.
      EXPECT_EQ(Veces(doc, "<TR"), 2u);  // the header and one week
    }
  }
}

// HISTORIAL mixes test keys with an optional minimum number of analyses, this report included. The
// cases show which entries are dropped and that the minimum is 2 when no usable number is given.
TEST_P(DemoInforme, HistoryListsWithBlanksNumbersAndUnknownKeys) {
  struct Caso {
    const char* historial;
    std::size_t filas;  // 0: no table
  };
  // The 6 and 7 cases mark the limit: five earlier analyses and this one make 6. The number of
  // twenty nines does not fit in 64 bits, and reading it as a minimum would suppress the table.
  const Caso casos[] = {
      {" , ,EVGLU", 1},              // blanks dropped, minimum 2
      {"EVHBA, EVGLU, EVHBA", 2},    // a key named twice gives one row
      {"0, -3, EVGLU", 1},           // no positive number: the minimum stays 2
      {"6, EVGLU", 1},               // five earlier analyses reach 6
      {"7, EVGLU", 0},               // they do not reach 7
      {"3, EVCRE", 0},               // no earlier value at all
      {"EVNADA, GLU@-, 'EVGLU', 12x, ;", 0},  // unknown keys and non-identifiers only
      {"99999999999999999999, EVGLU", 1},     // a number beyond any count is no number here
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.historial);
    TDMImprime& b = Carga("99501");
    Prepara(b);
    b.CargaSector("EVO", "", "");
    // Set after CargaSector, which loads the section's own HISTORIAL and would otherwise replace
    // the list of the case.
    b.Textos.Parametros.SetValue("HISTORIAL", c.historial);
    b.Salida.PARSER.Inicializa();
    b.HazHistorial();
    const std::string doc = b.Salida.PARSER.Documento();
    // Only the value rows carry this VALIGN; the date row is a plain TR and is not counted.
    EXPECT_EQ(Veces(doc, "<TR VALIGN=\"TOP\">"), c.filas) << doc;
    EXPECT_EQ(doc.empty(), c.filas == 0);
  }
}
