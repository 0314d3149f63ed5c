/*
 * Runs the yrweb program as a CGI process on throwaway demo sites and returns its parsed answers
 * to the tests. A script lays out a pattern site under a lock, and each Site copies it to a
 * temporary folder with a database of its own, so tests can change files and rows without
 * disturbing one another. Run forks the program with a web server's environment, exchanges body
 * and answer through pipes, and has Parse split the result. The other Site methods prepare or
 * inspect the site around those runs. PostgreSQL sites need YR_PG_CONN, so BaseDisponible should
 * be asked before one is built.
 */
#include "tests/cgi/CgiHarness.h"

#include "tests/cgi/Lectura.h"

#include "foundation/codes/Claves.h"
#include "tests/db/Conexion.h"
#include "tests/db/Huella.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>

namespace cgi {

namespace {

// Changes ASCII letters alone, whatever the locale, which is enough for header names.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// Also drops a trailing carriage return, which Parse and Password rely on because they split at
// line feeds. A text of blanks gives an empty one.
std::string Trimmed(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// Fills headers, body and status from the raw answer. Without a blank line nothing is split: raw
// stays as the sole evidence of what the program wrote.
void Parse(Answer& a) {
  std::size_t end = a.raw.find("\r\n\r\n");
  std::size_t skip = 4;
  const std::size_t lf = a.raw.find("\n\n");
  // The earlier blank line wins, so an answer whose headers end in bare line feeds is not split at
  // a later CR LF pair inside its body. If neither form is found, end becomes npos and the next
  // test leaves.
  if (end == std::string::npos || (lf != std::string::npos && lf < end)) {
    end = lf;
    skip = 2;
  }
  if (end == std::string::npos) return;
  const std::string head = a.raw.substr(0, end);
  a.body = a.raw.substr(end + skip);
  std::size_t pos = 0;
  while (pos <= head.size()) {
    std::size_t nl = head.find('\n', pos);
    // The last header has no line feed after it. Taking the end of head puts pos one past the
    // size, which ends the loop.
    if (nl == std::string::npos) nl = head.size();
    const std::string line = head.substr(pos, nl - pos);
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
      const std::string name = Lower(Trimmed(line.substr(0, colon)));
      // Names are stored in lower case. A header sent twice keeps its last value.
      a.headers[name] = Trimmed(line.substr(colon + 1));
    }
    pos = nl + 1;
  }
  // atoi stops at the first character that is no digit, so "404 Not Found" gives 404. Without the
  // header the status keeps its initial value.
  if (a.HasHeader("status")) a.status = std::atoi(a.headers["status"].c_str());
}

}  // namespace

// The name must be given in lower case, as Parse stores it. A missing header and an empty one both
// give an empty text.
std::string Answer::Header(const std::string& name) const {
  const auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

namespace {

using testdb::KeyOf;

// Makes one shell word of the text. Inside single quotes only the quote itself is special: it
// closes the word, adds an escaped quote and opens it again, so "it's" becomes 'it'\''s'.
std::string Quoted(const std::string& s) {
  std::string r = "'";
  for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

// The whole file; "" when it is missing, unless it must be there.
std::string Leer(const std::string& path, bool debeExistir = true) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    if (debeExistir) throw std::runtime_error("cannot read " + path);
    return {};
  }
  std::string s;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

void Escribir(const std::string& path, const std::string& content) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  // A short write is remembered rather than thrown at once, so the file still gets closed. The
  // result of fclose counts as well, because buffered bytes may fail to reach the disk only then.
  const bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
  if (std::fclose(f) != 0 || !ok) throw std::runtime_error("cannot write " + path);
}

// Reads standard output to its end before pclose, so the command cannot stall on a full pipe. A
// nonzero exit throws with the output in the message; error text is included when the command
// itself redirects it.
std::string Output(const std::string& cmd) {
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) throw std::runtime_error("popen " + cmd);
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (pclose(p) != 0) throw std::runtime_error("failed: " + cmd + "\n" + out);
  return out;
}

// ON_ERROR_STOP makes a failed statement a nonzero exit, which Output turns into an exception.
// Startup files are skipped, and rows come without headers and with "|" between columns, the form
// sqlite3 gives in Site::Sql. db is passed apart because administration runs in "postgres".
std::string PsqlCommand(const std::string& conn, const std::string& db) {
  return "PGPASSWORD=" + Quoted(KeyOf(conn, "Pwd")) + " psql -X -q -At -F '|' -v ON_ERROR_STOP=1 -h " +
         Quoted(KeyOf(conn, "Server")) + " -p " + Quoted(KeyOf(conn, "Port")) + " -U " +
         Quoted(KeyOf(conn, "Uid")) + " -d " + Quoted(db);
}

std::string ConexionPg(const std::string& cluster, const std::string& db) {
  return "Driver=PostgreSQL ANSI;Server=" + KeyOf(cluster, "Server") + ";Port=" + KeyOf(cluster, "Port") +
         ";Database=" + db + ";Uid=" + KeyOf(cluster, "Uid") + ";Pwd=" + KeyOf(cluster, "Pwd");
}

// The demo site that scripts/make-site lays out is the same for every test of
// a run: same program, same default site, same day. It is laid out once per
// build tree, database kind and day (and PostgreSQL cluster), under a lock so
// that parallel tests wait for the one that builds it, and every test's site
// is a copy of it. A change of the program, the default site, the scripts or
// the day gives a new fingerprint and so a new pattern site.
struct Plantilla {
  std::string dir;    // the pattern site folder, ending in "/"
  std::string base;   // its PostgreSQL database ("" for SQLite)
  std::string clave;  // the pair of its nucleus.ini that names its database
};

namespace fs = std::filesystem;

// The pair of nucleus.ini's connection string that names a site's own
// database: the SQLite file inside the site, or the PostgreSQL database (the
// last pair of its line).
std::string ClaveBase(Base base, const std::string& dir, const std::string& pgDb) {
  // The terminator belongs to the pair: with it, a database name cannot match the beginning of a
  // longer one, and the replacement in CopiaSitio keeps the line's form.
  return base == Base::PostgreSQL ? "Database=" + pgDb + "\r\n" : "Database=" + dir + "db/lab.db;";
}

std::string Huella(Base base, const std::string& build) {
  const time_t now = time(nullptr);
  struct tm day;
  // Local time, so a new pattern site starts at local midnight.
  localtime_r(&now, &day);
  char fecha[16];
  std::strftime(fecha, sizeof fecha, "%Y-%m-%d", &day);
  testdb::Huella h;
  h.Texto(NombreBase(base)).Texto(fecha);
  // The connection string takes part in the fingerprint, so another cluster gets its own pattern.
  // The variable must be set here.
  if (base == Base::PostgreSQL) h.Texto(std::getenv("YR_PG_CONN"));
  const fs::path src(YRWEB_SOURCE_DIR);
  h.Fichero(YRWEB_BINARY).Fichero(build + "/libyrqpdf.so").Fichero(build + "/yrcft");
  h.Fichero(src / "scripts/make-site");
  h.Fichero(src / "scripts/make-db").Fichero(src / "site");
  return h.Hex();
}

// Marks a finished pattern site. It is written as the last step, so a folder without it comes from
// a build that broke off, and is removed and built again.
const char kCompleto[] = ".completo";

// Returns the pattern site for today's fingerprint, building it when its marker is missing. After
// a new build it clears away older pattern sites of the same kind of database.
Plantilla ConstruyePlantilla(Base base) {
  const std::string build = std::string(YRWEB_BINARY).substr(0, std::string(YRWEB_BINARY).rfind('/'));
  const fs::path raiz = fs::path(build) / "sitios-prueba";
  fs::create_directories(raiz);
  const std::string nombre = std::string(base == Base::SQLite ? "sqlite" : "pg") + "-" + Huella(base, build);
  Plantilla p;
  p.dir = (raiz / nombre).string() + "/";
  // Cuts the "pg-" prefix: a folder "pg-ab12" has the database "yrplantilla_ab12". The clean-up
  // below derives old database names the same way, so the two must change together.
  p.base = base == Base::PostgreSQL ? "yrplantilla_" + nombre.substr(3) : "";
  p.clave = ClaveBase(base, p.dir, p.base);
  testdb::Cerrojo cerrojo((raiz / (std::string(NombreBase(base)) + ".lock")).string());
  // Looked at after taking the lock: a process that waited for another's build finds the marker
  // here and uses that site.
  if (fs::exists(p.dir + kCompleto)) return p;
  fs::remove_all(p.dir);
  // The tests make links, tokens and hashes with the built-in keys: the
  // pattern site is given them instead of new ones of its own.
  const ClavesInstalacion k;
  std::string cmd = "YRWEB_CLAVE_CFT=" + Quoted(k.cft) + " YRWEB_CLAVE_KODE=" + Quoted(k.kode) +
                    " YRWEB_CLAVE_CHECK=" + Quoted(k.check) + " YRWEB_SEPARADOR_HASH=" + Quoted(k.separadorHash) + " " +
                    std::string(YRWEB_SOURCE_DIR) + "/scripts/make-site " + Quoted(p.dir) + " " + Quoted(build);
  const std::string cluster = base == Base::PostgreSQL ? std::getenv("YR_PG_CONN") : "";
  if (base == Base::PostgreSQL) {
    // A broken build may have left its database behind. Dropping and creating are separate psql
    // calls because PostgreSQL refuses both inside a transaction, and several statements in one -c
    // run as one.
    Output(PsqlCommand(cluster, "postgres") + " -c " + Quoted("DROP DATABASE IF EXISTS " + p.base + " WITH (FORCE)"));
    Output(PsqlCommand(cluster, "postgres") + " -c " +
           Quoted("CREATE DATABASE " + p.base + " ENCODING 'UTF8' TEMPLATE template0"));
    cmd += " --postgres " + Quoted(ConexionPg(cluster, p.base));
  }
  cmd += " >/dev/null";
  if (std::system(cmd.c_str()) != 0) throw std::runtime_error("make-site failed: " + cmd);
  // Checked now because CopiaSitio replaces exactly this text; a changed script is noticed at the
  // build and not at the first copy.
  if (Leer(p.dir + "nucleus.ini").find(p.clave) == std::string::npos)
    throw std::runtime_error("the pattern site's nucleus.ini does not name " + p.clave);
  // Pattern sites of earlier fingerprints (an older program, another day) go.
  for (const auto& e : fs::directory_iterator(raiz)) {
    const std::string otro = e.path().filename().string();
    // Leaves alone the lock files, the present site and the other kind of database. The lock held
    // here covers one kind, so a folder with the other prefix may be in use or half built.
    if (!e.is_directory() || otro == nombre || otro.rfind(nombre.substr(0, nombre.find('-') + 1), 0) != 0)
      continue;
    if (base == Base::PostgreSQL) {
      Output(PsqlCommand(cluster, "postgres") + " -c " +
             Quoted("DROP DATABASE IF EXISTS yrplantilla_" + otro.substr(3) + " WITH (FORCE)"));
      // Its database user (make-site's DATABASE_web) goes with it, unless a
      // site copied from it is still there.
      try {
        Output(PsqlCommand(cluster, "postgres") + " -c " +
               Quoted("DROP ROLE IF EXISTS yrplantilla_" + otro.substr(3) + "_web") + " 2>&1");
      } catch (const std::runtime_error&) {
      }
    }
    // The error code form does not throw: an old folder that cannot be removed does not spoil the
    // new build.
    std::error_code ec;
    fs::remove_all(e.path(), ec);
  }
  Escribir(p.dir + kCompleto, "");
  return p;
}

const Plantilla& PlantillaDe(Base base) {
  // One pattern per kind of database for the life of the test process.
  static std::map<Base, Plantilla> hechas;
  // If the build throws, nothing is stored, and the next test in the process tries again.
  auto it = hechas.find(base);
  if (it == hechas.end()) it = hechas.emplace(base, ConstruyePlantilla(base)).first;
  return it->second;
}

// A new database that starts as a copy of the pattern site's database. The
// copy needs the pattern without sessions: one that the build left open a
// moment longer is waited for.
void CreaBaseCopia(const std::string& cluster, const std::string& db, const std::string& patron) {
  for (int intento = 0;; ++intento) {
    try {
      Output(PsqlCommand(cluster, "postgres") + " -c " + Quoted("CREATE DATABASE " + db + " TEMPLATE " + patron) +
             " 2>&1");
      return;
    } catch (const std::runtime_error& e) {
      // Only the message about other sessions is worth a retry; other errors go on at once. Fifty
      // pauses of 0.2 seconds give up after about ten seconds. The test needs the 2>&1 above,
      // since psql writes its errors to standard error.
      if (intento >= 50 || std::string(e.what()).find("is being accessed by other users") == std::string::npos)
        throw;
      usleep(200000);
    }
  }
}

// Copies the pattern site into a new folder, its nucleus.ini pointed at the
// new site's own database.
void CopiaSitio(const Plantilla& p, const std::string& dir, const std::string& clave) {
  // The iteration gives a folder before its contents, so the target folder exists when its files
  // are copied.
  for (const auto& e : fs::recursive_directory_iterator(p.dir)) {
    const fs::path rel = fs::relative(e.path(), p.dir);
    // The marker speaks for pattern sites and has no place in a copy.
    if (rel == kCompleto) continue;
    if (e.is_directory())
      fs::create_directories(dir / rel);
    else
      fs::copy_file(e.path(), dir / rel, fs::copy_options::overwrite_existing);
  }
  std::string ini = Leer(dir + "nucleus.ini");
  // Replaces the first occurrence. Without this step the copy would work on the pattern's database
  // and spoil it for the other tests.
  const std::size_t at = ini.find(p.clave);
  if (at == std::string::npos) throw std::runtime_error("nucleus.ini of " + dir + " does not name " + p.clave);
  ini.replace(at, p.clave.size(), clave);
  Escribir(dir + "nucleus.ini", ini);
}

}  // namespace

bool BaseDisponible(Base b) {
  const char* pg = std::getenv("YR_PG_CONN");
  // An empty variable counts as unset.
  return b == Base::SQLite || (pg && *pg);
}

Site::Site(Base base) : base_(base) {
  // A writable array, since mkdtemp puts the final name over the X characters.
  char tmpl[] = "/tmp/yrsite.XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
  dir_ = std::string(tmpl) + "/";
  const Plantilla& p = PlantillaDe(base);
  if (base == Base::PostgreSQL) {
    const std::string cluster = std::getenv("YR_PG_CONN");
    // The random ending of the folder also names the database: "/tmp/yrsite.aB3xYz" gives
    // "yrsite_ab3xyz". Lower case is needed because PostgreSQL folds the unquoted name in CREATE
    // DATABASE, while psql takes the name after -d literally.
    pgDb_ = "yrsite_" + std::string(tmpl).substr(std::string(tmpl).rfind('.') + 1);
    for (char& c : pgDb_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    CreaBaseCopia(cluster, pgDb_, p.base);
    pgConn_ = ConexionPg(cluster, pgDb_);
  }
  CopiaSitio(p, dir_, ClaveBase(base, dir_, pgDb_));
}

// YR_KEEP_SITES leaves both folder and database for inspection. A failed DROP is reported on
// standard error, because an exception leaving a destructor would end the test process.
Site::~Site() {
  if (!pgDb_.empty() && !std::getenv("YR_KEEP_SITES")) {
    try {
      Output(PsqlCommand(std::getenv("YR_PG_CONN"), "postgres") + " -c " +
             Quoted("DROP DATABASE IF EXISTS " + pgDb_ + " WITH (FORCE)"));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
    }
  }
  if (std::getenv("YR_KEEP_SITES")) return;
  const std::string cmd = "rm -rf '" + dir_ + "'";
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir_.c_str());
}

// Both branches return rows as lines with "|" between columns, so a test can compare one expected
// text for both databases.
std::string Site::Sql(const std::string& statement) const {
  if (base_ == Base::PostgreSQL) return Output(PsqlCommand(pgConn_, pgDb_) + " -c " + Quoted(statement));
  return Output("sqlite3 -batch -separator '|' " + Quoted(Path("db/lab.db")) + " " + Quoted(statement));
}

std::string Hoy(const char* formato, int diasAtras) {
  // Fixed at the first call, so a run that passes midnight keeps one date and one time. Days back
  // are steps of 86400 seconds, and a negative count gives a later day.
  static const std::time_t inicio = std::time(nullptr);
  const std::time_t t = inicio - static_cast<std::time_t>(diasAtras) * 86400;
  char buf[64];
  std::strftime(buf, sizeof buf, formato, std::localtime(&t));
  return buf;
}

// The same user and day always give the same id, so a test can know it beforehand, and a second
// Sesion for them overwrites the first file.
std::string SesionId(const std::string& usr, const std::string& day) {
  return (day.empty() ? Hoy("%Y%m%d") : day) + "115900_" + usr + ".0123456789abcdef0123456789abcdef";
}

std::string Site::Sesion(const std::string& usr, int tusr, const std::string& extra, const std::string& day,
                         const std::string& time) const {
  // One day serves both the id and FECHA, so the two agree even when the caller gives a day of its
  // own. The lines in extra follow TUSR and bring their own line ends.
  const std::string dia = day.empty() ? Hoy("%Y%m%d") : day;
  const std::string id = SesionId(usr, dia);
  Write("sesion/" + id + ".AUTH", "USR=" + usr + "\r\nIP=127.0.0.1\r\nFECHA=" + dia + "\r\nHORA=" +
                                      (time.empty() ? Hoy("%H%M%S") : time) + "\r\nTUSR=" + std::to_string(tusr) +
                                      "\r\n" + extra);
  return id;
}

void Site::SinVerificacion() const {
  // Changes the one section row with an empty first key and "-" in the others. Where its PARAMS
  // lacks CHECK=S, the statement succeeds and changes nothing.
  Sql("UPDATE SECCION SET PARAMS=REPLACE(PARAMS,'CHECK=S','CHECK=N') WHERE SECCION1='' AND SECCION2='-' AND "
      "SECCION3='-'");
}

// Throws for an unknown code, so the test stops there instead of failing later at a login. A
// missing file reads as empty and ends the same way.
std::string Site::Password(const std::string& code) const {
  const std::string text = Read("demo-claves.txt");
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    const std::string line = Trimmed(text.substr(pos, nl - pos));
    // The equals sign belongs to the comparison: code "A1" does not match a line that begins
    // "A10=".
    if (line.rfind(code + "=", 0) == 0) return line.substr(code.size() + 1);
    pos = nl + 1;
  }
  throw std::runtime_error("no demo password for " + code);
}

void Site::Write(const std::string& rel, const std::string& content) const {
  const std::string p = Path(rel);
  // Binary mode keeps the CR LF the callers write. The folder has to exist, as fopen creates the
  // file but not its path.
  FILE* f = std::fopen(p.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + p);
  std::fwrite(content.data(), 1, content.size(), f);
  std::fclose(f);
}

// A missing file reads as empty text; Exists tells the two apart.
std::string Site::Read(const std::string& rel) const { return Leer(Path(rel), false); }

bool Site::Exists(const std::string& rel) const {
  struct stat st;
  return stat(Path(rel).c_str(), &st) == 0;
}

// The result is ignored, so removing a file that is not there is no error.
void Site::Remove(const std::string& rel) const { unlink(Path(rel).c_str()); }

std::string Site::Logs() const {
  std::string all;
  DIR* d = opendir(Path("log").c_str());
  if (!d) return all;
  // Files are joined in the order the folder gives them, which is neither by name nor by time:
  // tests should look for a text, not for its position.
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    all += Read(std::string("log/") + e->d_name);
  }
  closedir(d);
  return all;
}

// The child becomes the program; the parent feeds it, collects the answer until its pipe closes,
// and then waits for the process. Exit codes 126 and 127 mean that the working folder or the
// program itself could not be used.
Answer Site::Run(const Request& r) const {
  int inPipe[2], outPipe[2];
  if (pipe(inPipe) != 0 || pipe(outPipe) != 0) throw std::runtime_error("pipe");
  const pid_t pid = fork();
  if (pid == 0) {
    // A process group of its own lets the parent end the program together with processes it
    // started, through the negative pid below.
    if (r.terminaAlResponder) setpgid(0, 0);
    dup2(inPipe[0], 0);
    dup2(outPipe[1], 1);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 2);
    // The program holds its answer's pipe as standard output only, as under
    // a web server: the answer ends when that closes.
    for (const int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], devnull})
      if (fd > 2) close(fd);
    const std::string wd = r.workingDir.empty() ? dir_ : r.workingDir;
    if (chdir(wd.c_str()) != 0) _exit(126);
    if (r.cpuSegundos > 0) {
      // Both limits are equal, so the kernel ends a program that uses up its CPU seconds, and
      // exitCode then shows 128 plus the signal.
      const rlimit cpu{static_cast<rlim_t>(r.cpuSegundos), static_cast<rlim_t>(r.cpuSegundos)};
      setrlimit(RLIMIT_CPU, &cpu);
    }
    // Built from nothing: the test process's own variables do not reach the program unless the
    // request passes them in env.
    std::vector<std::string> env = {
        "GATEWAY_INTERFACE=CGI/1.1",
        "SERVER_PROTOCOL=HTTP/1.1",
        "SERVER_SOFTWARE=yrtest",
        "SCRIPT_NAME=/cgi-bin/yrweb",
        "PATH=/usr/bin:/bin",
        "REQUEST_METHOD=" + r.method,
        "QUERY_STRING=" + r.query,
        "REMOTE_ADDR=" + r.remoteAddr,
    };
    if (r.method == "POST" || !r.body.empty() || !r.contentLength.empty()) {
      env.push_back("CONTENT_TYPE=" + r.contentType);
      // An explicit contentLength wins over the real size, so a test can announce a length that
      // differs from the body it sends.
      env.push_back("CONTENT_LENGTH=" +
                    (r.contentLength.empty() ? std::to_string(r.body.size()) : r.contentLength));
    }
    if (r.relojDePruebas) env.push_back("YRWEB_RELOJ_DE_PRUEBAS=1");
    for (const auto& [k, v] : r.env) env.push_back(k + "=" + v);
    // The pointers lead into the strings of env, so env must not grow or change from here until
    // execve.
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string exe = dir_ + "yrweb";
    char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
    execve(exe.c_str(), argv, envp.data());
    _exit(127);
  }
  // The parent gives up the child's ends. With its own copy of the answer's write end open, it
  // would never see the end of the answer.
  close(inPipe[0]);
  close(outPipe[1]);
  // Feed the body and read the answer at the same time, so a large answer
  // never blocks the program.
  Answer a;
  std::size_t sent = 0;
  bool inOpen = true;
  // Closing at once lets a program that reads its input find the end of it.
  if (r.body.empty()) {
    close(inPipe[1]);
    inOpen = false;
  }
  while (true) {
    pollfd fds[2];
    int n = 0;
    fds[n++] = {outPipe[0], POLLIN, 0};
    if (inOpen) fds[n++] = {inPipe[1], POLLOUT, 0};
    // Thirty seconds without activity on the pipes, or an error, ends the exchange with what has
    // arrived so far.
    if (poll(fds, static_cast<nfds_t>(n), 30000) <= 0) break;
    if (inOpen && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      // A write may take part of the body, so sent remembers where to go on. The pipe is closed
      // when the body is through or the write fails.
      const ssize_t w = write(inPipe[1], r.body.data() + sent, r.body.size() - sent);
      if (w > 0) sent += static_cast<std::size_t>(w);
      if (w <= 0 || sent == r.body.size()) {
        close(inPipe[1]);
        inOpen = false;
      }
    }
    // A hang-up may come with data still in the pipe, so reading continues until read returns 0.
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      char buf[65536];
      const ssize_t got = read(outPipe[0], buf, sizeof buf);
      if (got <= 0) {
        // The answer is complete here, though the program may still be working. The signal goes to
        // the process itself and to its group.
        if (r.terminaAlResponder) {
          kill(pid, SIGTERM);
          kill(-pid, SIGTERM);
        }
        break;
      }
      a.raw.append(buf, static_cast<std::size_t>(got));
    }
  }
  if (inOpen) close(inPipe[1]);
  close(outPipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A signal is shown as a shell does: signal 15 gives 143.
  a.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  Parse(a);
  return a;
}

Answer Site::Get(const std::string& query, const std::map<std::string, std::string>& env) const {
  Request r;
  r.query = query;
  r.env = env;
  return Run(r);
}

Answer Site::Post(const std::string& body, const std::map<std::string, std::string>& env) const {
  Request r;
  r.method = "POST";
  r.body = body;
  r.env = env;
  return Run(r);
}

std::string Encode(const std::string& v) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string r;
  // The unsigned type matters: a negative char shifted by 4 would index before the table. Bytes
  // are encoded one by one, so the text keeps its character set: a blank becomes %20, byte F1
  // becomes %F1.
  for (unsigned char c : v) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.') {
      r += static_cast<char>(c);
    } else {
      r += '%';
      r += kHex[c >> 4];
      r += kHex[c & 15];
    }
  }
  return r;
}

std::string SesionDe(const Answer& a) {
  // Takes the first session field of the page; a page without one gives an empty text.
  const std::vector<std::string> ids = Entre(a.body, "name=\"SESIONID\" value=\"", NoComilla, "\"");
  return ids.empty() ? std::string() : ids.front();
}

// Keys come in file order with repetitions kept, so a test can check both.
std::vector<std::string> Claves(const std::string& fichero) {
  std::vector<std::string> keys;
  std::size_t pos = 0;
  while (pos < fichero.size()) {
    std::size_t nl = fichero.find("\r\n", pos);
    if (nl == std::string::npos) nl = fichero.size();
    const std::string line = fichero.substr(pos, nl - pos);
    // Empty lines are skipped. A line without an equals sign counts whole as a key, since substr
    // then runs to its end.
    if (!line.empty()) keys.push_back(line.substr(0, line.find('=')));
    pos = nl + 2;
  }
  return keys;
}

}  // namespace cgi
