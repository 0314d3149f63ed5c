/*
 * Parses the whole file once in the constructor into a list of key=value lines per section; the
 * Read methods then only look things up there. Values come back as text, and a missing section,
 * key or number gives the caller's default.
 */
#include "platform/base/IniFile.h"

#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"

TIniFile::TIniFile(const std::string& path) {
  std::string text;
  try {
    text = files::ReadWhole(path);
  } catch (const EInOutError&) {
    return;
  }
  const TStringList lines(text);
  TStringList* current = nullptr;
  for (const auto& raw : lines) {
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[' && line.back() == ']') {
      // A section that appears twice continues the same list. std::map never moves its elements,
      // so `current` outlives later insertions.
      current = &sections_[AnsiUpperCase(Trim(line.substr(1, line.size() - 2)))];
      continue;
    }
    if (!current) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    current->Add(Trim(line.substr(0, eq)) + "=" + Trim(line.substr(eq + 1)));
  }
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
  const auto it = sections_.find(AnsiUpperCase(section));
  if (it == sections_.end() || it->second.IndexOfName(key) < 0) return def;
  return it->second.Values(key);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
  return StrToIntDef(ReadString(section, key, ""), def);
}
