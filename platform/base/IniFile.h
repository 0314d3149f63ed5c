// A standard ini file: "[Section]" lines and "key=value" lines; sections and
// keys are found ignoring case; lines starting with ";" are comments. A
// missing file reads as empty.
#pragma once

#include <map>
#include <string>

#include "platform/text/StringList.h"

class TIniFile {
 public:
  explicit TIniFile(const std::string& path);
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& def) const;
  int ReadInteger(const std::string& section, const std::string& key, int def) const;

 private:
  // Section name (upper case) -> its key=value lines.
  std::map<std::string, TStringList> sections_;
};
