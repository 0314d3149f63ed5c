// The session file: what a session writes is read back from the address that
// wrote it within the session time; the request fields that the file sets
// come back to the caller; closing the session takes its file away.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "foundation/Fechas.h"
#include "platform/base/SysUtils.h"
#include "platform/text/Cp1252.h"
#include "web/session/EstadoAcceso.h"
#include "web/session/SesionId.h"
#include "web/session/Fichero.h"

namespace {

class SesionFichero : public testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "sesion_fichero.XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    ajustes.DirSesiones = tmpl + "/";
    ajustes.TiempoSesion = 15;
  }
  void TearDown() override { std::filesystem::remove_all(ajustes.DirSesiones); }

  // A web user's session with a profile, written from 10.0.0.1.
  TSesionWeb Escrita(const sesion::TPeticionSesion& peticion) {
    TSesionWeb s;
    s.Usuario.SesionID = NuevaSesionID("JUAN");
    s.Usuario.Codigo = "JUAN";
    s.Usuario.Descripcion = "Juan";
    s.Usuario.Tipo = TipoUsuario::Web;
    s.Usuario.Condicion = "PID='1'";
    s.Usuario.Grupo = "G1";
    s.Usuario.ConLogo = true;
    s.AccionGrabada = "17";
    s.Cita = 42;
    EXPECT_TRUE(sesion::GrabaSesion(ajustes, s, peticion, "10.0.0.1"));
    return s;
  }
  // The check of the session `id` by a request from `ip` into a session user of its own.
  sesion::TAcceso Comprueba(const std::string& id, const sesion::TPeticionSesion& peticion, TSesionWeb& s,
                            const std::string& ip = "10.0.0.1") {
    s.Usuario.SesionID = id;
    return sesion::CaminoSesion(ajustes, peticion, s, ip);
  }
  std::string Fichero(const TSesionWeb& s) const { return ajustes.DirSesiones + s.Usuario.SesionID + ".AUTH"; }

  TAjustes ajustes;
};

TEST_F(SesionFichero, ReadsBackItsUserFromTheAddressThatWroteIt) {
  const TSesionWeb escrita = Escrita({"LISTA", "", "1"});
  TSesionWeb leida;
  const sesion::TAcceso r = Comprueba(escrita.Usuario.SesionID, {"LISTA", "", ""}, leida);
  EXPECT_EQ(r.estado, Aceptada);
  EXPECT_EQ(r.motivo, "");
  EXPECT_EQ(leida.Usuario.Codigo, "JUAN");
  EXPECT_EQ(leida.Usuario.Descripcion, "Juan");
  EXPECT_EQ(NumeroDeTipo(leida.Usuario.Tipo), 0);
  EXPECT_EQ(leida.Usuario.Condicion, "PID='1'");
  EXPECT_EQ(leida.Usuario.Grupo, "G1");
  EXPECT_TRUE(leida.Usuario.ConLogo);
  EXPECT_EQ(leida.AccionGrabada, "17");  // LISTA writes nothing: the saved token stays
  EXPECT_EQ(leida.Cita, 42);
  EXPECT_FALSE(r.accionId);
  ASSERT_TRUE(r.intranet);  // the request has none: the file's
  EXPECT_EQ(*r.intranet, "1");

  // Another address is refused, and so is a file past the session time.
  TSesionWeb otra;
  const sesion::TAcceso ip = Comprueba(escrita.Usuario.SesionID, {"LISTA", "", ""}, otra, "10.0.0.2");
  EXPECT_EQ(ip.estado, OtraIP);
  EXPECT_EQ(ip.motivo, "IP (10.0.0.2) no coincide con la esperada (10.0.0.1)");
  EXPECT_EQ(otra.Usuario.Codigo, "");
  ajustes.TiempoSesion = 0;
  const sesion::TAcceso caducada = Comprueba(escrita.Usuario.SesionID, {"LISTA", "", ""}, otra);
  EXPECT_EQ(caducada.estado, Caducada);
  EXPECT_EQ(caducada.motivo, "Tiempo de conexión excedido (0 min)"_w);
}

TEST_F(SesionFichero, RequestFieldsThatTheFileSets) {
  const TSesionWeb escrita = Escrita({"PETICIONV", "17", "0"});
  struct Caso {
    sesion::TPeticionSesion peticion;
    std::optional<std::string> accionId, intranet;
    bool repetida;
    std::string usada;  // the token the next page's must differ from
  } casos[] = {
      {{"LISTA", "-1", ""}, "17", "0", true, "17"},    // a negative token is the file's
      {{"LISTA", "17", "1"}, {}, {}, true, "17"},      // the request's own fields stay
      {{"PETICIONV", "5", "1"}, {}, {}, false, "5"},   // a new token is no repeat
      {{"LISTA", "abc", ""}, {}, "0", false, "17"},
  };
  for (const Caso& c : casos) {
    TSesionWeb s;
    const sesion::TAcceso r = Comprueba(escrita.Usuario.SesionID, c.peticion, s);
    EXPECT_EQ(r.estado, Aceptada) << c.peticion.accionId;
    EXPECT_EQ(r.accionId, c.accionId) << c.peticion.accionId;
    EXPECT_EQ(r.intranet, c.intranet) << c.peticion.accionId;
    EXPECT_EQ(s.Usuario.Repetida, c.repetida) << c.peticion.accionId;
    EXPECT_NE(s.Usuario.AccionID, c.usada) << c.peticion.accionId;
    EXPECT_EQ(s.AccionGrabada, "17") << c.peticion.accionId;
  }
}

TEST_F(SesionFichero, WithoutAFileOnlyThePublicCatalogueIsOpen) {
  const std::string id = NuevaSesionID("JUAN");
  TSesionWeb s;
  EXPECT_EQ(Comprueba(id, {"LISTA", "", ""}, s).estado, NoRegistrada);
  EXPECT_EQ(s.Usuario.Codigo, "");
  EXPECT_EQ(Comprueba(id, {"CATALOGO", "", ""}, s).estado, Automatico);
  EXPECT_EQ(s.Usuario.Codigo, "AUTO");
  EXPECT_EQ(NumeroDeTipo(s.Usuario.Tipo), 4);
  ajustes.CatalogoPublico = false;
  TSesionWeb t;
  EXPECT_EQ(Comprueba(id, {"CATALOGO", "", ""}, t).estado, NoRegistrada);
  // An id of another form names no file, even one that is there.
  std::ofstream(ajustes.DirSesiones + "X.AUTH") << "USR=JUAN\r\nIP=10.0.0.1\r\n";
  EXPECT_EQ(Comprueba("X", {"LISTA", "", ""}, t).estado, NoRegistrada);
}

// A trusted client address opens one thing without a session: the report
// (INFORME, in any case), as the automatic user. Every other action from it
// is refused like any request without a session, and a request with a
// session of its own stays that session's user.
TEST_F(SesionFichero, ATrustedAddressGetsOnlyTheReportAsTheAutomaticUser) {
  ajustes.IPsConfianza.Add("10.0.0.9");
  ajustes.CatalogoPublico = false;
  const std::string sinFichero = NuevaSesionID("JUAN");
  struct Caso {
    const char* accion;
    const char* ip;
    EstadoAcceso estado;
  } casos[] = {
      {"INFORME", "10.0.0.9", Automatico}, {"informe", "10.0.0.9", Automatico}, {"INFORME", "10.0.0.1", NoRegistrada},
      {"INFORMEC", "10.0.0.9", NoRegistrada}, {"PDF", "10.0.0.9", NoRegistrada}, {"LISTA", "10.0.0.9", NoRegistrada},
      {"EVOLUCION", "10.0.0.9", NoRegistrada}, {"USRLIS", "10.0.0.9", NoRegistrada}, {"MENU", "10.0.0.9", NoRegistrada},
      {"CATALOGO", "10.0.0.9", NoRegistrada}, {"NOEXISTE", "10.0.0.9", NoRegistrada},
  };
  for (const Caso& c : casos) {
    TSesionWeb s;
    EXPECT_EQ(Comprueba(sinFichero, {c.accion, "", ""}, s, c.ip).estado, c.estado) << c.accion << " " << c.ip;
    EXPECT_EQ(s.Usuario.Codigo, c.estado == Automatico ? "AUTO" : "") << c.accion << " " << c.ip;
    EXPECT_EQ(NumeroDeTipo(s.Usuario.Tipo), c.estado == Automatico ? 4 : -1) << c.accion << " " << c.ip;
  }
  TSesionWeb escrita;
  escrita.Usuario.SesionID = NuevaSesionID("JUAN");
  escrita.Usuario.Codigo = "JUAN";
  escrita.Usuario.Tipo = TipoUsuario::Web;
  ASSERT_TRUE(sesion::GrabaSesion(ajustes, escrita, {"MENU", "", ""}, "10.0.0.9"));
  TSesionWeb propia;
  EXPECT_EQ(Comprueba(escrita.Usuario.SesionID, {"INFORME", "", ""}, propia, "10.0.0.9").estado, Aceptada);
  EXPECT_EQ(propia.Usuario.Codigo, "JUAN");
  EXPECT_EQ(NumeroDeTipo(propia.Usuario.Tipo), 0);
}

TEST_F(SesionFichero, ClosingTakesTheFileAndTheSessionAway) {
  TSesionWeb s = Escrita({"LISTA", "", ""});
  const std::string fichero = Fichero(s);
  ASSERT_TRUE(std::filesystem::exists(fichero));
  s.SesionAceptada = true;
  EXPECT_EQ(sesion::CierraSesion(ajustes, s), "Ha salido: su sesión está cerrada."_w);
  EXPECT_FALSE(std::filesystem::exists(fichero));
  EXPECT_EQ(s.Usuario.SesionID, "");
  EXPECT_FALSE(s.SesionAceptada);
  // Its id opens nothing any more.
  const std::string id = fichero.substr(ajustes.DirSesiones.size(), fichero.size() - ajustes.DirSesiones.size() - 5);
  ASSERT_TRUE(EsSesionValida(id));
  TSesionWeb vuelta;
  EXPECT_EQ(Comprueba(id, {"LISTA", "", ""}, vuelta).estado, NoRegistrada);
}

// A portal login opens a patient's session: read back from its address it is
// that patient's, with the report rights of a patient and no wider access
// condition than the one the request's user had before; a folder that cannot
// take the file leaves no session id behind.
TEST_F(SesionFichero, APortalLoginOpensAPatientsSessionOrNone) {
  TPeticion peticion;
  peticion.Accion = "ACCESOWEB";
  peticion.IP = "10.0.0.7";
  TSesionWeb s;
  s.Usuario.Condicion = "PID<>''";  // whatever the request's user held before
  ASSERT_TRUE(sesion::AbrePortal(ajustes, peticion, s, "12345678Z", "Ana Ruiz"));
  EXPECT_TRUE(s.SesionAceptada);
  EXPECT_EQ(NumeroDeTipo(s.Usuario.Tipo), -1);
  EXPECT_EQ(s.Usuario.Codigo, "12345678Z");
  ASSERT_TRUE(EsSesionValida(s.Usuario.SesionID)) << s.Usuario.SesionID;
  ASSERT_TRUE(std::filesystem::exists(Fichero(s)));

  TSesionWeb leida;
  const sesion::TAcceso r = Comprueba(s.Usuario.SesionID, {"LISTA", "", ""}, leida, "10.0.0.7");
  EXPECT_EQ(r.estado, Aceptada);
  EXPECT_EQ(NumeroDeTipo(leida.Usuario.Tipo), -1);
  EXPECT_EQ(leida.Usuario.Codigo, "12345678Z");
  EXPECT_EQ(leida.Usuario.Descripcion, "Ana Ruiz");
  EXPECT_EQ(leida.Usuario.Condicion, "");
  EXPECT_TRUE(leida.Usuario.ImprimePDF);
  EXPECT_TRUE(leida.Usuario.VerInformes);
  EXPECT_TRUE(leida.Usuario.Valida);
  EXPECT_TRUE(leida.Usuario.ConLogo);
  TSesionWeb otra;
  EXPECT_EQ(Comprueba(s.Usuario.SesionID, {"LISTA", "", ""}, otra, "10.0.0.8").estado, OtraIP);

  ajustes.DirSesiones += "no-existe/";
  TSesionWeb fallida;
  EXPECT_FALSE(sesion::AbrePortal(ajustes, peticion, fallida, "12345678Z", "Ana Ruiz"));
  EXPECT_EQ(fallida.Usuario.SesionID, "");
  EXPECT_FALSE(fallida.SesionAceptada);
}

}  // namespace
