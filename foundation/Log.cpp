#include "foundation/Log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "foundation/Tipos.h"
#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"

namespace {

// Folders of this program's installation and of its sibling programs: an
// executable below one of them logs under /log at the root, keeping its path.
const char* const kMarcadores[5] = {"/labsis_yr", "/labsis_cen", "/labsis_pet", "/labsis_int",
                                    "/labsis_web"};

constexpr std::int64_t kTamanoMaximo = 30000000;
constexpr double kMinutosPurga = 43200;

std::string DayFileName(const std::string& base, TDateTime day) {
  int y, m, d;
  DecodeDate(day, y, m, d);
  const std::string full = base + "_" + IntToStr(d) + ".log";
  // The name is upper case; the folders keep their own case on this system.
  const std::string folder = files::ExtractFilePath(full);
  return folder + UpperCase(files::ExtractFileName(full));
}

// One entry of the log. Only the logger starts a line: a line break inside the
// message continues the entry on a line that starts with a tab, and other
// control characters are written as "\xNN", so that text from a request can
// never pass for an entry of its own.
std::string LineOf(TDateTime t, std::string_view message) {
  std::string line = FormatDateTime("hh:nn:ss.zzz", t);
  line += " -> ";
  line.reserve(line.size() + message.size() + 2);
  static const char kHex[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < message.size(); ++i) {
    const auto c = static_cast<unsigned char>(message[i]);
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < message.size() && message[i + 1] == '\n') ++i;
      if (i + 1 < message.size()) line += "\r\n\t";  // a final line break ends the entry
    } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
      line += "\\x";
      line += kHex[c >> 4];
      line += kHex[c & 15];
    } else {
      line += static_cast<char>(c);
    }
  }
  line += "\r\n";
  return line;
}

bool WriteAll(int fd, const std::string& data) {
  std::size_t off = 0;
  while (off < data.size()) {
    const ssize_t n = write(fd, data.data() + off, data.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    off += static_cast<std::size_t>(n);
  }
  return true;
}

// A fallback report: the file holds only the last one. Errors are swallowed.
void Fallback(const std::string& path, const std::string& text) noexcept {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return;
  WriteAll(fd, text);
  close(fd);
}

bool CreateEmpty(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// Opens the day file for appending; other processes may read it but not
// write it while it is open here.
int OpenForAppend(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void Purga(const std::string& dayFile) noexcept {
  try {
    Tipos::BorraFicherosT(files::ExtractFilePath(dayFile) + "*.log", kMinutosPurga);
  } catch (...) {
  }
}

bool WrittenBefore(const std::string& path, TDateTime dayStart) {
  std::time_t mt;
  return files::FileMTime(path, mt) && UnixToDateTime(mt) < dayStart;
}

}  // namespace

namespace LOG {

std::string BaseDeLog(const std::string& exePath) {
  std::string p = exePath;
  // Drop the extension of the executable's name (never a dot of a folder).
  const std::size_t slash = p.rfind('/');
  const std::size_t dot = p.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.erase(dot);
  if (slash == std::string::npos) return p;
  const std::string lower = LowerCase(p);
  for (const char* marcador : kMarcadores) {
    if (lower.find(marcador) == std::string::npos) continue;
    // No drive letters here: the log tree starts at the root.
    p = "/log" + p;
    for (std::size_t k = 1; k < p.size(); ++k)
      if (p[k] == '/') files::CreateDir(p.substr(0, k));
    return p;
  }
  p.insert(slash, "/log");
  files::CreateDir(p.substr(0, slash + 4));
  return p;
}

TLog::TLog() = default;

TLog::~TLog() { CierraLOG(); }

void TLog::SetLogName(std::string_view name) {
  CierraLOG();
  fichero_ = Trim(name);
}

void TLog::SetIntervalo(int ms) {
  CierraLOG();
  intervalo_ = ms;
}

TDateTime TLog::GetHora() { return Now(); }

std::string TLog::NombreDia() const {
  return fichero_.empty() || dia_ == 0 ? std::string() : DayFileName(fichero_, dia_);
}

void TLog::CierraLOG() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

void TLog::AbreLOG() {
  if (fichero_.empty()) return;
  try {
    const std::string name = DayFileName(fichero_, dia_);
    bool exists = files::FileExists(name);
    bool failed = false;
    if (exists && files::FileSize(name) > kTamanoMaximo) {
      const std::string moved = files::ChangeFileExt(name, "") + "__" +
                                FormatDateTime("dd-mm-yy hh-nn-ss", GetHora()) + ".log";
      if (files::RenameFile(name, moved)) {
        Purga(name);
        exists = false;
      } else {
        Fallback("errorlog.txt",
                 "Error al crear " + name + " - Excepcion: " + std::strerror(errno));
      }
    }
    if (!exists) {
      if (CreateEmpty(name)) {
        Purga(name);
      } else {
        Fallback("errorlog.txt", "Error al crear " + name);
        failed = true;
      }
    } else if (WrittenBefore(name, dia_)) {
      // The same day number of an earlier month: start the day afresh.
      if (files::DeleteFile(name)) {
        if (CreateEmpty(name)) {
          Purga(name);
        } else {
          Fallback("errorlog.txt", "Error al crear " + name);
          failed = true;
        }
      } else {
        failed = true;
      }
    }
    if (failed) {
      Fallback("errorlog.txt", "Error al abrir el fichero " + name);
      return;
    }
    fd_ = OpenForAppend(name);
  } catch (...) {
    CierraLOG();
  }
}

TDateTime TLog::Registra(std::string_view message) {
  const TDateTime t = GetHora();
  if (message.empty()) return t;
  try {
    if (DateOf(t) != dia_) {
      CierraLOG();
      dia_ = DateOf(t);
    }
    if (fd_ < 0) AbreLOG();
    if (fd_ >= 0) {
      if (!WriteAll(fd_, LineOf(t, message))) CierraLOG();
      return t;
    }
    Fallback(files::ProgramFolder() + "KibLog.txt", "No abre log " + fichero_);
    // Try another name next time: the file name up to its first "_", then the counter.
    const std::string folder = files::ExtractFilePath(fichero_);
    std::string name = files::ExtractFileName(fichero_);
    name = name.substr(0, name.find('_'));
    fichero_ = folder + name + "_" + IntToStr(contador_++);
  } catch (...) {
    CierraLOG();
  }
  return t;
}

TLog& RegLOG() {
  static TLog log;
  static const bool named = [] {
    log.SetLogName(BaseDeLog(files::ProgramPath()));
    return true;
  }();
  (void)named;
  return log;
}

}  // namespace LOG
