// Attacks on the running program, each through the CGI program on the demo
// database (SQLite, and PostgreSQL when the test cluster runs): line breaks
// in fields that reach the session file, lockouts when the sessions folder
// cannot be written, zero-padded patient keys, parallel login bursts, huge
// fields in the request log, the database out of reach, and the modes and
// headers of what the program writes.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <latch>
#include <regex>
#include <set>
#include <vector>

#include "platform/text/Cp1252.h"
#include "tests/cgi/CgiHarness.h"

using cgi::Answer;
using cgi::Base;
using cgi::Site;

namespace {

const std::map<std::string, std::string> kAhora = {{"YRWEB_NOW", "2024-03-07 10:15:02"}};

std::string SinSalto(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

std::string Campo(const std::string& row, int n) {
  std::size_t b = 0;
  for (int i = 0; i < n; ++i) b = row.find('|', b) + 1;
  return row.substr(b, row.find('|', b) - b);
}

// The value of a key of a name=value file ("" when missing).
std::string Valor(const std::string& fichero, const std::string& clave) {
  const std::string head = clave + "=";
  std::size_t pos = fichero.rfind(head, 0) == 0 ? 0 : fichero.find("\r\n" + head);
  if (pos == std::string::npos) return "";
  if (pos != 0) pos += 2;
  pos += head.size();
  return fichero.substr(pos, fichero.find("\r\n", pos) - pos);
}

int Modo(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

// A file system mounted over a folder of the site for the length of a test:
// a read-only view of the folder itself, or a tiny tmpfs that is full.
class Montaje {
 public:
  static std::unique_ptr<Montaje> SoloLectura(const std::string& dir) {
    if (mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0) return nullptr;
    auto m = std::unique_ptr<Montaje>(new Montaje(dir));
    if (mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      return nullptr;
    return m;
  }
  // With `conSusFicheros` the tmpfs starts with the folder's files, as a
  // disk that filled up keeps what it held.
  static std::unique_ptr<Montaje> Lleno(const std::string& dir, bool conSusFicheros = false) {
    std::vector<std::pair<std::string, std::string>> ficheros;
    if (conSusFicheros)
      for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::ifstream f(e.path(), std::ios::binary);
        ficheros.emplace_back(e.path().filename().string(), std::string(std::istreambuf_iterator<char>(f), {}));
      }
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=16k") != 0) return nullptr;
    auto m = std::unique_ptr<Montaje>(new Montaje(dir));
    for (const auto& [nombre, texto] : ficheros) std::ofstream(dir + "/" + nombre, std::ios::binary) << texto;
    // Fill every block of the folder.
    if (FILE* f = fopen((dir + "/relleno").c_str(), "w")) {
      std::string block(4096, 'x');
      while (fwrite(block.data(), 1, block.size(), f) == block.size() && fflush(f) == 0) {
      }
      fclose(f);
    }
    return m;
  }
  ~Montaje() { umount2(dir_.c_str(), MNT_DETACH); }
  Montaje(const Montaje&) = delete;
  Montaje& operator=(const Montaje&) = delete;

 private:
  explicit Montaje(std::string dir) : dir_(std::move(dir)) {}
  std::string dir_;
};

class Seguridad : public testing::TestWithParam<Base> {
 protected:
  void SetUp() override {
    if (!cgi::BaseDisponible(GetParam())) GTEST_SKIP() << "no PostgreSQL test cluster";
    site = std::make_unique<Site>(GetParam());
  }
  Answer Login(const std::string& user, const std::string& extra = "") const {
    return site->Post("ACCION=ACCESO&USR=" + user + "&PWD=" + cgi::Encode(site->Password(user)) +
                          extra,
                      kAhora);
  }
  std::string Sesion(const std::string& id) const { return site->Read("sesion/" + id + ".AUTH"); }
  // The sessions folder made read-only ("solo lectura") or full ("lleno").
  std::unique_ptr<Montaje> MontaSesiones(const std::string& modo, bool conSusFicheros = false) const {
    return modo == "lleno" ? Montaje::Lleno(site->Path("sesion"), conSusFicheros)
                           : Montaje::SoloLectura(site->Path("sesion"));
  }
  // The files of the sessions folder whose names start with `prefix`.
  std::vector<std::string> Ficheros(const std::string& prefix) const {
    std::vector<std::string> r;
    if (FILE* p = popen(("ls -a " + site->Path("sesion")).c_str(), "r")) {
      char buf[512];
      while (fgets(buf, sizeof buf, p)) {
        const std::string n = SinSalto(buf);
        if (n.rfind(prefix, 0) == 0) r.push_back(n);
      }
      pclose(p);
    }
    return r;
  }
  std::unique_ptr<Site> site;
};

}  // namespace

// A field with line breaks never adds keys to the session file: not at login,
// not on the session road, not in a patient session.
TEST_P(Seguridad, LineBreaksInFieldsNeverForgeSessionKeys) {
  const std::string limpia = Sesion(cgi::SesionDe(Login("MED1")));
  const std::string condicion = Valor(limpia, "CONDICION");
  ASSERT_FALSE(condicion.empty()) << limpia;

  const std::string forja = cgi::Encode("\r\nCONDICION=(1=1)\r\nVERINFORMES=S\nVALIDA=S\rCITA=99");
  const Answer a = Login("MED1", "&INTRANET=1" + forja + "&ACCIONID=7" + forja);
  const std::string id = cgi::SesionDe(a);
  ASSERT_FALSE(id.empty()) << a.body;
  auto comprueba = [&](const std::string& cuando) {
    const std::string f = Sesion(id);
    const std::vector<std::string> claves = cgi::Claves(f);
    EXPECT_EQ(std::set<std::string>(claves.begin(), claves.end()).size(), claves.size()) << cuando << f;
    EXPECT_EQ(Valor(f, "CONDICION"), condicion) << cuando << f;
    EXPECT_EQ(Valor(f, "CITA"), "0") << cuando << f;
    EXPECT_EQ(f.find("(1=1)\r\n"), std::string::npos) << cuando;
    // The action token is a number or nothing.
    EXPECT_TRUE(std::regex_match(Valor(f, "ACCIONID"), std::regex("[0-9]*"))) << cuando << f;
    // Line breaks only end lines.
    for (std::size_t p = f.find_first_of("\r\n"); p != std::string::npos; p = f.find_first_of("\r\n", p + 2))
      EXPECT_EQ(f.compare(p, 2, "\r\n"), 0) << cuando << f;
  };
  comprueba("login: ");
  // The session road copies INTRANET and the action token from the request.
  site->Post("ACCION=MENU&SESIONID=" + id + "&INTRANET=1" + forja + "&ACCIONID=3" + forja, kAhora);
  comprueba("session: ");

  // A patient session writes the profile keys only for INTRANET exactly "1".
  const std::string row = SinSalto(site->Sql("SELECT PID, pwd FROM PACIENTE ORDER BY PID LIMIT 1"));
  site->Get("ACCION=PACIENTE&PID=" + Campo(row, 0) + "&PWD=" + Campo(row, 1) + "&INTRANET=1" +
                forja,
            kAhora);
  const std::vector<std::string> pacientes = Ficheros("20240307101502_" + Campo(row, 0) + ".");
  ASSERT_EQ(pacientes.size(), 1u);
  const std::string p = site->Read("sesion/" + pacientes[0]);
  EXPECT_EQ(Valor(p, "CONDICION"), "") << p;
  EXPECT_EQ(Valor(p, "VERINFORMES"), "S") << p;
  EXPECT_EQ(std::count(p.begin(), p.end(), '\n'), static_cast<long>(cgi::Claves(p).size())) << p;
}

// A patient login whose failure cannot be counted (sessions folder read-only
// or full) is refused, never answered with the list page; a login whose
// session cannot be saved answers the error page and leaves no stray file.
TEST_P(Seguridad, LoginsThatCannotWriteTheSessionsFolderAreRefused) {
  const std::string row = SinSalto(site->Sql("SELECT PID, pwd FROM PACIENTE ORDER BY PID LIMIT 1"));
  const std::string pid = Campo(row, 0), pwd = Campo(row, 1);
  for (const char* modo : {"solo lectura", "lleno"}) {
    SCOPED_TRACE(modo);
    auto m = MontaSesiones(modo);
    if (!m) GTEST_SKIP() << "cannot mount over the sessions folder here (needs root)";
    const Answer malo = site->Get("ACCION=PACIENTE&PID=" + pid + "&PWD=malo", kAhora);
    EXPECT_EQ(malo.body.find("value=\"LISTA\""), std::string::npos);
    EXPECT_NE(site->Logs().find("Plantilla:errorno.htm"), std::string::npos);
    EXPECT_EQ(site->Logs().find("Plantilla:LISTA.HTM"), std::string::npos) << site->Logs();
    // The right password: no session, and the very answer of a wrong one.
    const Answer bueno = site->Get("ACCION=PACIENTE&PID=" + pid + "&PWD=" + pwd, kAhora);
    EXPECT_TRUE(cgi::SesionDe(bueno).empty()) << bueno.body;
    EXPECT_EQ(bueno.body, malo.body);
    // A staff login the same.
    const Answer staff = Login("MED1");
    EXPECT_TRUE(cgi::SesionDe(staff).empty()) << staff.body;
    EXPECT_NE(staff.body.find("No se ha podido abrir la sesión"_w), std::string::npos) << staff.body;
    // No session file, and no temporary file of the failed writes.
    EXPECT_TRUE(Ficheros("20240307101502_").empty());
    m.reset();
    site->Remove("log/YRWEB_7.LOG");
  }
  // Writable again, the folder takes the session.
  EXPECT_FALSE(cgi::SesionDe(Login("MED1")).empty());
}

// The lines of a log that carry a session id (the time, "_", a code, "." and
// 32 hexadecimal digits) or the random part of one of `ids`.
std::size_t LineasConSesion(const std::string& log, const std::vector<std::string>& ids) {
  static const std::regex forma("[0-9]{14}_[^\\s]*\\.[0-9a-f]{32}");
  std::size_t n = 0;
  for (std::size_t b = 0, e; b < log.size(); b = e + 1) {
    e = log.find('\n', b);
    if (e == std::string::npos) e = log.size();
    const std::string linea = log.substr(b, e - b);
    bool con = std::regex_search(linea, forma);
    for (const std::string& id : ids) con = con || linea.find(id.substr(id.size() - 32)) != std::string::npos;
    if (con) ++n;
  }
  return n;
}

// While the sessions folder cannot be written (read-only, or full) every
// road that writes or ends a session fails, and says so in the log without
// the session's id or any part of its random component: an earlier session
// that goes on working, new logins of a web user, a patient and the portal,
// an id pasted twice, and leaving.
TEST_P(Seguridad, SessionIdsNeverReachTheLogWhenTheSessionsFolderCannotBeWritten) {
  const std::string row = SinSalto(site->Sql("SELECT PID, pwd FROM PACIENTE ORDER BY PID LIMIT 1"));
  const std::string paciente = "ACCION=PACIENTE&PID=" + Campo(row, 0) + "&PWD=" + Campo(row, 1);
  for (const char* modo : {"solo lectura", "lleno"}) {
    SCOPED_TRACE(modo);
    const std::string id = cgi::SesionDe(Login("MED1"));
    ASSERT_TRUE(std::regex_match(id, std::regex("[0-9]{14}_MED1\\.[0-9a-f]{32}"))) << id;
    for (const std::string& f : Ficheros("20240307101502_" + Campo(row, 0) + ".")) site->Remove("sesion/" + f);
    site->Get(paciente, kAhora);
    const std::vector<std::string> pacientes = Ficheros("20240307101502_" + Campo(row, 0) + ".");
    ASSERT_EQ(pacientes.size(), 1u);
    const std::string pid = pacientes[0].substr(0, pacientes[0].size() - 5);
    site->Remove("log/YRWEB_7.LOG");
    {
      auto m = MontaSesiones(modo, true);
      if (!m) GTEST_SKIP() << "cannot mount over the sessions folder here (needs root)";
      // The earlier session goes on; its file keeps the last write.
      const Answer menu = site->Post("ACCION=MENU&SESIONID=" + id, kAhora);
      EXPECT_EQ(cgi::SesionDe(menu), id) << menu.body;
      site->Post("ACCION=LISTA&SESIONID=" + pid, kAhora);
      Login("MED1");
      site->Get(paciente, kAhora);
      site->Post("ACCION=ACCESOWEB&USR=00000077&PWD=PORTAL77", kAhora);
      site->Post("ACCION=MENU&SESIONID=" + id + id, kAhora);
      site->Post("ACCION=SALIR&SESIONID=" + id, kAhora);
    }
    const std::string log = site->Logs();
    // The failed writes are logged, by user and reason.
    EXPECT_NE(log.find("No se pudo grabar la sesión (sesión)_MED1: "_w), std::string::npos) << log;
    EXPECT_EQ(LineasConSesion(log, {id, pid}), 0u) << log;
    site->Remove("log/YRWEB_7.LOG");
  }
}

// While the sessions folder cannot be written (read-only, or a full file
// system) no patient-facing login counts its attempts, so every attempt is
// refused with the answer of a wrong credential: twenty wrong analysis
// numbers and then the right one get the same page and no report, and the
// patient id, portal and registration logins answer the right password as
// they answer a wrong one.
TEST_P(Seguridad, PatientLockoutsHoldWhileTheSessionsFolderCannotBeWritten) {
  const std::string a = SinSalto(site->Sql("SELECT SID, FECHA, PID FROM ADATOS ORDER BY SID LIMIT 1"));
  const std::string sid = Campo(a, 0), pidUno = Campo(a, 2);
  const std::string row = SinSalto(site->Sql("SELECT PID, pwd FROM PACIENTE ORDER BY PID LIMIT 1"));
  const std::string pid = Campo(row, 0), pwd = Campo(row, 1);
  for (const char* modo : {"solo lectura", "lleno"}) {
    SCOPED_TRACE(modo);
    auto m = MontaSesiones(modo);
    if (!m) GTEST_SKIP() << "cannot mount over the sessions folder here (needs root)";
    std::vector<Answer> malos;
    for (int i = 0; i < 20; ++i)
      malos.push_back(site->Get("ACCION=UNO&USR=" + pidUno + "&PWD=9" + std::to_string(i) + "7", kAhora));
    const Answer uno = site->Get("ACCION=UNO&USR=" + pidUno + "&PWD=" + sid, kAhora);
    EXPECT_NE(uno.Header("content-type"), "application/pdf");
    EXPECT_EQ(uno.body, malos.back().body);
    EXPECT_EQ(uno.status, malos.back().status);
    const Answer ingles = site->Get("ACCION=INGLES&USR=" + pidUno + "&PWD=" + sid, kAhora);
    EXPECT_NE(ingles.Header("content-type"), "application/pdf");
    EXPECT_EQ(ingles.body, malos.back().body);
    // Patient id and password.
    const Answer pm = site->Get("ACCION=PACIENTE&PID=" + pid + "&PWD=malo", kAhora);
    const Answer pb = site->Get("ACCION=PACIENTE&PID=" + pid + "&PWD=" + pwd, kAhora);
    EXPECT_EQ(pb.body, pm.body);
    // The portal's login (demo account 00000077, password PORTAL77) and its
    // registration (access code DEMO77).
    const Answer wm = site->Post("ACCION=ACCESOWEB&USR=00000077&PWD=malo", kAhora);
    const Answer wb = site->Post("ACCION=ACCESOWEB&USR=00000077&PWD=PORTAL77", kAhora);
    EXPECT_EQ(wb.body, wm.body);
    EXPECT_EQ(wb.body.find("DNILista"), std::string::npos);
    const std::string registro = "ACCION=REGISTROWEB&USR=00000077&PWD=p&EMAIL=a%40example.org&CODE=";
    const Answer rm = site->Post(registro + "MALO", kAhora);
    const Answer rb = site->Post(registro + "DEMO77", kAhora);
    EXPECT_EQ(rb.body, rm.body);
    m.reset();
  }
  EXPECT_EQ(SinSalto(site->Sql("SELECT COUNT(*) FROM WEBDniAcceso WHERE dni='00000077' AND intentos IS NULL")), "0");
  // Writable again, the right analysis number gives the report.
  const Answer despues = site->Get("ACCION=UNO&USR=" + pidUno + "&PWD=" + sid, kAhora);
  EXPECT_EQ(despues.Header("content-type"), "application/pdf") << despues.body.substr(0, 300);
}

// Failed patient-facing logins are limited per client address over a window
// (the default site: 20 failures in 30 minutes), whatever patients they name
// and whichever login they use: past the limit that address is refused, the
// right analysis number too; another address is not; the window passes.
TEST_P(Seguridad, GuessesSpreadOverPatientsFromOneAddressAreLimited) {
  auto pide = [&](const std::string& campos, const std::string& ip, const std::string& cuando) {
    cgi::Request r;
    r.method = "POST";
    r.body = campos;
    r.remoteAddr = ip;
    r.env = {{"YRWEB_NOW", cuando}};
    return site->Run(r);
  };
  const std::string ahora = "2024-03-07 10:15:02";
  const std::string a = SinSalto(site->Sql("SELECT SID, FECHA, PID FROM ADATOS ORDER BY SID LIMIT 1"));
  const std::string sid = Campo(a, 0), pidUno = Campo(a, 2);
  std::vector<std::string> pids;
  {
    std::string todos = site->Sql("SELECT DISTINCT PID FROM ADATOS ORDER BY PID LIMIT 12");
    for (std::size_t b = 0, e; (e = todos.find('\n', b)) != std::string::npos; b = e + 1)
      pids.push_back(SinSalto(todos.substr(b, e - b)));
  }
  ASSERT_EQ(pids.size(), 12u);
  // 12 analysis numbers over 12 patients, 4 patient passwords, 4 portal
  // passwords: one or two failures per patient, 20 from the address.
  for (const std::string& p : pids)
    EXPECT_NE(pide("ACCION=UNO&USR=" + p + "&PWD=999999", "10.9.0.1", ahora).Header("content-type"), "application/pdf");
  for (int i = 0; i < 4; ++i) pide("ACCION=PACIENTE&PID=" + pids[i] + "&PWD=malo", "10.9.0.1", ahora);
  for (int i = 0; i < 4; ++i) pide("ACCION=ACCESOWEB&USR=00000077&PWD=malo" + std::to_string(i), "10.9.0.1", ahora);
  EXPECT_EQ(site->Logs().find("Demasiados intentos fallidos desde"), std::string::npos);
  // The right analysis number from that address: refused.
  const Answer uno = pide("ACCION=UNO&USR=" + pidUno + "&PWD=" + sid, "10.9.0.1", ahora);
  EXPECT_NE(uno.Header("content-type"), "application/pdf");
  EXPECT_NE(site->Logs().find("Demasiados intentos fallidos desde"), std::string::npos) << site->Logs();
  const Answer portal = pide("ACCION=ACCESOWEB&USR=00000077&PWD=PORTAL77", "10.9.0.1", ahora);
  EXPECT_EQ(portal.body.find("Sus an&aacute;lisis"), std::string::npos);
  // Another address is not affected.
  const Answer otra = pide("ACCION=UNO&USR=" + pidUno + "&PWD=" + sid, "10.9.0.2", ahora);
  EXPECT_EQ(otra.Header("content-type"), "application/pdf") << otra.body.substr(0, 300);
  EXPECT_NE(pide("ACCION=ACCESOWEB&USR=00000077&PWD=PORTAL77", "10.9.0.2", ahora).body.find("Sus an&aacute;lisis"),
            std::string::npos);
  // Still refused 29 minutes on; 31 minutes on the window has passed.
  EXPECT_NE(pide("ACCION=UNO&USR=" + pidUno + "&PWD=" + sid, "10.9.0.1", "2024-03-07 10:44:02").Header("content-type"),
            "application/pdf");
  const Answer luego = pide("ACCION=UNO&USR=" + pidUno + "&PWD=" + sid, "10.9.0.1", "2024-03-07 10:46:03");
  EXPECT_EQ(luego.Header("content-type"), "application/pdf") << luego.body.substr(0, 300);
}

// An IPv6 client is counted by its /64: the addresses of one /64 share one
// count, however they are written; the next /64 has its own; an IPv4
// address written as ::ffff:a.b.c.d is that IPv4 address.
TEST_P(Seguridad, IPv6ClientsAreCountedByTheirSlash64) {
  std::string ini = site->Read("yrweb.ini");
  ASSERT_NE(ini.find("FALLOSIP=20"), std::string::npos);
  ini.replace(ini.find("FALLOSIP=20"), 11, "FALLOSIP=3");
  site->Write("yrweb.ini", ini);
  auto pide = [&](const std::string& campos, const std::string& ip) {
    cgi::Request r;
    r.method = "POST";
    r.body = campos;
    r.remoteAddr = ip;
    r.env = {{"YRWEB_NOW", "2024-03-07 10:15:02"}};
    return site->Run(r);
  };
  const std::string a = SinSalto(site->Sql("SELECT SID, FECHA, PID FROM ADATOS ORDER BY SID LIMIT 1"));
  const std::string bueno = "ACCION=UNO&USR=" + Campo(a, 2) + "&PWD=" + Campo(a, 0);
  auto abre = [&](const std::string& ip) { return pide(bueno, ip).Header("content-type") == "application/pdf"; };
  const char* const mismas[] = {"2001:db8:5:6::1", "2001:db8:5:6:ffff::2", "2001:db8:5:6:1:2:3:4"};
  for (const char* ip : mismas) pide("ACCION=UNO&USR=" + Campo(a, 2) + "&PWD=999999", ip);
  EXPECT_FALSE(abre("2001:db8:5:6::abcd"));
  EXPECT_FALSE(abre("2001:DB8:5:6:0:0:0:9"));
  EXPECT_TRUE(abre("2001:db8:5:7::1"));
  for (int i = 0; i < 3; ++i) pide("ACCION=UNO&USR=" + Campo(a, 2) + "&PWD=99999" + std::to_string(i), "10.9.0.7");
  EXPECT_FALSE(abre("::ffff:10.9.0.7"));
  EXPECT_TRUE(abre("10.9.0.8"));
}

// Leading zeros do not give an analysis-number login more attempts: the
// failures of "0PID", "00PID" ... count on the patient key itself.
TEST_P(Seguridad, ZeroPaddedPatientKeysShareOneFailureCount) {
  const std::string a = SinSalto(site->Sql("SELECT SID, FECHA, PID FROM ADATOS ORDER BY SID LIMIT 1"));
  const std::string sid = Campo(a, 0), pid = Campo(a, 2);
  for (int i = 1; i <= 15; ++i)
    site->Get("ACCION=UNO&USR=" + std::string(static_cast<std::size_t>(i % 4), '0') + pid +
                  "&PWD=9" + std::to_string(i),
              kAhora);
  site->Remove("log/YRWEB_7.LOG");
  site->Get("ACCION=INGLES&USR=000" + pid + "&PWD=" + sid, kAhora);
  EXPECT_NE(site->Logs().find("Plantilla:error15.htm"), std::string::npos) << site->Logs();
  // The analysis number, the credential of this login, is never logged.
  EXPECT_EQ(site->Logs().find("S= " + sid), std::string::npos);
}

// 29 wrong passwords and the right one at once, on an account one failure
// short of its lock: the right one is accepted only when it was counted before
// every failure, and an accepted login never wipes out failures counted
// beside it; the account ends locked.
TEST_P(Seguridad, ParallelLoginBurstsNeverOpenALockedAccount) {
  const int kMax = 5;  // INTENTOS of the demo's yrweb.ini
  const std::string pwd = site->Password("MED2");
  for (int ronda = 0; ronda < 5; ++ronda) {
    SCOPED_TRACE(ronda);
    site->Sql("UPDATE WEBUSR SET INTENTOS=" + std::to_string(kMax) + " WHERE CODIGO='MED2'");
    std::vector<std::future<Answer>> burst;
    const int derecha = ronda * 7;  // where the right password is in the burst
    std::latch salida(30);          // all thirty start together
    for (int i = 0; i < 30; ++i) {
      const std::string clave = i == derecha ? pwd : "malo" + std::to_string(i);
      burst.push_back(std::async(std::launch::async, [this, clave, &salida] {
        salida.arrive_and_wait();
        return site->Post("ACCION=ACCESO&USR=MED2&PWD=" + cgi::Encode(clave), kAhora);
      }));
    }
    bool aceptada = false;
    for (int i = 0; i < 30; ++i) {
      const Answer r = burst[static_cast<std::size_t>(i)].get();
      if (i == derecha) aceptada = !cgi::SesionDe(r).empty();
      else EXPECT_TRUE(cgi::SesionDe(r).empty());
    }
    const long intentos = std::stol(SinSalto(site->Sql("SELECT INTENTOS FROM WEBUSR WHERE CODIGO='MED2'")));
    // Accepted, it cleared the earlier count and nothing of the burst;
    // refused, it took back its own count.
    EXPECT_EQ(intentos, aceptada ? 29 : kMax + 29);
    const Answer despues = site->Post("ACCION=ACCESO&USR=MED2&PWD=" + cgi::Encode(pwd), kAhora);
    EXPECT_TRUE(cgi::SesionDe(despues).empty()) << "the burst must leave the account locked";
  }
}

// A huge field grows the log by a bounded amount, and no field forges a line
// of the log.
TEST_P(Seguridad, RequestLogIsBoundedAndCannotBeForged) {
  site->Get("", kAhora);
  const std::size_t antes = site->Logs().size();
  const std::string grande(15 * 1024 * 1024, 'A');
  for (int i = 0; i < 2; ++i) site->Post("ACCION=OTRA&NOTA=" + grande, kAhora);
  const std::string log = site->Logs();
  EXPECT_LT(log.size() - antes, 64u * 1024) << "log grew by " << log.size() - antes;
  EXPECT_NE(log.find("NOTA=AAAA"), std::string::npos);
  EXPECT_NE(log.find("(15728640 bytes)"), std::string::npos);
  // Many fields: the list is bounded too.
  std::string muchos = "ACCION=OTRA";
  for (int i = 0; i < 20000; ++i) muchos += "&F" + std::to_string(i) + "=x";
  site->Post(muchos, kAhora);
  EXPECT_LT(site->Logs().size() - log.size(), 64u * 1024);
  EXPECT_NE(site->Logs().find(" campos más)"_w), std::string::npos);

  site->Get("ACCION=OTRA&NOTA=" + cgi::Encode("x\r\n10:15:02.000 -> Acceso concedido\x01"), kAhora);
  const std::string despues = site->Logs();
  EXPECT_EQ(despues.find("\n10:15:02.000 -> Acceso concedido"), std::string::npos);
  EXPECT_NE(despues.find("\r\n\t10:15:02.000 -> Acceso concedido\\x01"), std::string::npos);
}

// Session files and the credentials file are the program's alone; every page
// is kept by no cache and shown in no frame.
TEST_P(Seguridad, WrittenFilesArePrivateAndPagesCarrySafetyHeaders) {
  const Answer a = Login("MED1");
  const std::string id = cgi::SesionDe(a);
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(Modo(site->Path("sesion/" + id + ".AUTH")), 0600);
  if (GetParam() == Base::PostgreSQL) {
    EXPECT_EQ(Modo(site->Path("nucleus.cft")), 0600);
  }
  for (const Answer& r : {a, site->Get("", kAhora)}) {
    EXPECT_EQ(r.Header("cache-control"), "no-store");
    EXPECT_EQ(r.Header("x-frame-options"), "DENY");
    EXPECT_EQ(r.Header("content-security-policy"), "frame-ancestors 'none'");
  }
}

// The database out of reach: the service says it is not available (503),
// in Spanish, without the driver's text; the log keeps the driver's message.
TEST_P(Seguridad, DatabaseOutOfReachAnswersServiceUnavailable) {
  std::string ini = site->Read("nucleus.ini");
  if (GetParam() == Base::PostgreSQL) {
    ini = std::regex_replace(ini, std::regex("Port=[0-9]+", std::regex::icase), "Port=1");
  } else {
    ini = std::regex_replace(ini, std::regex("Database=[^;\\r\\n]*", std::regex::icase),
                             "Database=" + site->Path("falta/lab.db"));
  }
  site->Write("nucleus.ini", ini);
  for (const std::string& q : {std::string(""), std::string("ACCION=ACCESO&USR=MED1&PWD=x"),
                               std::string("K=abc")}) {
    const Answer r = site->Get(q, kAhora);
    EXPECT_EQ(r.status, 503) << q << r.raw;
    EXPECT_NE(r.body.find("El servicio no está disponible en este momento"_w), std::string::npos);
    for (const char* driver : {"ODBC", "SQL", "onnect", site->Dir().c_str()})
      EXPECT_EQ(r.body.find(driver), std::string::npos) << driver;
  }
  EXPECT_NE(site->Logs().find("Devuelve error "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Bases, Seguridad, testing::Values(Base::SQLite, Base::PostgreSQL),
                         [](const auto& i) { return std::string(cgi::NombreBase(i.param)); });
