/*
 * Starts TNucleus from a settings file, a connection string or no file at all, then checks the
 * members it fills and the text it logs. Each test builds a Sitio first, since that supplies the
 * folder, database and log the start works with; the ini file has to be written before TNucleus is
 * constructed, because the constructor reads it, logs in and runs the startup command. Some
 * settings land in the shared AjustesProceso rather than in the object, so they are read only
 * after a constructor has run.
 */
#include <gtest/gtest.h>

#include <functional>

#include "foundation/Tipos.h"
#include "labcore/Nucleus.h"
#include "platform/text/Cp1252.h"
#include "tests/db/Sitio.h"

using testdb::Kind;
using testdb::Sitio;

// ------------------------------------------------------------ settings table

struct AjusteCase {
  const char* line;
  // Reads the setting back as text once TNucleus is built. Lambdas that ignore their argument read
  // AjustesProceso or Tipos::TextosSexo(), which the constructor fills as a side effect.
  std::function<std::string(const TNucleus&)> member;
  const char* expected;
};

class AjustesTest : public testing::TestWithParam<AjusteCase> {};

TEST_P(AjustesTest, KeyGivesMember) {
  Sitio s(Kind::SQLite, Sitio::Esquema);
  s.Ini(std::string(GetParam().line) + "\r\n");
  TNucleus n("nucleus.ini");
  EXPECT_EQ(GetParam().member(n), GetParam().expected) << GetParam().line;
}

std::string Flag(bool b) { return b ? "true" : "false"; }

// The accepted spelling differs from key to key. ExternoFijo takes "Si" but not "s";
// GENVALORACTIVO is switched off by "N" but not "n"; USADECIMAL trims " S" to true yet refuses
// "Si". DOBLE gains a comma before and an @ after each code, so "GLU,COL" becomes ",GLU@,COL@",
// and an @ already there is not doubled. A number that cannot be read gives -1 for C_cliente but 0
// for FechaVal.
INSTANTIATE_TEST_SUITE_P(
    Nucleus, AjustesTest,
    testing::Values(
        AjusteCase{"DOBLE=GLU,COL", [](const TNucleus& n) { return n.DOBLE; }, ",GLU@,COL@"},
        AjusteCase{"DOBLE=GLU@,COL@", [](const TNucleus& n) { return n.DOBLE; }, ",GLU@,COL@"},
        AjusteCase{"DOBLE=", [](const TNucleus& n) { return n.DOBLE; }, ""},
        AjusteCase{"TIPOINFORME=", [](const TNucleus& n) { return n.TIPOINFORME; }, "N"},
        AjusteCase{"TIPOINFORME= S ", [](const TNucleus& n) { return n.TIPOINFORME; }, "S"},
        AjusteCase{"ExternoFijo=s", [](const TNucleus&) { return Flag(AjustesProceso.ExternoFijo); }, "false"},
        AjusteCase{"ExternoFijo=Si", [](const TNucleus&) { return Flag(AjustesProceso.ExternoFijo); }, "true"},
        AjusteCase{"GENVALORACTIVO=n", [](const TNucleus&) { return Flag(AjustesProceso.GENVALORACTIVO); }, "true"},
        AjusteCase{"GENVALORACTIVO=N", [](const TNucleus&) { return Flag(AjustesProceso.GENVALORACTIVO); }, "false"},
        AjusteCase{"USADECIMAL= S", [](const TNucleus& n) { return Flag(n.USADECIMAL); }, "true"},
        AjusteCase{"USADECIMAL=Si", [](const TNucleus& n) { return Flag(n.USADECIMAL); }, "false"},
        AjusteCase{"PWDHASH=s", [](const TNucleus& n) { return Flag(n.PWDHASH); }, "false"},
        AjusteCase{"HayXdatos=S\xED", [](const TNucleus& n) { return Flag(n.HayXdatos); }, "true"},
        AjusteCase{"condicion=and x=1", [](const TNucleus& n) { return n.condicion; }, " and x=1"},
        AjusteCase{"condicion=  ", [](const TNucleus& n) { return n.condicion; }, ""},
        AjusteCase{"Tipo=informix", [](const TNucleus& n) { return n.Tipo; }, "INFORMIX"},
        AjusteCase{"C_cliente=3", [](const TNucleus& n) { return IntToStr(n.C_cliente); }, "3"},
        AjusteCase{"C_cliente=x", [](const TNucleus& n) { return IntToStr(n.C_cliente); }, "-1"},
        AjusteCase{"DIAS=7", [](const TNucleus& n) { return IntToStr(n.DIAS); }, "7"},
        AjusteCase{"FechaVal=abc", [](const TNucleus&) { return IntToStr(AjustesProceso.FechaVal); }, "0"},
        AjusteCase{"DobleVal= Dra. X ", [](const TNucleus&) { return AjustesProceso.DobleVal; }, "Dra. X"},
        AjusteCase{"SEXO3= Otro ", [](const TNucleus&) { return Tipos::TextosSexo()[3]; }, "Otro"},
        AjusteCase{"DEMO19=Cama", [](const TNucleus& n) { return n.DEMO[19]; }, "Cama"},
        AjusteCase{"EXTRA9=P\xF3liza", [](const TNucleus& n) { return n.EXTRA[9]; }, "P\xF3liza"},
        // The constants of the database replace the file's version; MOD follows the file.
        AjusteCase{"version=3", [](const TNucleus& n) { return n.version + "/" + n.MOD; }, "/,MOD=null"},
        AjusteCase{"version=1", [](const TNucleus& n) { return n.MOD; }, ""}));

// The file is written by hand so that it holds the base key alone. T3000 and formato stay empty
// although base names a SQLite database: with a file that can be read, neither the dialect nor the
// classic defaults fill the gaps.
TEST(Nucleus, MissingKeysOfAFileThatIsReadAreEmpty) {
  Sitio s(Kind::SQLite, Sitio::Esquema);
  files::WriteWhole(s.folder + "nucleus.ini", "base=" + s.base + "\r\n");
  TNucleus n("nucleus.ini");
  EXPECT_EQ(n.T3000, "");
  EXPECT_EQ(n.formato, "");
  EXPECT_EQ(n.global, "");
  EXPECT_EQ(n.C_firmante, -1);
}

TEST(Nucleus, ConnectionStringAsSettings) {
  Sitio s(Kind::SQLite, Sitio::Esquema);
  TNucleus n(s.db.Conn());
  // Empty here, whereas an ini file with an empty TIPOINFORME gives "N".
  EXPECT_EQ(n.TIPOINFORME, "");
  EXPECT_EQ(n.global, "GLOBAL");
  EXPECT_EQ(n.C_cliente, -1);
  EXPECT_EQ(n.C_firmante, -1);
  // The date forms follow the database the string names.
  EXPECT_EQ(n.T3000, "'3000-01-01 00:00:00'");
  EXPECT_EQ(n.formato, "yyyy-mm-dd hh:nn:ss");
  EXPECT_TRUE(n.Conexion->Connected());
}

// Ini is not called, so the folder has no settings file. The classic defaults name a data source
// that the driver manager does not know, and the constructor throws at login.
TEST(Nucleus, MissingSettingsFileUsesTheClassicDefaultsAndSaysWhyItFails) {
  Sitio s(Kind::SQLite, Sitio::Esquema);
  EXPECT_THROW(TNucleus n("nucleus.ini"), Exception);
  const std::string log = s.Log();
  EXPECT_NE(log.find("Provider=MSDASQL.1;Persist Security Info=False;User ID=AUTO;Data Source=Tarvo"), std::string::npos);
  EXPECT_NE(log.find("'01/01/3000 00:00:00'"), std::string::npos);
  EXPECT_NE(log.find("Antes Login"), std::string::npos);
  // "Antes Login" without "Despues Login" places the failure inside the login itself.
  EXPECT_EQ(log.find("Despues Login"), std::string::npos);
  // The driver manager's reason is in the log.
  EXPECT_NE(log.find("Data source name not found"), std::string::npos) << log;
}

// The ini file is good and only the credentials file is written under another key. Its user "x"
// must not get through: user and password both fall back to the defaults, and the start still
// succeeds.
TEST(Nucleus, CredentialsWithAWrongKeyAreLoggedAndDefaultsUsed) {
  Sitio s(Kind::SQLite, Sitio::Esquema);
  s.Ini();
  files::WriteWhole(s.folder + "nucleus.cft", testdb::Cft("USR=x\r\nPWD=secreto\r\n", "OTRACLAVE"));
  TNucleus n("nucleus.ini");
  EXPECT_EQ(AjustesProceso.UsuarioBase, "AUTO");
  EXPECT_EQ(AjustesProceso.ClaveBase, ClaveBaseDefecto());
  EXPECT_NE(s.Log().find("¡Clave no coincidente!"_w), std::string::npos);
}

TEST(Nucleus, FailingStartupCommandIsLoggedAndStartGoesOn) {
  Sitio s(Kind::SQLite, Sitio::Esquema);
  s.Ini("inicial=UPDATE NOSUCHTABLE SET X=1\r\n");
  TNucleus n("nucleus.ini");
  const std::string log = s.Log();
  EXPECT_NE(log.find("Inicial: UPDATE NOSUCHTABLE SET X=1"), std::string::npos);
  EXPECT_NE(log.find("no such table"), std::string::npos);
  // This line is logged after the startup command, so finding it shows that the start went on past
  // the error.
  EXPECT_NE(log.find("Seldocumento: "), std::string::npos);
}

TEST(Nucleus, MissingSystemTableMakesTheStartFail) {
  Sitio s(Kind::SQLite, Sitio::Esquema);
  s.db.Run("DROP TABLE LOCAL;");
  s.Ini();
  // A try block instead of EXPECT_THROW, because the exception's own message is needed to check
  // that the log holds the same text. FAIL returns from the test, so it does not end up in the
  // handler.
  try {
    TNucleus n("nucleus.ini");
    FAIL() << "started without table LOCAL";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("no such table"), std::string::npos) << e.what();
    EXPECT_NE(s.Log().find(e.what()), std::string::npos);
  }
}

TEST(Nucleus, TemporaryFolderIsCreatedBesideTheProgram) {
  Sitio s(Kind::SQLite, Sitio::Esquema);
  EXPECT_EQ(DirectorioTemporal(), s.folder + "TMP/");
  EXPECT_TRUE(files::DirectoryExists(s.folder + "TMP"));
}

// ------------------------------------------------------------ the demo on both back ends

class NucleusDemo : public testing::TestWithParam<Kind> {};

TEST_P(NucleusDemo, OpensTheDemoDatabaseWithTheLogLinesAndNoSecret) {
  YR_REQUIRE_BACKEND(GetParam());
  Sitio s(GetParam(), Sitio::Demo);
  // The startup command sets CUANDO to itself, so it really runs on the database but leaves the
  // demo data as it was.
  s.Ini("version=3\r\nDEMO0=Procedencia\r\nC_cliente=0\r\ninicial=UPDATE ACCESOS SET CUANDO=CUANDO\r\n");
  TNucleus n("nucleus.ini");
  EXPECT_EQ(n.version, "2");
  EXPECT_EQ(n.versionfecha, "20000101");
  EXPECT_EQ(AjustesProceso.ENACcentro, "LABDEMO");
  EXPECT_NE(n.FESTIVOS.find("domingo"), std::string::npos);
  EXPECT_EQ(n.DEMO[0], "Procedencia");
  // 600 generated analyses, the 5 fixed ones of the model showcase, the 2
  // earlier ones of its adult patient, the 3 of the report showcase, the 2 of
  // the report blocks showcase, the 6 of the lists' patient, the 4 of the pdf
  // report showcase, the molecular showcase's one, the 29 of the documents
  // and batches showcase, the 11 of the evolution showcase and the 42 of the
  // charts showcase.
  EXPECT_EQ(n.Leetexto("SELECT COUNT(*) FROM ADATOS WHERE BAJA=" + n.T3000), "705");

  const std::string log = s.Log();
  std::size_t at = 0;
  const std::string versionFinal = "Versión final 2 - 20000101"_w;
  // The log shows both versions: 3 from the file before the login, and 2 from the database
  // afterwards.
  const std::vector<std::string> lines{"Datglobal GLOBAL", "Version 3", "Antes Login", "Despues Login",
        "Inicial: UPDATE ACCESOS SET CUANDO=CUANDO", versionFinal, "Seldocumento: "};
  // Each search begins where the previous line was found, so the lines must appear in this order.
  // A miss has to stop the test, because npos would be a useless starting point for the next
  // search.
  for (const std::string& line : lines) {
    const std::size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << log;
    at = found;
  }
  EXPECT_EQ(log.find("Pwd="), std::string::npos);
  // An empty password would be found at position 0 of the log and fail the check, so it is left
  // out.
  if (!s.db.Password().empty()) {
    EXPECT_EQ(log.find(s.db.Password()), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Db, NucleusDemo, YR_BACKENDS);

// The user comes from the real connection string and the file is written under the right key, so
// the password is the one thing wrong and the refusal comes from the server. Neither the wrong
// password nor the real one may show in the log.
TEST(NucleusPostgres, WrongPasswordFailsWithTheServersReasonAndNoSecretInTheLog) {
  YR_REQUIRE_BACKEND(Kind::PostgreSQL);
  Sitio s(Kind::PostgreSQL, Sitio::Esquema);
  s.Ini();
  files::WriteWhole(s.folder + "nucleus.cft",
                    testdb::Cft("USR=" + testdb::KeyOf(s.db.Conn(), "Uid") + "\r\nPWD=not-the-password\r\n",
                                ClaveFicheroCredenciales()));
  EXPECT_THROW(TNucleus n("nucleus.ini"), Exception);
  const std::string log = s.Log();
  EXPECT_NE(log.find("password authentication failed"), std::string::npos) << log;
  EXPECT_EQ(log.find("not-the-password"), std::string::npos);
  EXPECT_EQ(log.find(s.db.Password()), std::string::npos);
}

TEST(NucleusPostgres, ServerThatIsDownFailsTheStart) {
  YR_REQUIRE_BACKEND(Kind::PostgreSQL);
  Sitio s(Kind::PostgreSQL, Sitio::Esquema);
  // A port where nothing listens.
  s.base = StringReplace(s.base, "Port=" + testdb::KeyOf(s.base, "Port"), "Port=1", 0);
  // Has to follow the change of port, because Ini writes the base held at that moment into the
  // file.
  s.Ini();
  EXPECT_THROW(TNucleus n("nucleus.ini"), Exception);
  EXPECT_NE(s.Log().find("Connection refused"), std::string::npos) << s.Log();
}
