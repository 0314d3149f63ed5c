// A part of report production that this installation does not have yet: the
// report fails with this message instead of printing a text that would look
// like a result.
#pragma once

#include <string>

#include "platform/SysUtils.h"

class EInformeNoDisponible : public Exception {
 public:
  explicit EInformeNoDisponible(const std::string& que);
};

// Logs the missing function and raises EInformeNoDisponible.
[[noreturn]] void InformeNoDisponible(const std::string& que);
