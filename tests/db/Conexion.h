// Connection strings of the test databases: "Key=value" pairs joined by ";".
#pragma once

#include <string>

#include "platform/base/SysUtils.h"

namespace testdb {

// The value of a key of a connection string, the key in any case ("" when absent).
inline std::string KeyOf(const std::string& conn, const std::string& key) {
  std::size_t pos = 0;
  while (pos < conn.size()) {
    std::size_t semi = conn.find(';', pos);
    if (semi == std::string::npos) semi = conn.size();
    const std::string part = conn.substr(pos, semi - pos);
    const std::size_t eq = part.find('=');
    if (eq != std::string::npos && SameText(Trim(part.substr(0, eq)), key)) return part.substr(eq + 1);
    pos = semi + 1;
  }
  return "";
}

}  // namespace testdb
