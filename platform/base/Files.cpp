/*
 * Reads, writes, lists and finds files, and takes path texts apart. Simple queries report failure
 * through their result, while the whole-file functions throw EInOutError. WriteAtomic replaces a
 * file by rename; CambiaBajoCerrojo adds a lock, so that processes using it change a file in turn,
 * and SumaContador keeps a number that way. BesideProgram searches the folder from ProgramFolder,
 * which can be overridden for the whole process.
 */
#include "platform/base/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>

#include "platform/text/Cp1252.h"
#include "platform/base/SysUtils.h"

namespace files {

namespace {
std::string& FolderOverride() {
  static std::string folder;
  return folder;
}
}  // namespace

std::string ProgramPath() {
  char buf[4096];
  // readlink adds no closing NUL, so the length comes from n.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<std::size_t>(n));
}

std::string ProgramFolder() {
  if (!FolderOverride().empty()) return FolderOverride();
  return ExtractFilePath(ProgramPath());
}

// Stored with a trailing slash, like the real folder from ExtractFilePath, so a name can be
// appended directly. An empty text brings the real folder back.
void SetProgramFolderForTests(const std::string& folder) {
  FolderOverride() = folder.empty() ? std::string() : IncludeTrailingSlash(folder);
}

std::string ParamStr(int i) {
  // The kernel keeps the arguments as NUL-ended texts one after the other.
  std::string all;
  try {
    all = ReadWhole("/proc/self/cmdline");
  } catch (const std::exception&) {
    return {};
  }
  std::size_t start = 0;
  // Index 0 is the program itself, and empty arguments count too. In "prog\0-x\0" argument 1
  // starts at 5 and is "-x". Past the last one the result is empty.
  for (int k = 0; start < all.size(); ++k) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    if (k == i) return all.substr(start, end - start);
    start = end + 1;
  }
  return {};
}

std::string GetCurrentDir() {
  char buf[4096];
  if (!getcwd(buf, sizeof buf)) return {};
  return buf;
}

bool SetCurrentDir(const std::string& dir) { return chdir(dir.c_str()) == 0; }

// stat follows symbolic links, so a link to a regular file counts.
bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDir(const std::string& path) { return mkdir(path.c_str(), 0777) == 0; }

bool ForceDirectories(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p.empty() || DirectoryExists(p)) return true;
  const std::size_t slash = p.rfind('/');
  // Parents come first: for "a/b/c" the call for "a/b" first makes "a". Trailing slashes are cut
  // above, or the last part would be taken for its own parent.
  if (slash != std::string::npos && slash > 0 && !ForceDirectories(p.substr(0, slash))) return false;
  // The second test covers another process creating the folder in between.
  return CreateDir(p) || DirectoryExists(p);
}

bool DeleteFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool RenameFile(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0;
}

std::int64_t FileSize(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool FileMTime(const std::string& path, std::time_t& out) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  out = st.st_mtime;
  return true;
}

namespace {
// The error of a whole-file function: the file and the system's reason.
EInOutError Falla(const char* que, const std::string& path, int e) {
  return EInOutError(std::string("Cannot ") + que + " file \"" + path + "\". " + std::strerror(e), e);
}
}  // namespace

std::string ReadWhole(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Falla("open", path, errno);
  struct stat st;
  // A folder can be opened read-only without an error, so the type is checked here.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    throw EInOutError("Cannot open file \"" + path + "\". Not a file");
  }
  std::string data;
  char buf[65536];
  // Reads until the end and not up to st_size, because files in /proc, such as the one ParamStr
  // reads, report size 0.
  while (true) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Kept before close, which may change errno.
      const int e = errno;
      close(fd);
      throw Falla("read", path, e);
    }
    if (n == 0) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  return data;
}

namespace {
// write may take only part of the data, so it goes on from off. On failure the descriptor is
// closed here and callers must not close it again; on success it stays open for them to close and
// check.
void WriteFd(int fd, std::string_view data, const std::string& path) {
  std::size_t off = 0;
  while (off < data.size()) {
    const ssize_t n = write(fd, data.data() + off, data.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      close(fd);
      throw Falla("write", path, e);
    }
    off += static_cast<std::size_t>(n);
  }
}
}  // namespace

void WriteWhole(const std::string& path, std::string_view data) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw Falla("create", path, errno);
  WriteFd(fd, data, path);
  // Some file systems report a failed write only at close.
  if (close(fd) != 0) throw Falla("write", path, errno);
}

void WriteAtomic(const std::string& path, std::string_view data, mode_t mode) {
  static std::atomic<unsigned> seq{0};
  std::random_device rd;
  // Beside the target, because rename works only within one file system. Process id, random number
  // and sequence keep names apart, and O_EXCL refuses one that exists.
  const std::string tmp = path + ".~" + std::to_string(getpid()) + "_" + std::to_string(rd()) +
                          "_" + std::to_string(seq++);
  const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) throw Falla("create", path, errno);
  try {
    WriteFd(fd, data, path);  // closes the descriptor when it fails
  } catch (...) {
    unlink(tmp.c_str());
    throw;
  }
  // The rename happens only after a good close, so readers of path see the old content or the new,
  // not a part.
  if (close(fd) != 0 || rename(tmp.c_str(), path.c_str()) != 0) {
    const int e = errno;
    unlink(tmp.c_str());
    throw Falla("write", path, e);
  }
}

std::string FindIgnoreCase(const std::string& dir, const std::string& name) {
  const std::string d = IncludeTrailingSlash(dir);
  const std::string exact = d + name;
  struct stat st;
  // An exact name wins without reading the folder. With no match the exact path is returned too,
  // so the caller must still check that it exists.
  if (stat(exact.c_str(), &st) == 0) return exact;
  DIR* h = opendir(d.c_str());
  if (!h) return exact;
  std::string found;
  while (dirent* e = readdir(h)) {
    if (AnsiSameText(e->d_name, name)) {
      found = d + e->d_name;
      break;
    }
  }
  closedir(h);
  return found.empty() ? exact : found;
}

std::string BesideProgram(const std::string& name) { return FindIgnoreCase(ProgramFolder(), name); }

bool MatchesMask(std::string_view name, std::string_view mask) {
  // Iterative wildcard match with backtracking on the last "*".
  std::size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || cp1252::Upper(mask[m]) == cp1252::Upper(name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (starM != std::string_view::npos) {
      // On a mismatch the last star takes one more character and the rest of the mask is tried
      // again. For "abcb" and "*b" the b at 1 fits but leaves "cb"; the star grows to "abc" and
      // the final b matches.
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  // Stars left over match nothing at all; any other leftover in the mask means no match.
  return m == mask.size();
}

std::vector<DirEntry> ListFolder(const std::string& dir, std::string_view mask) {
  std::vector<DirEntry> out;
  const std::string d = IncludeTrailingSlash(dir.empty() ? "." : dir);
  DIR* h = opendir(d.c_str());
  if (!h) return out;
  while (dirent* e = readdir(h)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!MatchesMask(name, mask)) continue;
    struct stat st;
    // lstat describes a link itself, so links are not marked as regular files. An entry deleted
    // since readdir is passed over.
    if (lstat((d + name).c_str(), &st) != 0) continue;
    out.push_back({name, st.st_mtime, S_ISREG(st.st_mode), name[0] == '.'});
  }
  closedir(h);
  return out;
}

std::string ExtractFileName(std::string_view path) {
  const std::size_t s = path.rfind('/');
  return std::string(s == std::string_view::npos ? path : path.substr(s + 1));
}

std::string ExtractFilePath(std::string_view path) {
  const std::size_t s = path.rfind('/');
  return s == std::string_view::npos ? std::string() : std::string(path.substr(0, s + 1));
}

std::string ExtractFileExt(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a folder: "a.b/c" has no extension, while "x.tar.gz"
  // gives ".gz".
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return std::string(path.substr(dot));
}

// ext brings its own dot: "a/b.txt" with ".pdf" gives "a/b.pdf".
std::string ChangeFileExt(std::string_view path, std::string_view ext) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return std::string(path) + std::string(ext);
  return std::string(path.substr(0, dot)) + std::string(ext);
}

std::string IncludeTrailingSlash(std::string_view dir) {
  std::string d(dir);
  // An empty text becomes "/", the root, which is why ListFolder puts "." in its place first.
  if (d.empty() || d.back() != '/') d += '/';
  return d;
}

}  // namespace files

namespace files {

// Passes the content to cambio and stores what it returns, all under an exclusive lock. cambio
// must not call this for the same path: the second descriptor would wait for the first one's lock
// for ever. If cambio throws, the file keeps its content.
std::string CambiaBajoCerrojo(const std::string& path,
                              const std::function<std::string(const std::string&)>& cambio) {
  for (;;) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kPrivado);
    if (fd < 0) throw EInOutError("No se puede usar el fichero " + path + ": " + std::strerror(errno));
    // Closing the descriptor releases the lock, on return, on a throw and on each new round of the
    // loop.
    struct Cierre {
      int fd;
      ~Cierre() { ::close(fd); }
    } cierre{fd};
    if (::flock(fd, LOCK_EX) != 0) throw EInOutError("No se puede bloquear el fichero " + path);
    // A writer before us may have put a new file in place (or removed it)
    // while we waited for the lock on the old one: lock the current one.
    struct stat abierto{}, actual{};
    if (::fstat(fd, &abierto) != 0) throw EInOutError("No se puede leer el fichero " + path);
    if (::stat(path.c_str(), &actual) != 0 || actual.st_ino != abierto.st_ino ||
        actual.st_dev != abierto.st_dev)
      continue;
    std::string viejo;
    char buf[4096];
    for (off_t off = 0;;) {
      const ssize_t n = ::pread(fd, buf, sizeof buf, off);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw EInOutError("No se puede leer el fichero " + path + ": " + std::strerror(errno));
      if (n == 0) break;
      viejo.append(buf, static_cast<std::size_t>(n));
      off += n;
    }
    std::string nuevo = cambio(viejo);
    // The new content goes to a file of its own, renamed over the old one
    // under the lock: a failed write (a full disk) leaves the old content.
    if (nuevo != viejo) WriteAtomic(path, nuevo, kPrivado);
    return nuevo;
  }
}

long long SumaContador(const std::string& path, long long delta) {
  // Text without a number counts as 0, so a new, empty file starts from there.
  auto valorDe = [](const std::string& texto) { return std::strtoll(texto.c_str(), nullptr, 10); };
  // A plain read: it does not create the file, and a missing one counts as 0. The shared lock lets
  // readers in together but not beside a writer.
  if (delta == 0) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) return 0;
      throw EInOutError("No se puede usar el contador " + path + ": " + std::strerror(errno));
    }
    struct Cierre {
      int fd;
      ~Cierre() { ::close(fd); }
    } cierre{fd};
    if (::flock(fd, LOCK_SH) != 0) throw EInOutError("No se puede bloquear el contador " + path);
    char buf[32];
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    return n > 0 ? valorDe(std::string(buf, static_cast<std::size_t>(n))) : 0;
  }
  long long valor = 0;
  // valor carries the number out of the callback: with "41" and delta 1 the file gets "42" and 42
  // is returned.
  CambiaBajoCerrojo(path, [&](const std::string& viejo) {
    valor = valorDe(viejo) + delta;
    return std::to_string(valor);
  });
  return valor;
}

}  // namespace files
