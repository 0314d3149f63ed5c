// Report variables on the demo database of both back ends: the tokens of the
// report templates, the rules of the script variable resolver, the fields of
// a result with its previous results, catalogue data and pathological level,
// the analysis status letter, the cells scripts may write, and scripts run
// with the data core as their host. The check-up analysis 99003 (2024-06-12)
// of patient 900003 has earlier analyses 99006 (2023-06-13) and 99007
// (2022-06-13).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "labcore/Nucleus.h"
#include "languages/Traductor.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/base/SysUtils.h"
#include "platform/base/Files.h"
#include "tests/db/Sitio.h"

using testdb::Kind;
using testdb::Sitio;

namespace {

const char* const kFecha = "20240612";
// Marks a null answer of the resolver, so the tables can tell an unknown name from a known cell
// that is empty.
const std::string kNone = "<none>";

// Holds one demo site for each back end, made on first use in SetUp and shared by the tests that
// follow. Rows a test adds to the database stay there for later tests unless it deletes them.
std::map<Kind, std::unique_ptr<Sitio>>& Demos() {
  static std::map<Kind, std::unique_ptr<Sitio>> demos;
  return demos;
}

// Rows with the same sid should stand together, because Comprueba loads again at each change of
// sid.
struct Caso {
  std::string sid, name, value;
};
std::ostream& operator<<(std::ostream& o, const Caso& c) { return o << c.sid << " " << c.name; }

}  // namespace

class Variables : public testing::TestWithParam<Kind> {
 protected:
  // Frees the sites once the suite has run, rather than leaving them to static destruction at
  // process exit.
  static void TearDownTestSuite() { Demos().clear(); }

  void SetUp() override {
    YR_REQUIRE_BACKEND(GetParam());
    auto& d = Demos()[GetParam()];
    // Indexing the map creates a null entry the first time a back end is seen, and this line fills
    // it. Later tests find the site already made.
    if (!d) d = std::make_unique<Sitio>(GetParam(), Sitio::Demo);
    s_ = d.get();
    files::SetProgramFolderForTests(s_->folder);
    RegLOG().SetLogName(s_->folder + "log/yrweb");
    // The clock is fixed so that values built from the current time can be compared as text: ahora
    // and NOW are expected as 20240614102030.
    SetClock([] { return EncodeDate(2024, 6, 14) + EncodeTime(10, 20, 30, 0); });
    s_->Ini("SQLNULO=-\r\nC_cliente=0\r\n");
    // Built last, once the program folder, the log name, the clock and the ini text are in place.
    // Each test gets a new data core, although the site is shared.
    n_ = std::make_unique<TNucleus>("nucleus.ini");
  }
  void TearDown() override {
    // The data core goes first, so its destructor still runs under the fixed clock.
    n_.reset();
    ResetClock();
  }
  // Loads an analysis and then calls InixDatos, which refills the report variables from it. An
  // analysis is found by sid and date together, so the two earlier ones need their own dates here.
  // ASSERT_TRUE can be used because the helper returns void.
  void Carga(const std::string& sid) {
    const std::string fecha = sid == "99006" ? "20230613" : sid == "99007" ? "20220613" : kFecha;
    ASSERT_TRUE(n_->CargaAnalisis(sid, fecha)) << sid;
    n_->InixDatos();
  }
  // Reads a variable the way a script does, through the static resolver with the data core passed
  // as host. The text is copied at once, since an answer may lie in the host's scratch text rather
  // than in a cell of its own.
  std::string Lee(const std::string& name, bool forWrite = false) {
    const std::string* v = TNucleus::xDatos(n_.get(), name, forWrite);
    return v == nullptr ? kNone : *v;
  }
  // Runs a table through one of two routes: DevuelveToken for the template tokens, or the script
  // resolver through Lee. The routes differ on purpose in places: PID is unknown as a token but is
  // answered by the resolver.
  void Comprueba(const std::vector<Caso>& casos, bool tokens) {
    std::string loaded;
    for (const Caso& c : casos) {
      // The sid is stored while it is passed on, so a run of rows for one analysis costs a single
      // load. loaded starts empty, which makes the first row load.
      if (c.sid != loaded) Carga(loaded = c.sid);
      EXPECT_EQ(tokens ? n_->DevuelveToken(c.name) : Lee(c.name), c.value) << c;
    }
  }

  // Points into the map of Demos and owns nothing; it stays valid until TearDownTestSuite clears
  // the map.
  Sitio* s_ = nullptr;
  std::unique_ptr<TNucleus> n_;
};

// Token names are case sensitive, so PID and Extra0 are unknown. An index past the end, as in
// extracod10 or demo20, is unknown too, and so is a prefix with no index, such as poliza. The sex
// letters need care: ssexo gives M for Mujer, while sexoi gives F for Mujer and M for Hombre.
TEST_P(Variables, TokensOfThePatientAndTheAnalysis) {
  // An unknown token answers one NUL character, which tells it from a known token that is empty.
  // The string is built by length because the literal "\0" would convert to an empty string.
  const std::string unknown(1, '\0');
  Comprueba(
      {
          {"99003", "pid", "900003"}, {"99003", "ape1", "PEÑA"_w}, {"99003", "ape2", "CASTRO"},
          {"99003", "nombre", "ELENA"}, {"99003", "todo", "PEÑA CASTRO, ELENA"_w}, {"99003", "fnac", "29/Feb/1980"},
          {"99003", "ffnac", "19800229"}, {"99003", "edad", "44a"}, {"99003", "sexo", "Mujer"},
          {"99003", "ssexo", "M"}, {"99003", "xpid", ""}, {"99003", "compac", ""}, {"99003", "password", "DEMO03"},
          {"99003", "sid", "99003"}, {"99003", "fecha", "12/06/2024"}, {"99003", "ffecha", kFecha},
          {"99003", "comana", ""}, {"99003", "ahora", "20240614102030"}, {"99003", "dfecha", "120624"},
          {"99003", "sfnac", "290280"}, {"99003", "dfnac", "29/02/1980"}, {"99003", "nfecha", "12/06/2024"},
          {"99003", "pruebas", "CHEQUEO"}, {"99003", "registros", "0"}, {"99003", "cuantas", "15"},
          // Not every result is validated: the report date is 0.
          {"99003", "fechainforme", "18991230000000"}, {"99003", "hinforme", "00:00:00"},
          {"99003", "nedad", "44"}, {"99003", "pid2", ""}, {"99003", "sid2", ""},
          {"99003", "fextracion", "11/Jun/2024"}, {"99003", "ffextracion", "20240611"},
          {"99003", "fechai", "12062024"}, {"99003", "sexoi", "F"}, {"99003", "peticiones", "1"},
          {"99003", "halta", "08:15:00"}, {"99003", "auxfecha", ""},
          // Prefixed forms: patient extras, demographic columns and memo values, policy values.
          {"99003", "extracod0", ""}, {"99003", "extra0", "DNI"}, {"99003", "democod0", "C01"},
          {"99003", "democod4", "PET0099003"}, {"99003", "demo0", "Centro de Salud Norte"},
          {"99003", "demo3", "Normal"}, {"99003", "poliza0", "PÓLIZA-99003"_w}, {"99003", "extracod10", unknown},
          {"99003", "demo20", unknown}, {"99003", "poliza", unknown}, {"99003", "Extra0", unknown},
          {"99003", "PID", unknown}, {"99003", "nada", unknown}, {"99003", "", unknown},
          // Every result reported: the report date is the latest validation.
          {"99005", "fechainforme", "20240612134000"}, {"99005", "hinforme", "13:40:00"},
          {"99001", "edad", "12d"}, {"99001", "nedad", "0"}, {"99001", "ape2", "OÑATE"_w},
          {"99002", "sexo", "Hombre"}, {"99002", "sexoi", "M"}, {"99002", "pruebas", "UROC,SOG,RECUENTO"},
          {"99002", "peticiones", "3"}, {"99004", "sexo", ""}, {"99004", "sexoi", "U"}, {"99004", "fnac", ""},
          {"99004", "sfnac", ""}, {"99004", "nedad", "0"},
      },
      true);
}

// The fields are changed after the load with no new InixDatos, so these answers must come from the
// patient and analysis objects themselves. The token filters the comment, while the resolver hands
// out the raw cell, starred line included.
TEST_P(Variables, CommentsLoseTheirStarredLinesAndNamesTheirCommas) {
  Carga("99003");
  n_->Paciente->compac = "Alergia\r\n*uso interno\r\nDiabetes";
  n_->Adatos->comana = "*nota\r\nAyunas";
  n_->Paciente->ape1 = "DE LA PEÑA, JR"_w;
  EXPECT_EQ(n_->DevuelveToken("compac"), "Alergia\r\nDiabetes");
  EXPECT_EQ(n_->DevuelveToken("comana"), "Ayunas");
  EXPECT_EQ(n_->DevuelveToken("ape1"), "DE LA PEÑA JR"_w);
  EXPECT_EQ(Lee("APE1"), "DE LA PEÑA JR"_w);
  EXPECT_EQ(Lee("COMPAC"), n_->Paciente->compac);  // the cell itself
}

// An absent test such as INS still answers EXISTE with N and DIAS with 10000, the value for no
// previous result, but INS.VALOR is null. YEAR, MONTH and DAY cut by position without checking for
// a date: YEAR.SID takes the first four characters of 99003 and gives 9900, and DAY.SID finds
// nothing that far along. LONGITUD counts bytes, and the glucose comment is 40 long because its
// accented letter is one byte in code page 1252.
TEST_P(Variables, ResolverRules) {
  Comprueba(
      {
          {"99003", "PATOLOGICOS", ""}, {"99003", "date.sp.ffecha", "20240612"}, {"99003", "DATE.OTRO.SID", ""},
          {"99003", "DATE.FECHA.NADA", ""}, {"99003", "DEMO0.EMAIL", ""}, {"99003", "DEMO7.X", ""},
          {"99006", "DEMO6.CORREO", "S"}, {"99006", "demo6.texto", "Envío postal"_w}, {"99006", "DEMO6.NADA", ""},
          {"99003", "NUMEROENVIO", ""}, {"99003", "PERFIL", "\"CHEQUEO\""}, {"99002", "PERFIL", ""},
          {"99003", "CENTRO", ""},  // only with the newer layout
          {"99003", "FORMATOFECHA.DD/MM.FFECHA", "12/06"}, {"99003", "FORMATOFECHA.YYYY.FFNAC", "1980"},
          {"99003", "FORMATOFECHA.YYYY.NOMBRE", ""}, {"99003", "YEAR.FFECHA", "2024"},
          {"99003", "YEAR2.FFECHA", "24"}, {"99003", "MONTH.FFECHA", "06"}, {"99003", "DAY.FFECHA", "12"},
          {"99003", "YEAR.SID", "9900"}, {"99003", "DAY.SID", ""}, {"99003", "MONTH.NADA", ""},
          {"99003", "LONGITUD.SID", "5"}, {"99003", "LONGITUD.GLU.COMENTARIO", "40"},
          {"99003", "LONGITUD.NADA", kNone}, {"99003", "LINEAS.NADA", kNone}, {"99003", "LINEA.SID.NADA", ""},
          {"99003", "GLU.EXISTE", "S"}, {"99003", "GLU@-.EXISTE", "S"}, {"99003", "GLU@SUERO.EXISTE", "N"},
          {"99003", "INS.EXISTE", "N"}, {"99003", "TG.EXISTEDATO", ">1000"}, {"99003", "INS.EXISTEDATO", ""},
          {"99003", "INS.DIAS", "10000"}, {"99003", "INS.VALOR", kNone}, {"99003", "GLU.NADA", kNone},
          {"99001", "GLU.DIAS", "10000"},
          {"99003", "SUMA", ""}, {"99003", "PRUEBAS", "+CHEQUEO\\"}, {"99003", "SIFACT", ""},
          {"99003", "NOFACT", ""}, {"99003", "IDIOMA", ""}, {"99003", "SQLRESPUESTA", ""},
          {"99003", "NOW", "20240614102030"}, {"99003", "NOW_T", "14_06_2024_10_20_30"},
          {"99003", "NOW_SQL", "2024-06-14 10:20:30"}, {"99003", "DEMOCOD1", "M001"}, {"99003", "DEMOTRA2", "AP"},
          {"99003", "DEMOCOD20", kNone}, {"99003", "AUXCODE3", ""}, {"99003", "AUXCODE", kNone},
          {"99003", "DEMO0", "Centro de Salud Norte"}, {"99003", "EXTRACOD0", ""}, {"99003", "EXTRA0", "DNI"},
          // Policy slot 0 stays empty in the table (the token reads F0 itself).
          {"99003", "POLIZA0", ""}, {"99003", "FIRMA", ""}, {"99003", "PFXPASSWORD", ""}, {"99003", "PID", "900003"},
          {"99003", "comana", ""}, {"99003", "STATUS", "D"}, {"99003", "DISCOCLIENTE", "informes/c01"},
          {"99003", "SID", "99003"}, {"99003", "CSEXO", "M"}, {"99003", "sexo", "M"},
          {"99003", "FNAC", "29/Feb/1980"}, {"99003", "SFECHA", "12/Jun/2024"}, {"99003", "MUESTRAPET", ""},
          {"99003", "Nombre", "ELENA"}, {"99003", "CEXTRA0", ""}, {"99003", "CDEMO1", "M001"},
          {"99003", "CDEMO20", kNone}, {"99003", "EDAD", "44 años"_w}, {"99003", "CEDAD", "44"},
          {"99001", "EDAD", "12 dias"}, {"99001", "CEDAD", "0.0081"}, {"99004", "EDAD", ""},
          // Tokens as the last resort.
          {"99003", "FECHA", "12/06/2024"}, {"99003", "todo", "PEÑA CASTRO, ELENA"_w}, {"99003", "NADA", kNone},
          {"99003", "INPUT", kNone},
          // The status letter of the other showcase analyses.
          {"99001", "STATUS", "V"}, {"99002", "STATUS", "V"}, {"99004", "STATUS", "P"}, {"99005", "STATUS", "I"},
      },
      false);
}

TEST_P(Variables, FormsOverOtherVariables) {
  Carga("99003");
  // Each row writes value into cell, then reads name and compares the answer with expected.
  struct Forma {
    std::string cell, value, name, expected;
  };
  // Row order matters, because cells keep their values from row to row: the LINEA rows read the
  // QUITAR text set by the row before them. Its four lines count as 2, since the blank and the
  // starred one are left out, yet LINEA counts from 0 over all four, so 2.00 picks *dos. DNI
  // answers 0 when the letter fits: 12345678 leaves 14 on division by 23, which stands for Z.
  const Forma casos[] = {
      {"SUMA", "5/3/24", "DATE.FECHA.SUMA", "20240305"},
      {"SUMA", "05/03/2024", "DATE.SP.SUMA", "05032024"},
      {"SUMA", "25/12/2023", "DATE.FECHA.SUMA", "20231225"},
      {"QUITAR", "uno\r\n\r\n*dos\r\ntres", "LINEAS.QUITAR", "2"},
      {"SUMA", "2.00", "LINEA.SUMA.QUITAR", "*dos"},
      {"SUMA", "7", "LINEA.SUMA.QUITAR", ""},
      {"SUMA", "x", "LINEA.SUMA.QUITAR", ""},
      {"EXTRACOD0", "12345678Z", "DNI.EXTRACOD0", "0"},
      {"EXTRACOD0", "12345678A", "DNI.EXTRACOD0", "1"},
      {"EXTRACOD0", "", "DNI.EXTRACOD0", "1"},
      {"EXTRACOD0", "1234567L", "DNI8.EXTRACOD0", "01234567L"},
      {"EXTRACOD0", "X123L", "DNI8.EXTRACOD0", "X00000123L"},
      {"EXTRACOD0", "x1", "DNI8.EXTRACOD0", "x1"},
      {"MDATOS", "abc", "LONGITUD.MDATOS", "3"},
      {"SUMA", "1/2/2024", "DATE.SP.DATE.SP.DATE.FECHA.SUMA", "20240201"},
  };
  for (const Forma& c : casos) {
    // Asks for the cell as a script assignment would. The null check has to stop the test, as the
    // pointer is written through next.
    std::string* cell = TNucleus::xDatos(n_.get(), c.cell, true);
    ASSERT_NE(cell, nullptr) << c.cell;
    *cell = c.value;
    EXPECT_EQ(Lee(c.name), c.expected) << c.name << " with " << c.value;
  }
  // Names nested without end are refused, not followed.
  std::string deep = "SUMA";
  // Builds a name with 20000 prefixes. Resolving it by one nested call for each prefix could
  // exhaust the stack, so the expected answer is an empty text.
  for (int i = 0; i < 20000; ++i) deep = "DATE.SP." + deep;
  EXPECT_EQ(Lee(deep), "");
  // An ordinary read straight after the refusal must work, so nothing of the refused nesting may
  // carry over to the next lookup.
  EXPECT_EQ(Lee("LONGITUD.SID"), "5");
}

// A result that has not been validated reports 3000-01-01 as its validation time, as LDL does. A
// sign in front of a value does not keep it from being graded: <20 against 70 to 110 is level 2,
// although ESNUMERO is 0 for it.
TEST_P(Variables, ResultFields) {
  Comprueba(
      {
          {"99003", "GLU.PRUEBA", "GLU"}, {"99003", "GLU.MUESTRA", "-"}, {"99003", "GLU.MUESTRADESC", ""},
          {"99003", "GLU.RESULTADO", "<20"}, {"99003", "GLU.RESULTADOINT", "<20"},
          {"99003", "GLU.COMENTARIO", "Posible glucólisis: repetir con fluoruro"_w},
          {"99003", "GLU.COMENTARIO40", "Posible glucólisis: repetir con fluoruro"_w},
          {"99003", "TG.COMENTARIO2", "Repetir con dilución"_w}, {"99003", "GLU.ESTADO", "V"},
          {"99003", "GLU.ESNUMERO", "0"}, {"99003", "HB.ESNUMERO", "1"}, {"99003", "GLU.VALOR", "<20"},
          {"99003", "GLU.VALIDADO", "S"}, {"99003", "LDL.VALIDADO", "N"}, {"99003", "TG.VALIDADO", "N"},
          {"99003", "GLU.PPERFIL", "CHEQUEO"}, {"99003", "GLU.SECCION", "Bioquímica"_w},
          {"99003", "COL.SECCION", "Perfil lipídico"_w}, {"99003", "COL.SECCION1", "BIO"},
          {"99003", "COL.SECCION2", "LIP"}, {"99003", "COL.SECCION3", "-"}, {"99003", "COL.DSECCION1", "Bioquímica"_w},
          {"99003", "COL.DSECCION2", "Perfil lipídico"_w}, {"99003", "HB.DSECCION1", "Hematología"_w},
          {"99003", "GLU.EFECHA", "2024-06-12 12:00:00"}, {"99003", "TG.NCOMENTA", "Repetir con dilución"_w},
          {"99003", "HB.EVALIDA", "2024-06-12 13:40:00"}, {"99003", "HB.ZVALIDA", "2024-06-12T13:40:00.00Z"},
          {"99003", "HB.EVALIDA2", "12062024 13:40:00"}, {"99003", "LDL.EVALIDA", "3000-01-01 00:00:00"},
          {"99003", "GLU.QREF", "( 70 - 110 )"}, {"99003", "GLU.QREF1", ""}, {"99003", "GLU.MIN", "70"},
          {"99003", "GLU.MAX", "110"}, {"99003", "GLU.UNIDADES", "mg/dL"}, {"99003", "GLU.DESCRIPCION", "Glucosa"},
          {"99003", "GLU.DESCRIPCIÓN"_w, "Glucosa"}, {"99003", "GLU.TRADUCIDO", ""},
          {"99003", "HB.MIN", "12"}, {"99003", "HB.MAX", "16"}, {"99003", "HDL.MIN", "50"},
          {"99003", "TG.MIN", "0"}, {"99003", "TG.MAX", "150"},
          {"99003", "GLU.DECIMALES", "0"}, {"99003", "HB.DECIMALES", "1"}, {"99003", "LEU.DECIMALES", "2"},
          // Pathological levels: below the range, inside it, far above it, no value.
          {"99003", "GLU.NIVELPATOLOGIA", "2"}, {"99003", "HB.NIVELPATOLOGIA", "0"},
          {"99003", "HDL.NIVELPATOLOGIA", "1"}, {"99003", "COL.NIVELPATOLOGIA", "1"},
          {"99003", "TG.NIVELPATOLOGIA", "2"}, {"99003", "LDL.NIVELPATOLOGIA", "0"},
          // A reference by text is an exact value.
          {"99002", "UROC.MIN", "NEGATIVO"}, {"99002", "UROC.MAX", "NEGATIVO"},
          {"99002", "UROC.NIVELPATOLOGIA", "1"}, {"99002", "SOG@SUERO.MUESTRADESC", "Suero"},
          {"99002", "SOG@SUERO.NIVELPATOLOGIA", "0"}, {"99002", "UROC.QREF1", ""},
          // A newborn's ranges by age.
          {"99001", "BILN.MIN", "0"}, {"99001", "BILN.MAX", "1.5"}, {"99001", "BILN.NIVELPATOLOGIA", "2"},
          {"99001", "VCM.NIVELPATOLOGIA", "1"},
      },
      false);
}

// The days run between analysis dates: 2023-06-13 to 2024-06-12 is 365 and 2022-06-13 is 730 back.
// When the nearer row is refused, the older one moves up to be the previous result, so TG.DIAS is
// 730 and TG.DIAS2 falls to 10000, the value for none. ANCOMENTA2 gives the same comment as
// ACOMENTARIO2 without its star.
TEST_P(Variables, PreviousResults) {
  Comprueba(
      {
          {"99003", "GLU.ANTERIOR", "92"}, {"99003", "GLU.DIAS", "365"}, {"99003", "GLU.FANTERIOR", "13/Jun/2023"},
          {"99003", "GLU.ACOMENTARIO", ""}, {"99003", "GLU.ANTERIOR2", "88"}, {"99003", "GLU.DIAS2", "730"},
          {"99003", "GLU.FANTERIOR2", "13/Jun/2022"},
          // The date comment refuses the older row for the one before the previous.
          {"99003", "COL.ANTERIOR", "210"}, {"99003", "COL.ANTERIOR2", ""}, {"99003", "COL.DIAS2", "10000"},
          // A starred comment is refused for the previous result only.
          {"99003", "TG.ANTERIOR", "120"}, {"99003", "TG.DIAS", "730"}, {"99003", "TG.DIAS2", "10000"},
          {"99003", "HDL.ANTERIOR", "50"}, {"99003", "HDL.ANTERIOR2", "47"},
          {"99003", "HDL.ACOMENTARIO2", "*Muestra lipémica"_w}, {"99003", "HDL.ANCOMENTA2", "Muestra lipémica"_w},
          // An empty value is refused.
          {"99003", "HB.ANTERIOR", "12.9"}, {"99003", "HB.DIAS", "730"},
          {"99003", "LDL.ANTERIOR", ""}, {"99003", "LDL.DIAS", "10000"}, {"99003", "LDL.FANTERIOR", ""},
          {"99003", "LDL.DIAS2", "10000"},
          // From the older analysis, only earlier ones count.
          {"99006", "GLU.ANTERIOR", "88"}, {"99006", "GLU.DIAS", "365"}, {"99006", "GLU.DIAS2", "10000"},
          {"99007", "GLU.DIAS", "10000"},
      },
      false);
}

// The expected levels fit a margin of half the range on each side. For 10 to 30 the margin is 10,
// so 35 and 0 are level 1, while 40.1 and -1 are level 2. A limit itself is still normal. An empty
// low limit counts as 0, but a blank high limit, or text in a limit or in the value, gives level
// 0.
TEST_P(Variables, PathologicalLevelAroundTheLimits) {
  Carga("99003");
  // BuscaPrueba counts from 1, so a result above 0 means found and the index into Resultados is
  // one less.
  const int i = n_->BuscaPrueba("HB");
  ASSERT_GT(i, 0);
  tResultado& r = n_->Resultados[static_cast<std::size_t>(i - 1)];
  // Marks the catalogue data as already read, so that the lookup keeps the limits set below
  // instead of fetching the real ones.
  r.CatalogoLeido = true;
  // With an exact reference the value would be compared as text; this case is about numeric
  // limits.
  r.ValorExacto = false;
  struct Nivel {
    std::string min, max, valor, nivel;
  };
  for (const Nivel& c : {Nivel{"10", "30", "35", "1"}, Nivel{"10", "30", "40.1", "2"}, Nivel{"10", "30", "9", "1"},
                         Nivel{"10", "30", "0", "1"}, Nivel{"10", "30", "-1", "2"}, Nivel{"10", "30", "30", "0"},
                         Nivel{"10", "30", "> 41 ", "2"}, Nivel{"", "30", "-1", "1"}, Nivel{"10", "30", "abc", "0"},
                         Nivel{"x", "30", "5", "0"}, Nivel{"10", " ", "99", "0"}}) {
    r.MIN = c.min;
    r.MAX = c.max;
    r.VALOR = c.valor;
    EXPECT_EQ(Lee("HB.NIVELPATOLOGIA"), c.nivel) << c.min << "-" << c.max << " " << c.valor;
  }
}

TEST_P(Variables, OnlyWritableCellsAreAnsweredForWriting) {
  Carga("99003");
  // GLU.PRUEBA has to stay last. The loop that writes the cells renames the result through it, and
  // a GLU name after it would no longer find the test.
  const std::vector<std::string> writable = {
      "PATOLOGICOS", "NUMEROENVIO", "MDATOS", "NOMBREFICHERO", "MDATOS1", "MDATOS2", "CENTRO", "NOMBREFICHERO1",
      "NOMBREFICHERO2", "NOMBREFICHEROZIP", "SUTIPO", "INCLUYE", "QUITAR", "SUMA", "PRUEBAS", "SIFACT", "NOFACT",
      "IDIOMA", "SQLRESPUESTA", "DEMOCOD3", "DEMOTRA3", "AUXCODE9", "DEMO3", "EXTRACOD9", "EXTRA9", "POLIZA8",
      "FIRMA", "FONDO", "DESTINO", "ACREDITADA", "PFX", "PFXPASSWORD", "PID", "COMANA", "COMPAC",
      "GLU.RESULTADO", "GLU.COMENTARIO", "GLU.ESTADO", "GLU.PRUEBA"};
  // The same cell for reading and writing, never the scratch text.
  for (const std::string& name : writable) {
    std::string* cell = TNucleus::xDatos(n_.get(), name, true);
    ASSERT_NE(cell, nullptr) << name;
    EXPECT_NE(cell, &n_->Escrito) << name;
    EXPECT_EQ(TNucleus::xDatos(n_.get(), name, false), cell) << name;
  }
  // Each cell gets a text made from its own name, so two names that shared a cell would show up in
  // the checks below.
  for (const std::string& name : writable) *TNucleus::xDatos(n_.get(), name, true) = "w-" + name;
  // What was written is what the report producer reads.
  EXPECT_EQ(n_->Variables[114], "w-PATOLOGICOS");
  EXPECT_EQ(n_->Variables[89], "w-AUXCODE9");
  EXPECT_EQ(n_->Variables[8], "w-POLIZA8");
  EXPECT_EQ(n_->PFXPASSWORD, "w-PFXPASSWORD");
  // The result is looked up under its new name, since the write to GLU.PRUEBA has replaced the old
  // one.
  ASSERT_GT(n_->BuscaPrueba("w-GLU.PRUEBA"), 0);
  EXPECT_EQ(n_->Actual->VALOR, "w-GLU.RESULTADO");
  EXPECT_EQ(n_->Actual->TextoEstado, "w-GLU.ESTADO");
  // Writing RESULTADO changes VALOR only. ValorLeido keeps the value as it was loaded, which is
  // also what the VALOR field goes on answering.
  EXPECT_EQ(n_->Actual->ValorLeido, "<20");

  // These names can be read in some form or are unknown, but asked for writing they must answer
  // null, which is how a script assignment gets refused. COMENTARIO is writable while COMENTARIO2
  // is not, and NOMBRE is not either.
  for (const char* name :
       {"SEXO", "STATUS", "SID", "EDAD", "NOMBRE", "CDEMO1", "CEXTRA0", "FECHA", "NOW", "PERFIL", "DATE.SP.SID",
        "DEMO0.X", "FORMATOFECHA.YYYY.FFECHA", "YEAR.FFECHA", "LONGITUD.SID", "INPUT.ASK.X", "GLU.VALOR",
        "GLU.EXISTE", "GLU.COMENTARIO2", "GLU.ANTERIOR", "GLU.MIN", "GLU.NIVELPATOLOGIA", "NADA", "INS.DIAS"})
    EXPECT_EQ(TNucleus::xDatos(n_.get(), name, true), nullptr) << name;
}

// Reads and writes first, so that there are cached values and changed cells for InixDatos to undo.
// Cells filled from the analysis return to its data and PFXPASSWORD is emptied, but MDATOS1 keeps
// its text, so not every cell is reset.
TEST_P(Variables, InixDatosResetsTheReport) {
  Carga("99003");
  EXPECT_EQ(n_->Variables[20], "C01");
  EXPECT_EQ(n_->Variables[43], "Normal");
  EXPECT_EQ(n_->Variables[100], "DNI");
  EXPECT_EQ(n_->Variables[110], "+CHEQUEO\\");
  EXPECT_EQ(n_->Variables[0], "");  // F0 is not copied
  EXPECT_EQ(Lee("GLU.ANTERIOR"), "92");
  EXPECT_EQ(Lee("GLU.MIN"), "70");
  *TNucleus::xDatos(n_.get(), "GLU.ESTADO", true) = "X";
  *TNucleus::xDatos(n_.get(), "DEMOTRA0", true) = "otro";
  *TNucleus::xDatos(n_.get(), "PFXPASSWORD", true) = "s";
  *TNucleus::xDatos(n_.get(), "MDATOS1", true) = "queda";
  // Selects the second result as the script's current one, so that the last check can see
  // InixDatos drop it.
  TNucleus::EjecutaAccion(n_.get(), "test", "2");
  tResultado& glu = n_->Resultados[static_cast<std::size_t>(n_->BuscaPrueba("GLU") - 1)];
  glu.Anterior = "viejo";  // a cached value is computed again
  n_->InixDatos();
  // An empty DiasAnterior means the previous result has not been looked up yet. The next read of
  // GLU.ANTERIOR therefore computes it again and gives 92, not the text planted above.
  EXPECT_EQ(glu.DiasAnterior, "");
  EXPECT_FALSE(glu.CatalogoLeido);
  EXPECT_EQ(Lee("GLU.ANTERIOR"), "92");
  EXPECT_EQ(Lee("GLU.ESTADO"), "V");
  EXPECT_EQ(Lee("DEMOTRA0"), "C01");
  EXPECT_EQ(Lee("PFXPASSWORD"), "");
  EXPECT_EQ(Lee("MDATOS1"), "queda");
  EXPECT_EQ(n_->PruebaScript, nullptr);
}

TEST_P(Variables, HostFunctionsAndTheScriptsCurrentResult) {
  Carga("99003");
  // None of these selects a result: the analysis has 15 results, counted from 1, so 0 and 16 lie
  // just outside. 1e300 does not fit an integer, so the range has to be checked before any
  // conversion. The call still returns 1.
  for (const char* arg : {"0", "16", "x", "", "1e300"}) {
    EXPECT_EQ(TNucleus::EjecutaAccion(n_.get(), "test", arg), 1);
    EXPECT_EQ(n_->PruebaScript, nullptr) << arg;
  }
  // The number is rounded by the program's one rule: halves away from zero
  // on 15 significant digits.
  for (const auto& [arg, k] : std::vector<std::pair<std::string, std::size_t>>{
           {"2.5", 2}, {"0.5", 0}, {"2.4999999999999996", 2}, {"1.49", 0}}) {
    EXPECT_EQ(TNucleus::EjecutaAccion(n_.get(), "test", arg), 1);
    EXPECT_EQ(n_->PruebaScript, &n_->Resultados[k]) << arg;
  }
  EXPECT_EQ(TNucleus::EjecutaAccion(n_.get(), "test", "2.6"), 1);
  ASSERT_EQ(n_->PruebaScript, &n_->Resultados[2]);
  // While a current result is set, a bare field name is read from it, with no test name in front.
  EXPECT_EQ(Lee("PRUEBA"), n_->Resultados[2].PRUEBA);
  EXPECT_EQ(Lee("SID"), "99003");  // not a result field: the later rules
  EXPECT_EQ(TNucleus::EjecutaAccion(n_.get(), "Test", "1"), 1);  // names compare exactly
  // A name in the wrong case is ignored but still returns 1, so the choice made by the last valid
  // call must be unchanged.
  EXPECT_EQ(n_->PruebaScript, &n_->Resultados[2]);

  // select leaves the value it reads in SQLRESPUESTA, where the script picks it up.
  EXPECT_EQ(TNucleus::EjecutaAccion(n_.get(), "select", "SELECT CODIGO FROM ACCESOS"), 1);
  EXPECT_EQ(Lee("SQLRESPUESTA"), "WEB");
  EXPECT_EQ(TNucleus::EjecutaAccion(n_.get(), "sql", "UPDATE NOEXISTE SET X=1"), 1);  // logged
  EXPECT_NE(s_->Log().find("Error en: "), std::string::npos);
  // The two calls fail differently: sql logs the error and returns 1, while select lets the
  // exception out to the caller.
  EXPECT_THROW(TNucleus::EjecutaAccion(n_.get(), "select", "SELECT X FROM NOEXISTE"), std::exception);
  EXPECT_EQ(TNucleus::EjecutaAccion(n_.get(), "pdf", "x"), 1);

  // A new load leaves no current script result behind.
  ASSERT_TRUE(n_->CargaAnalisis("99001", kFecha));
  EXPECT_EQ(n_->PruebaScript, nullptr);
  EXPECT_EQ(Lee("PRUEBA"), kNone);
}

TEST_P(Variables, AgeCodeUnderAYear) {
  Carga("99001");
  const std::string fecha = n_->Adatos->FECHA;
  const std::int64_t f = StrToInt64Def(Trim(fecha), 0);
  // "0." and the difference of the integer dates with at least four digits;
  // a birth date after the analysis keeps the difference's sign.
  for (const auto& [fnac, cedad] : std::vector<std::pair<std::int64_t, std::string>>{
           {f - 81, "0.0081"}, {f, "0.0000"}, {f - 10000, "0.10000"}, {f - 10001, "1"}, {f + 5, "0.-0005"}}) {
    n_->Paciente->fnac = IntToStr(fnac);
    // CEDAD is worked out again by InixDatos, so the new birth date has no effect on it until this
    // call.
    n_->InixDatos();
    EXPECT_EQ(Lee("CEDAD"), cedad) << fnac;
  }
}

TEST_P(Variables, NothingLoaded) {
  // A fresh data core: empty patient and analysis, no results.
  for (const char* t : {"pid", "fnac", "fecha", "dfecha", "sfnac", "nfecha", "pruebas", "cuantas", "nedad",
                               "fextracion", "fechai", "sexoi", "peticiones", "halta", "democod19", "poliza9"})
    EXPECT_NO_THROW(n_->DevuelveToken(t)) << t;
  EXPECT_EQ(n_->DevuelveToken("cuantas"), "0");
  EXPECT_EQ(n_->DevuelveToken("fecha"), "");
  EXPECT_EQ(n_->DevuelveToken("sexoi"), "U");
  n_->InixDatos();
  EXPECT_EQ(Lee("STATUS"), "P");
  EXPECT_EQ(Lee("GLU.EXISTE"), "N");
  EXPECT_EQ(Lee("GLU.DIAS"), "10000");
  EXPECT_EQ(Lee("GLU.VALOR"), kNone);
  EXPECT_EQ(Lee("CEDAD"), "0.0000");
  EXPECT_EQ(Lee("EDAD"), "");
  EXPECT_EQ(Lee("PERFIL"), "");
  EXPECT_EQ(Lee("MUESTRAPET"), "");
  EXPECT_EQ(Lee("DATE.FECHA.SID"), "20000000");  // no date: zeros, and the century of six digits
  EXPECT_EQ(Lee("FORMATOFECHA.YYYY.FFECHA"), "");
  EXPECT_EQ(TNucleus::EjecutaAccion(n_.get(), "test", "1"), 1);
  EXPECT_EQ(n_->PruebaScript, nullptr);
}

// The status letter over result statuses, values and stored documents.
TEST_P(Variables, StatusLetter) {
  Carga("99003");
  // statuses holds one status character for each result to build, so an empty text means an
  // analysis without results.
  struct Estado {
    std::string statuses;
    bool values;
    std::string documento;  // a live row of this table for the analysis
    std::string letra;
  };
  const Estado casos[] = {
      {"GHP", true, "", "D"},  {"GH", true, "", "V"},  {"HH", true, "", "I"},   {"PP", true, "", "P"},
      {"", true, "", "P"},     {"R", true, "", "P"},   {"FV", true, "", "C"},   {"dVP", true, "", "D"},
      {"hiy", true, "", "I"},  {"GJWvw", true, "", "V"}, {"HH", false, "", "O"}, {"GV", false, "", "O"},
      {"HH", false, "DOCUMENTOS", "I"}, {"GV", false, "GENVALOR", "V"}, {"HP", false, "", "D"},
  };
  for (const Estado& c : casos) {
    // Replaces the loaded results in memory only. The sid and date of the loaded analysis stay,
    // and the stored documents are looked up under them.
    n_->Resultados.clear();
    for (char s : c.statuses) {
      tResultado r;
      r.STATUS = s;
      // A dash counts as no value, so such a result needs a stored document to be more than empty.
      r.VALOR = c.values ? "1" : "-";
      n_->Resultados.push_back(r);
    }
    // The far date in BAJA is what makes the row live.
    if (c.documento == "DOCUMENTOS")
      n_->EjecutaQuery("INSERT INTO DOCUMENTOS (SID, FECHA, PRUEBA, ALTA, BAJA) VALUES (99003, 20240612, 'GLU', " +
                           n_->T3000 + ", " + n_->T3000 + ")",
                       false);
    if (c.documento == "GENVALOR")
      n_->EjecutaQuery("INSERT INTO GENVALOR (sid, fecha, prueba, baja) VALUES (99003, 20240612, 'GLU', " + n_->T3000 +
                           ")",
                       false);
    EXPECT_EQ(Lee("STATUS"), c.letra) << c.statuses << " values " << c.values << " " << c.documento;
    // The demo database is shared with the other tests, so the row has to go again; left in place,
    // it would also change the rows that follow.
    if (!c.documento.empty()) n_->EjecutaQuery("DELETE FROM " + c.documento + " WHERE SID=99003", false);
  }
}

// Scripts of the script language run with the data core as their host.
struct Guion {
  std::string script;
  std::string r;  // the script variable r afterwards
  bool ok;
  std::string error;
  // The defaults describe a script that succeeds. For one that fails, an empty error means the
  // message is not compared, which suits database errors whose text differs between back ends.
  Guion(std::string s, std::string v, bool o = true, std::string e = "")
      : script(std::move(s)), r(std::move(v)), ok(o), error(std::move(e)) {}
};

TEST_P(Variables, ScriptsWithTheDataCoreAsHost) {
  // COL.c works through the script variable c, which holds 'resultado', so the field name is taken
  // from its value. In HB.RESULTADO * 1 + HDL.ANTERIOR2 the sum is 13.1 + 47, printed with two
  // decimals as 60.10. Comparing STATUS with 'D,C' is true when it equals one of the listed
  // letters.
  const Guion casos[] = {
      {"r = GLU.RESULTADO + '|' + COL.c;", "<20|232"},
      {"if (GLU.ESNUMERO =0) r = 'texto'; else r = 'num';", "texto"},
      {"r = (HB.RESULTADO * 10):0;", "131"},
      {"r = HB.RESULTADO * 1 + HDL.ANTERIOR2;", "60.10"},
      {"r = NOMBRE + ' ' + APE1 + ' ' + sid;", "ELENA PEÑA 99003"_w},
      {"r = _ddmmyyyy.ffecha;", "12062024"},
      {"r = LOWER.NOMBRE + LINE.0.GLU.COMENTARIO;", "elenaPosible glucólisis: repetir con fluoruro"_w},
      {"test(1); RESULTADO = 'ok'; RESULTADO += '!'; r = RESULTADO;", "ok!"},
      {"GLU.RESULTADO = '99'; GLU.COMENTARIO += ' (rev.)'; r = GLU.RESULTADO + GLU.NCOMENTA;",
       "99Posible glucólisis: repetir con fluoruro (rev.)"_w},
      {"AUXCODE0 = 'QR'; PATOLOGICOS = 'S'; r = AUXCODE0 + PATOLOGICOS;", "QRS"},
      {"sql('UPDATE ACCESOS SET CUANDO=CUANDO'); select('SELECT CODIGO FROM ACCESOS'); r = SQLRESPUESTA;", "WEB"},
      {"pdf('x'); seek('y'); r = '1';", "1"},
      {"i = new var; i = '0'; while (i<3) { i = (i + 1); r += GLU.DIAS + ';'; }", "365;365;365;"},
      {"if (STATUS = 'D,C') r = 'pendiente';", "pendiente"},
      {"r = FALLA;", "", false, "Variable inexistente  FALLA"},
      {"SEXO = 'H';", "", false, "No podemos asignar  SEXO"},
      {"GLU.VALOR = '1';", "", false, "Variable glu no encontrada"},
      {"r =1 + PFXPASSWORD;", "", false, "Error no es un número  \"PFXPASSWORD\""_w},
      {"select('SELECT X FROM NOEXISTE');", "", false, ""},
  };
  for (const Guion& c : casos) {
    // Every script gets a new load and a new translator, so the values written by one cannot reach
    // the next.
    Carga("99003");
    xTraductor t;
    n_->ConectaScript(t);
    // Declares r and c in a run of their own. Variables outlive a run of the same translator,
    // which is how the script under test can use them and how r is read afterwards.
    ASSERT_TRUE(t.Traduce("r = new var; c = new var; c = 'resultado';", true));
    *TNucleus::xDatos(n_.get(), "PFXPASSWORD", true) = "clave-pfx";
    const bool ok = t.Traduce(c.script, true);
    EXPECT_EQ(ok, c.ok) << c.script << ": " << t.Error;
    if (c.ok) {
      EXPECT_EQ(t.Variable("r")->Valor, c.r) << c.script;
    } else {
      if (!c.error.empty()) {
        EXPECT_EQ(t.Error, c.error) << c.script;
      }
      // The password is set for each failing script, and the error may name the variable but must
      // not show its value. The arithmetic on PFXPASSWORD is the row that puts this to the test.
      EXPECT_EQ(t.Error.find("clave-pfx"), std::string::npos) << c.script;
    }
  }
  // The writes through the current result land in the results.
  Carga("99003");
  xTraductor t;
  n_->ConectaScript(t);
  // r is filled before RESULTADO is assigned, so it must hold the value as loaded. test(3) selects
  // the third result, at index 2, and the bare names that follow read and write that one.
  ASSERT_TRUE(t.Traduce("r = new var; test(3); r = PRUEBA + '=' + RESULTADO; RESULTADO = 'x'; ESTADO = 'I';", true))
      << t.Error;
  EXPECT_EQ(t.Variable("r")->Valor, n_->Resultados[2].PRUEBA + "=" + n_->Resultados[2].ValorLeido);
  EXPECT_EQ(n_->Resultados[2].VALOR, "x");
  EXPECT_EQ(n_->Resultados[2].TextoEstado, "I");
  // After the write, the VALOR field still answers the loaded value, while RESULTADO has changed.
  EXPECT_EQ(n_->Resultados[2].ValorLeido, Lee(n_->Resultados[2].PRUEBA + ".VALOR"));
}

TEST_P(Variables, SecretsStayOutOfTheLog) {
  Carga("99003");
  xTraductor t;
  n_->ConectaScript(t);
  *TNucleus::xDatos(n_.get(), "PFXPASSWORD", true) = "clave-pfx";
  EXPECT_TRUE(t.Traduce("r = new var; r = PFXPASSWORD + password; log('hecho'); html.add(PFX);", true)) << t.Error;
  // Proves that the script did receive both real values; otherwise their absence from the log
  // would say nothing.
  EXPECT_EQ(t.Variable("r")->Valor, "clave-pfxDEMO03");
  const std::string log = s_->Log();
  // Finding the script's own message shows that the log is being written and read back, which
  // gives the two searches after it their meaning.
  EXPECT_NE(log.find("hecho"), std::string::npos);
  EXPECT_EQ(log.find("clave-pfx"), std::string::npos);
  EXPECT_EQ(log.find("DEMO03"), std::string::npos);
}

// Runs every test above once for each back end in the list, and GetParam gives the fixture the
// current one.
INSTANTIATE_TEST_SUITE_P(Demo, Variables, YR_BACKENDS);
