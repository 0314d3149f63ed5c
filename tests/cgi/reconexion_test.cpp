// The connection probe at the start of each request: a connection that the
// database server ended since the last request is opened again.
#include <gtest/gtest.h>

#include "platform/base/Files.h"
#include "platform/db/Odbc.h"
#include "tests/cgi/CgiHarness.h"
#include "web/DMVeredadu.h"

TEST(Reconexion, RequestSucceedsAfterTheServerEndedTheConnection) {
  if (!cgi::BaseDisponible(cgi::Base::PostgreSQL)) GTEST_SKIP() << "no PostgreSQL test cluster";
  cgi::Site site(cgi::Base::PostgreSQL);
  files::SetProgramFolderForTests(site.Dir());
  odbc::PreparaEntorno(site.Dir());
  TDMVEREDADU dm;
  dm.Inicializa(true);
  dm.Campos.SetText("IP=127.0.0.1");
  dm.Procesa();
  ASSERT_NE(dm.HTMLRespuesta.find("value=\"ACCESO\""), std::string::npos) << dm.HTMLRespuesta;
  const auto generacion = dm.Nucleus->Conexion->Generation();
  // The server ends this process's session, as a restart of the database does.
  site.Sql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
           "WHERE datname=current_database() AND pid<>pg_backend_pid()");
  dm.Campos.SetText("IP=127.0.0.1");
  dm.Procesa();
  EXPECT_NE(dm.HTMLRespuesta.find("value=\"ACCESO\""), std::string::npos) << dm.HTMLRespuesta;
  // The probe found the connection gone and opened a new one.
  EXPECT_GT(dm.Nucleus->Conexion->Generation(), generacion);
  // The reopened connection serves the statements of the request.
  EXPECT_NE(dm.Nucleus->LeeDato("SELECT COUNT(*) FROM WEBUSR"), "0");
}
