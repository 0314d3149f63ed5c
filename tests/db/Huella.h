// What the tests need to build a costly fixture once and copy it: a
// fingerprint of the files it is made from, so that a change of any of them
// makes a new one, and a lock that parallel test processes wait on while one
// of them builds it.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace testdb {

class Huella {
 public:
  // Text that the fixture depends on (a setting, a day, a server).
  Huella& Texto(const std::string& s) {
    for (unsigned char c : s) h_ = (h_ ^ c) * 1099511628211ull;
    h_ = (h_ ^ 0xff) * 1099511628211ull;
    return *this;
  }
  // A file, or every file under a folder: name, size, modification time.
  Huella& Fichero(const std::filesystem::path& p) {
    if (!std::filesystem::is_directory(p)) return Texto(Sello(p));
    std::vector<std::string> sellos;
    for (const auto& e : std::filesystem::recursive_directory_iterator(p)) sellos.push_back(Sello(e.path()));
    std::sort(sellos.begin(), sellos.end());
    for (const auto& s : sellos) Texto(s);
    return *this;
  }
  std::string Hex() const {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h_));
    return hex;
  }

 private:
  static std::string Sello(const std::filesystem::path& p) {
    struct stat st;
    if (stat(p.c_str(), &st) != 0) return p.string() + ":-";
    return p.string() + ":" + std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec) + ":" + std::to_string(st.st_ino);
  }
  std::uint64_t h_ = 14695981039346656037ull;
};

// Holds an exclusive lock on a file while it lives.
class Cerrojo {
 public:
  explicit Cerrojo(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ < 0) throw std::runtime_error("cannot open " + path);
    while (flock(fd_, LOCK_EX) != 0)
      if (errno != EINTR) throw std::runtime_error("cannot lock " + path);
  }
  ~Cerrojo() { close(fd_); }
  Cerrojo(const Cerrojo&) = delete;
  Cerrojo& operator=(const Cerrojo&) = delete;

 private:
  int fd_;
};

}  // namespace testdb
