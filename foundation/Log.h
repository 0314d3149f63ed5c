// The process logger: one text file per day of the month in a "log" folder
// beside the program. It never raises; its own failures go to fallback files.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/base/DateTime.h"
#include "platform/text/Format.h"

namespace LOG {

class TLog {
 public:
  TLog();
  ~TLog();
  TLog(const TLog&) = delete;
  TLog& operator=(const TLog&) = delete;

  const std::string& Fichero() const { return fichero_; }
  void SetLogName(std::string_view name);  // closes an open file; stores the value trimmed
  int Intervalo() const { return intervalo_; }
  void SetIntervalo(int ms);

  // Appends one line "hh:nn:ss.zzz -> message" and returns the time stamp used.
  TDateTime Registra(std::string_view message);
  template <typename... A>
  TDateTime RegistraFMT(std::string_view format, A&&... args) {
    std::string text;
    try {
      text = Format(format, std::forward<A>(args)...);
    } catch (...) {
      text = std::string(format);
    }
    return Registra(text);
  }

  void AbreLOG();
  void CierraLOG();
  void TimeOut() { CierraLOG(); }
  TDateTime GetHora();

  // The day file of the current day ("" before the first line).
  std::string NombreDia() const;

 private:
  std::string fichero_;
  int intervalo_ = 600;
  int fd_ = -1;
  TDateTime dia_ = 0;
  int contador_ = 1;
};

// The one instance of the process; its base name follows the folder rule.
TLog& RegLOG();
// The base name that the folder rule gives for an executable path.
std::string BaseDeLog(const std::string& exePath);

}  // namespace LOG

using LOG::RegLOG;
