// Loading the analysis model from the demo database on both back ends: the
// showcase analyses of the demo (fixed dates for --today 2024-06-14, analysis
// date Wednesday 2024-06-12).
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "foundation/Tipos.h"
#include "labcore/results/Antibiograma.h"
#include "labcore/results/Curva.h"
#include "labcore/Nucleus.h"
#include "labcore/results/Planilla.h"
#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "tests/db/Sitio.h"

using testdb::Kind;
using testdb::Sitio;

namespace {

const char* const kFecha = "20240612";

// One demo database per back end for the whole suite (loading takes seconds).
std::map<Kind, std::unique_ptr<Sitio>>& Demos() {
  // Starts empty and is filled by SetUp, one entry for each back end that gets to run.
  static std::map<Kind, std::unique_ptr<Sitio>> demos;
  return demos;
}

// The codes in the order they were loaded, so comparing the whole list checks order, count and
// sample at once.
std::vector<std::string> Claves(const TNucleus& n) {
  std::vector<std::string> out;
  for (const tResultado& r : n.Resultados) out.push_back(r.codigo());
  return out;
}

}  // namespace

// Each test gets a new nucleus, but the database behind it is shared by all tests of the back end.
// A test that changes rows must put them back, or the tests after it see the change.
class ModeloDemo : public testing::TestWithParam<Kind> {
 protected:
  static void TearDownTestSuite() { Demos().clear(); }

  void SetUp() override {
    // Comes before everything else because the lines below create a database on this back end.
    YR_REQUIRE_BACKEND(GetParam());
    auto& d = Demos()[GetParam()];
    // d refers to the slot in the map. If building the site throws, the slot stays empty and the
    // next test tries again.
    if (!d) d = std::make_unique<Sitio>(GetParam(), Sitio::Demo);
    s_ = d.get();
    // Set again for each test, since the site of each back end has its own folder, and before
    // Abre, which opens the nucleus by a bare file name.
    files::SetProgramFolderForTests(s_->folder);
    RegLOG().SetLogName(s_->folder + "log/yrweb");
    Abre();
  }
  // Drops only the nucleus; the site stays for the next test.
  void TearDown() override { n_.reset(); }

  // The old nucleus goes before the settings change, and the new one is built after them, because
  // it takes its settings when it is constructed. SetUp calls this with no extra lines, so the
  // options of one test do not carry over to the next.
  void Abre(const std::string& ini = "") {
    n_.reset();
    s_->Ini(ini);
    n_ = std::make_unique<TNucleus>("nucleus.ini");
  }
  // Finds a result by its test alone, whatever the sample. The search counts from 1, hence the i -
  // 1. A missing code is recorded as a failure and the first result stands in for it; at() throws
  // if there are no results at all. The reference is valid only until the next load.
  const tResultado& De(const std::string& code) {
    const int i = n_->BuscaPruebaNoMuestra(code);
    EXPECT_GT(i, 0) << code;
    return n_->Resultados.at(static_cast<std::size_t>(i > 0 ? i - 1 : 0));
  }

  Sitio* s_ = nullptr;
  std::unique_ptr<TNucleus> n_;
};

TEST_P(ModeloDemo, LoadsPatientHeaderAndResultsInPrintOrder) {
  ASSERT_TRUE(n_->CargaAnalisis("99003", kFecha));
  const TPaciente& p = *n_->Paciente;
  EXPECT_EQ(p.pid, "900003");
  EXPECT_EQ(p.Todo(), "PEÑA CASTRO, ELENA"_w);
  EXPECT_EQ(p.sexo, "M");
  EXPECT_EQ(p.fnac, "19800229");
  EXPECT_EQ(p.Edad, "44a");
  EXPECT_NEAR(p.EdadAnos, 44.0383, 1e-9);
  EXPECT_EQ(p.extras[0], "DNI");
  EXPECT_EQ(p.PWD, "DEMO03");
  EXPECT_EQ(p.CENTRO, "");  // only with the newer layout

  const Tadatos& a = *n_->Adatos;
  EXPECT_EQ(a.SID, "99003");
  EXPECT_EQ(a.pid, "900003");
  EXPECT_EQ(a.pruebas, "+CHEQUEO\\");
  EXPECT_EQ(a.global, "A");
  EXPECT_EQ(a.demo[0], "C01");
  EXPECT_EQ(a.demos[0], "Centro de Salud Norte");
  EXPECT_EQ(a.F[0], "PÓLIZA-99003"_w);
  EXPECT_EQ(a.FEXTRACCION, 20240611);
  EXPECT_DOUBLE_EQ(a.alta, EncodeDate(2024, 6, 12) + EncodeTime(8, 15, 0, 0));
  EXPECT_FALSE(n_->Bloqueado);
  EXPECT_EQ(a.Validador, "");  // the second validator is read only when DobleVal is set

  // Stored in another order; loaded in ascending ORDEN.
  ASSERT_EQ(n_->Resultados.size(), 15u);
  // The rows are numbered 10, 20 and so on up to 150, so a missing or misplaced result shows at
  // its own index.
  for (std::size_t i = 0; i < n_->Resultados.size(); ++i) EXPECT_EQ(n_->Resultados[i].ORDEN, 10 * int(i + 1));
  // The print order: by section, then by the catalogue's order.
  EXPECT_EQ(n_->Resultados.front().PRUEBA, "HEMAT");
  EXPECT_EQ(n_->Resultados.front().VALOR, "4.52");
  EXPECT_EQ(n_->Resultados.front().MUESTRA, "-");
  EXPECT_EQ(n_->Resultados.front().codigo(), "HEMAT@-");
  EXPECT_EQ(De("GLU").VALOR, "<20");
  EXPECT_EQ(De("GLU").codigo(), "GLU@-");

  // Statuses, and the audit data of the earlier layout (BVALOR, every result).
  EXPECT_EQ(De("TG").STATUS, 'D');
  EXPECT_EQ(De("TG").COMENTARIO, "Repetir con dilución"_w);
  EXPECT_EQ(De("LDL").STATUS, 'P');
  EXPECT_FALSE(De("LDL").auditado);
  EXPECT_EQ(De("LDL").QVAL, "");
  // Instante3000 stands for a moment that has not come, so a date without an event is far in the
  // future and not 0. The same holds for FHMOD and FHINF below.
  EXPECT_DOUBLE_EQ(De("LDL").FHVAL, Instante3000);
  const tResultado& hb = De("HB");
  EXPECT_EQ(hb.STATUS, 'I');
  EXPECT_TRUE(hb.auditado);
  EXPECT_EQ(hb.QVAL, "AIBANEZ");
  EXPECT_EQ(hb.QINF, "WEB");
  EXPECT_DOUBLE_EQ(hb.FHVAL, EncodeDate(2024, 6, 12) + EncodeTime(13, 40, 0, 0));
  EXPECT_DOUBLE_EQ(hb.FHINF, EncodeDate(2024, 6, 12) + EncodeTime(18, 5, 0, 0));
  EXPECT_DOUBLE_EQ(hb.FHMOD, Instante3000);
  EXPECT_EQ(De("COL").QINF, "");
  EXPECT_DOUBLE_EQ(De("COL").FHINF, Instante3000);
}

// The row 99004 is the patient with unknown birth date and sex: an empty age and X. Its analysis
// is also the locked one.
struct EdadCase {
  const char* sid;
  const char* edad;
  const char* sexo;
  bool bloqueado;
};

TEST_P(ModeloDemo, AgesInDaysMonthsAndUnknown) {
  // The order matters: 99004 is loaded last, right after a patient of 44 years, on the same
  // nucleus. Only so can the final check notice an age left over from the previous load.
  for (const EdadCase& c : {EdadCase{"99001", "12d", "M", false}, EdadCase{"99002", "10m", "H", false},
                            EdadCase{"99003", "44a", "M", false}, EdadCase{"99004", "", "X", true}}) {
    ASSERT_TRUE(n_->CargaAnalisis(c.sid, kFecha)) << c.sid;
    EXPECT_EQ(n_->Paciente->Edad, c.edad) << c.sid;
    EXPECT_EQ(n_->Paciente->sexo, c.sexo) << c.sid;
    EXPECT_EQ(n_->Bloqueado, c.bloqueado) << c.sid;
  }
  // The unknown birth date leaves no age of the previous patient behind.
  EXPECT_DOUBLE_EQ(n_->Paciente->EdadAnos, 0);
}

TEST_P(ModeloDemo, CompositeResultsKeepTheirKindAndPayload) {
  ASSERT_TRUE(n_->CargaAnalisis("99002", kFecha));
  EXPECT_EQ(Claves(*n_), (std::vector<std::string>{"RECUENTO@-", "SOG@SUERO", "UROC@-"}));
  // TIPOBIN tells which reader understands BINARIO: M goes to tAntibiograma, C to tCurva and P to
  // tPlanilla. The payload is passed as it was loaded, so these checks also cover its way through
  // the database.
  const tResultado& uroc = De("UROC");
  EXPECT_EQ(uroc.TIPOBIN, 'M');
  tAntibiograma ab;
  ab.LeeString(uroc.BINARIO);
  EXPECT_EQ(ab.getNG(), 2);
  EXPECT_EQ(ab.getDG(2), "Klebsiella pneumoniae");
  EXPECT_EQ(ab.getDA(2), "Ciprofloxacino");
  EXPECT_EQ(ab.getSEN(2, 2), 'I');
  EXPECT_EQ(ab.getCMI(1, 2), "<0.25");
  tCurva curva;
  curva.LeeString(De("SOG").BINARIO);
  EXPECT_EQ(De("SOG").TIPOBIN, 'C');
  EXPECT_EQ(curva.getNumTiempos(), 3);
  EXPECT_EQ(curva.getValor(2, 1), "165");
  tPlanilla planilla;
  planilla.LeeString(De("RECUENTO").BINARIO);
  EXPECT_EQ(De("RECUENTO").TIPOBIN, 'P');
  EXPECT_EQ(planilla.getNumItems(), 5);
  EXPECT_EQ(planilla.getItemStr(1), "Neutrófilos"_w);
  EXPECT_EQ(planilla.getItemValue(1), 62);
}

TEST_P(ModeloDemo, RawDataOfAResultBelongsToItsLoad) {
  ASSERT_TRUE(n_->CargaAnalisis("99003", kFecha));
  // A load leaves the raw data unset; it is there only once someone puts it in.
  for (const tResultado& r : n_->Resultados) EXPECT_FALSE(r.Datos.has_value()) << r.PRUEBA;
  n_->Resultados[0].Datos.emplace("bytes del constructor");
  EXPECT_EQ(*n_->Resultados[0].Datos, "bytes del constructor");
  // A new load makes new results: the raw data of the old ones is gone.
  ASSERT_TRUE(n_->CargaAnalisis("99003", kFecha));
  for (const tResultado& r : n_->Resultados) EXPECT_FALSE(r.Datos.has_value()) << r.PRUEBA;
}

TEST_P(ModeloDemo, WithoutOrderingClauseTheResultsAreStillInOrden) {
  // With this type the statement goes out without an ordering clause, so the order checked below
  // has to come from the model itself.
  Abre("Tipo=INFORMIX\r\n");
  ASSERT_TRUE(n_->CargaAnalisis("99005", kFecha));
  ASSERT_EQ(n_->Resultados.size(), 30u);
  for (std::size_t i = 0; i < n_->Resultados.size(); ++i) EXPECT_EQ(n_->Resultados[i].ORDEN, 10 * int(i + 1));
  const std::string log = s_->Log();
  // The log also holds statements of earlier loads, so the search runs from the end to find the
  // latest one.
  const std::size_t at = log.rfind("SELECT * FROM AVALOR");
  ASSERT_NE(at, std::string::npos);
  // Cut at the end of the line so that later log lines cannot affect the check. If the line is the
  // last one and has no line break, substr simply stops at the end of the text.
  const std::string statement = log.substr(at, log.find('\n', at) - at);
  EXPECT_EQ(statement.find("order by"), std::string::npos) << statement;
}

TEST_P(ModeloDemo, NewerLayoutReadsAuditColumnsAndFallsBackToBvalor) {
  const char* const sql = "UPDATE LOCAL SET LIBRE=:L WHERE BLOQUE='SISTEMA' AND ITEMS='GENERAL'";
  n_->EjecutaQuery(sql, false, {Param("L", "VERSION=3\r\nVERSIONFECHA=20000101")});
  // Puts the layout version back even when an ASSERT leaves the test early, because the database
  // is shared. It refers to the unique_ptr and not to the nucleus, since Abre replaces the object
  // in between. It runs at the end of the test body, before TearDown releases the nucleus.
  struct Restaura {
    std::unique_ptr<TNucleus>& n;
    const char* sql;
    ~Restaura() { n->EjecutaQuery(sql, true, {Param("L", "VERSION=2\r\nVERSIONFECHA=20000101")}); }
  } restaura{n_, sql};
  // The version is read when the nucleus is built, so the update has no effect until it is opened
  // again.
  Abre();
  ASSERT_EQ(n_->version, "3");
  ASSERT_TRUE(n_->CargaAnalisis("99003", kFecha));
  EXPECT_EQ(n_->Adatos->estado, 'V');
  EXPECT_EQ(n_->Adatos->PREVISTA, 20240612);
  EXPECT_EQ(n_->Adatos->CENTRO, "C01");
  EXPECT_EQ(n_->Paciente->CENTRO, "C01");
  int deLaFila = 0, deBvalor = 0;
  for (const tResultado& r : n_->Resultados) {
    EXPECT_EQ(r.CENTRO, "C01");
    if (r.STATUS != 'V' && r.STATUS != 'I') {
      EXPECT_EQ(r.QVAL, "") << r.PRUEBA;
      continue;
    }
    if (r.QVAL == "JNUNEZ") ++deLaFila;        // the row's own audit columns
    else if (r.QVAL == "AIBANEZ") ++deBvalor;  // the row carried none
    // Both sources hold the same moment, so the date is checked without asking where it came from.
    EXPECT_DOUBLE_EQ(r.FHVAL, EncodeDate(2024, 6, 12) + EncodeTime(13, 40, 0, 0)) << r.PRUEBA;
  }
  EXPECT_GT(deLaFila, 0);
  EXPECT_GT(deBvalor, 0);
  // A validated result with another name, or with none, falls out of both counts and leaves the
  // sum below 12.
  EXPECT_EQ(deLaFila + deBvalor, 12);
}

TEST_P(ModeloDemo, SecondValidatorFromTheValidationDateOn) {
  Abre("DobleVal=S\r\nFechaVal=20240101\r\n");
  ASSERT_TRUE(n_->CargaAnalisis("99003", kFecha));
  EXPECT_EQ(n_->Adatos->Validador, "JNUNEZ");
  EXPECT_EQ(n_->Adatos->ComentarioVal, "Revisado el perfil lipídico"_w);
  EXPECT_DOUBLE_EQ(n_->Adatos->AltaVal, EncodeDate(2024, 6, 12) + EncodeTime(18, 5, 0, 0));
  // The same nucleus has just loaded a second validator, so this also checks that the old name and
  // date are cleared.
  ASSERT_TRUE(n_->CargaAnalisis("99001", kFecha));  // no validation row
  EXPECT_EQ(n_->Adatos->Validador, "");
  EXPECT_DOUBLE_EQ(n_->Adatos->AltaVal, 0);
  // The starting date 20250101 is later than the analysis of 20240612, so the validator is not
  // read although its row exists, as the first load showed.
  Abre("DobleVal=S\r\nFechaVal=20250101\r\n");
  ASSERT_TRUE(n_->CargaAnalisis("99003", kFecha));
  EXPECT_EQ(n_->Adatos->Validador, "");
}

TEST_P(ModeloDemo, SequenceLoadsOnlyItsOwnTestsAndItsOwnExtractionDate) {
  // An analysis of another day first: its extraction date must not stay.
  const std::string other = n_->Leetexto("SELECT SID, FECHA FROM ADATOS WHERE FECHA<20240601 AND BAJA=" + n_->T3000);
  ASSERT_FALSE(other.empty());
  ASSERT_TRUE(n_->CargaAnalisis(Tipos::ExtraeCampo(other, 1, '|'), Tipos::ExtraeCampo(other, 2, '|')));
  // If both analyses had the same extraction date, the check after the sequence load would prove
  // nothing.
  ASSERT_NE(n_->Adatos->FEXTRACCION, 20240611);

  ASSERT_TRUE(n_->CargaAnalisisSecuencia("99003", kFecha, 2));
  EXPECT_EQ(n_->Adatos->pid, "900003");
  EXPECT_EQ(n_->Adatos->global, "A");
  // Sequence 2 ordered the lipid profile and glucose, so its five results are GLU and the four
  // lipid tests; the rest of the analysis stays out.
  EXPECT_EQ(n_->Adatos->pruebas, "+PLIPIDOS\\+GLU\\");
  EXPECT_EQ(n_->Adatos->FEXTRACCION, 20240611);
  EXPECT_EQ(n_->Paciente->Edad, "44a");
  EXPECT_EQ(Claves(*n_), (std::vector<std::string>{"GLU@-", "COL@-", "HDL@-", "LDL@-", "TG@-"}));

  ASSERT_TRUE(n_->CargaAnalisisSecuencia("99003", kFecha, 1));
  EXPECT_EQ(n_->Resultados.size(), 9u);
  // A negative position means not found: GLU belongs to sequence 2.
  EXPECT_LT(n_->BuscaPrueba("GLU"), 0);
  EXPECT_GT(n_->BuscaPrueba("PLAQ"), 0);

  // There is no sequence 3. The load fails, and the results of sequence 1 must not remain.
  EXPECT_FALSE(n_->CargaAnalisisSecuencia("99003", kFecha, 3));
  EXPECT_TRUE(n_->Resultados.empty());
}

TEST_P(ModeloDemo, MissingOrMalformedKeysLoadNothing) {
  EXPECT_FALSE(n_->CargaAnalisis("1", kFecha));
  EXPECT_TRUE(n_->Resultados.empty());
  // The key asked for is kept even though nothing was found; the empty pid shows that no row was
  // read.
  EXPECT_EQ(n_->Adatos->SID, "1");
  EXPECT_EQ(n_->Adatos->pid, "");
  // 99003 does exist on this date, so the extra text must make the key fail as a whole instead of
  // being cut to its number.
  EXPECT_FALSE(n_->CargaAnalisis("99003 OR 1=1", kFecha));
  EXPECT_TRUE(n_->Resultados.empty());
  EXPECT_FALSE(n_->LeePaciente("900003' OR '1'='1", true));
  // A patient that was not read has the sex X, the same as one whose sex is unknown.
  EXPECT_EQ(n_->Paciente->sexo, "X");
}

TEST_P(ModeloDemo, EveryVersionOfThePatientNewestFirst) {
  ASSERT_TRUE(n_->LeePaciente("900003", false));
  EXPECT_EQ(n_->Paciente->ape1, "PEÑA"_w);
  // A superseded version has an earlier BAJA than the current one, which is at the year 3000. In
  // ascending order the old spelling therefore comes first, while LeePaciente gave the current
  // one.
  const TStringList old = n_->LeeTabla("SELECT APE1 FROM PACIENTE WHERE PID='900003' ORDER BY BAJA", '|');
  ASSERT_EQ(old.Count(), 2u);
  EXPECT_EQ(old[0], "PENA");
}

TEST_P(ModeloDemo, DeliveryDateWithoutHolidaysForACovidTest) {
  // Dates count whole days, so the added 0.5 is noon. The clock is fixed at Thursday the 13th
  // because the result depends on today as well as on the analysis date.
  SetClock([] { return EncodeDate(2024, 6, 13) + 0.5; });
  ASSERT_TRUE(n_->CargaAnalisis("99004", kFecha));
  EXPECT_EQ(n_->FechaEntrega(), "14/Jun/2024");  // two days, no holidays
  ASSERT_TRUE(n_->CargaAnalisis("99003", kFecha));
  EXPECT_EQ(n_->FechaEntrega(), "");  // one day: Thursday, already today
  SetClock([] { return EncodeDate(2024, 6, 12) + 0.5; });
  // Nothing is loaded again: the date is worked out at the call. With today back on Wednesday the
  // 12th, the delivery on the 13th is still ahead and is shown.
  EXPECT_EQ(n_->FechaEntrega(), "13/Jun/2024");
  ResetClock();
}

TEST_P(ModeloDemo, ReportDateOnlyWhenEveryResultIsValidated) {
  ASSERT_TRUE(n_->CargaAnalisis("99003", kFecha));
  // 0 means no report date. This analysis has LDL still pending, with status P, which is enough to
  // withhold it.
  EXPECT_DOUBLE_EQ(n_->FechaInforme(), 0);
  ASSERT_TRUE(n_->CargaAnalisis("99005", kFecha));
  EXPECT_DOUBLE_EQ(n_->FechaInforme(), EncodeDate(2024, 6, 12) + EncodeTime(13, 40, 0, 0));
}

TEST_P(ModeloDemo, AccessCodeOfTheLoadedAnalysis) {
  ASSERT_TRUE(n_->CargaAnalisis("99003", kFecha));
  // The code is made from the patient, the analysis number and its date. The fixed text pins the
  // computation and shows that both back ends load the three keys alike.
  EXPECT_EQ(n_->HazPwdHash(n_->Paciente->pid, n_->Adatos->SID, n_->Adatos->FECHA), "B7FBE2AF");
}

INSTANTIATE_TEST_SUITE_P(Demo, ModeloDemo, YR_BACKENDS);

// A read error while the results are read ends the reading: the results read
// before it stay, and the load does not count as complete.
TEST(ModeloLectura, ReadErrorEndsTheReadingAndTheLoadFails) {
  // Uses a site of its own, with only the schema, so the broken row never reaches the shared demo.
  Sitio s(Kind::SQLite, Sitio::Esquema);
  // The third result has a text in ORDEN, which SQLite can store in a numeric column. SQLite also
  // sorts text after numbers, so the two good rows are read before the bad one.
  s.db.Run(
      "INSERT INTO ADATOS (SID, FECHA, PID, PRUEBAS, GLOBAL, DEMOS, BAJA) VALUES (7, 20240612, 'P7', '', 'A', '', "
      "'3000-01-01 00:00:00');\n"
      "INSERT INTO PACIENTE (PID, SEXO, FNAC, BAJA) VALUES ('P7', 'H', 20240701, '3000-01-01 00:00:00');\n"
      "INSERT INTO AVALOR (SID, FECHA, PRUEBA, MUESTRA, STATUS, ORDEN, BAJA) VALUES (7, 20240612, 'A', '-', 'V', 1, "
      "'3000-01-01 00:00:00');\n"
      "INSERT INTO AVALOR (SID, FECHA, PRUEBA, MUESTRA, STATUS, ORDEN, BAJA) VALUES (7, 20240612, 'B', '-', '', 2, "
      "'3000-01-01 00:00:00');\n"
      "INSERT INTO AVALOR (SID, FECHA, PRUEBA, MUESTRA, STATUS, ORDEN, BAJA) VALUES (7, 20240612, 'C', '-', 'V', "
      "'dos', '3000-01-01 00:00:00');\n");
  s.Ini();
  TNucleus n("nucleus.ini");
  // The analysis, its patient and two results were read, yet the answer is false: a caller cannot
  // take the results as complete.
  EXPECT_FALSE(n.CargaAnalisis("7", "20240612"));
  ASSERT_EQ(n.Resultados.size(), 2u);
  EXPECT_EQ(n.Resultados[1].STATUS, 'P');   // empty status
  EXPECT_EQ(n.Resultados[1].TIPOBIN, 'X');  // empty kind
  EXPECT_EQ(n.Paciente->Edad, "");          // born after the analysis
  // The failure also leaves its message in the log.
  EXPECT_NE(s.Log().find("Error 1:"), std::string::npos);
}
