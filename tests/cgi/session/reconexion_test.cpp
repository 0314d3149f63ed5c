// The connection probe at the start of each request: a connection that the
// database server ended since the last request is opened again.
#include <gtest/gtest.h>

#include "platform/base/Files.h"
#include "platform/db/Odbc.h"
#include "tests/cgi/CgiHarness.h"
#include "tests/web/AccesoModulo.h"
#include "web/DMVeredadu.h"

TEST(Reconexion, RequestSucceedsAfterTheServerEndedTheConnection) {
  if (!cgi::BaseDisponible(cgi::Base::PostgreSQL)) GTEST_SKIP() << "no PostgreSQL test cluster";
  cgi::Site site(cgi::Base::PostgreSQL);
  files::SetProgramFolderForTests(site.Dir());
  odbc::PreparaEntorno(site.Dir());
  TDMVEREDADU dm;
  dm.Inicializa(true);
  dm.Procesa(TStringList("IP=127.0.0.1"));
  ASSERT_NE(dm.Respuesta().HTMLRespuesta.find("value=\"ACCESO\""), std::string::npos) << dm.Respuesta().HTMLRespuesta;
  const auto generacion = TAccesoModulo::Nucleus(dm)->Conexion->Generation();
  // The server ends this process's session, as a restart of the database does.
  site.Sql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
           "WHERE datname=current_database() AND pid<>pg_backend_pid()");
  dm.Procesa(TStringList("IP=127.0.0.1"));
  EXPECT_NE(dm.Respuesta().HTMLRespuesta.find("value=\"ACCESO\""), std::string::npos) << dm.Respuesta().HTMLRespuesta;
  // The probe found the connection gone and opened a new one.
  EXPECT_GT(TAccesoModulo::Nucleus(dm)->Conexion->Generation(), generacion);
  // The reopened connection serves the statements of the request.
  EXPECT_NE(TAccesoModulo::Nucleus(dm)->LeeDato("SELECT COUNT(*) FROM WEBUSR"), "0");
}

// A database restart that cuts a request after its connection probe: the
// request's statement finds the session ended by the server. The answer is
// the short page of a database out of reach (503), not the action's error
// page. Here the users' table is a view whose rows end the reading session,
// as a restart does at that moment; the next request after the restart is
// served as usual.
TEST(Reconexion, ARequestCutByARestartAnswers503) {
  if (!cgi::BaseDisponible(cgi::Base::PostgreSQL)) GTEST_SKIP() << "no PostgreSQL test cluster";
  cgi::Site site(cgi::Base::PostgreSQL);
  const std::string entra = "ACCION=ACCESO&USR=ENF2&PWD=" + cgi::Encode(site.Password("ENF2"));
  const cgi::Answer antes = site.Post(entra);
  ASSERT_EQ(antes.status, 200);
  ASSERT_NE(cgi::SesionDe(antes), "") << antes.body.substr(0, 2000);
  const std::string dueno = site.Sql("SELECT tableowner FROM pg_tables WHERE tablename='webusr'").substr(0, 100);
  site.Sql("ALTER TABLE WEBUSR RENAME TO WEBUSR_T");
  site.Sql("CREATE FUNCTION REINICIO() RETURNS boolean LANGUAGE sql AS 'SELECT pg_terminate_backend(pg_backend_pid())'");
  site.Sql("CREATE VIEW WEBUSR AS SELECT * FROM WEBUSR_T WHERE REINICIO()");
  site.Sql("ALTER VIEW WEBUSR OWNER TO " + dueno.substr(0, dueno.find('\n')));
  const cgi::Answer cortada = site.Post(entra);
  EXPECT_EQ(cortada.status, 503) << cortada.body.substr(0, 2000);
  EXPECT_NE(cortada.body.find("Servicio no disponible"), std::string::npos) << cortada.body.substr(0, 2000);
  EXPECT_NE(site.Logs().find("Base perdida"), std::string::npos);
  // The server back as it was: the same request is served.
  site.Sql("DROP VIEW WEBUSR");
  site.Sql("ALTER TABLE WEBUSR_T RENAME TO WEBUSR");
  const cgi::Answer despues = site.Post(entra);
  EXPECT_EQ(despues.status, 200);
  EXPECT_NE(cgi::SesionDe(despues), "") << despues.body.substr(0, 2000);
}
