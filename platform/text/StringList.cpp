/*
 * Keeps lines in one vector and serves "name=value" access by scanning it. Nothing is cached, so a
 * line changed through operator[] counts at the next lookup. Values and SetValue both find their
 * line through IndexOfName, and the file methods go through SetText and Text.
 */
#include "platform/text/StringList.h"

#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"

// An index past the end appends the line.
void TStringList::Insert(std::size_t i, std::string line) {
  if (i > lines_.size()) i = lines_.size();
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(i), std::move(line));
}

// An index past the end is ignored.
void TStringList::Delete(std::size_t i) {
  if (i < lines_.size()) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
}

int TStringList::IndexOf(std::string_view s) const {
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (AnsiSameText(lines_[i], s)) return static_cast<int>(i);
  return -1;
}

int TStringList::IndexOfName(std::string_view name) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const std::size_t eq = lines_[i].find('=');
    // Skipped so that an empty name cannot match a line that has none.
    if (eq == std::string::npos) continue;
    if (AnsiSameText(std::string_view(lines_[i]).substr(0, eq), name)) return static_cast<int>(i);
  }
  return -1;
}

// The index is not checked here and must be below Count(). The name ends at the first "=", so
// "a=b=c" has the name "a" and the value "b=c".
std::string TStringList::Names(std::size_t i) const {
  const std::size_t eq = lines_[i].find('=');
  return eq == std::string::npos ? std::string() : lines_[i].substr(0, eq);
}

std::string TStringList::ValueFromIndex(std::size_t i) const {
  const std::size_t eq = lines_[i].find('=');
  return eq == std::string::npos ? std::string() : lines_[i].substr(eq + 1);
}

std::string TStringList::Values(std::string_view name) const {
  const int i = IndexOfName(name);
  return i < 0 ? std::string() : ValueFromIndex(static_cast<std::size_t>(i));
}

void TStringList::SetValue(std::string_view name, std::string_view value) {
  const int i = IndexOfName(name);
  // Only the first match is removed; a later line with the same name then becomes the one found.
  if (value.empty()) {
    if (i >= 0) Delete(static_cast<std::size_t>(i));
    return;
  }
  std::string line = std::string(name) + "=" + std::string(value);
  if (i < 0) lines_.push_back(std::move(line));
  else lines_[static_cast<std::size_t>(i)] = std::move(line);
}

std::string TStringList::Text() const {
  std::string r;
  for (const auto& l : lines_) {
    r += l;
    r += "\r\n";
  }
  return r;
}

std::string TStringList::Join(std::string_view sep) const {
  std::string r;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i) r += sep;
    r += lines_[i];
  }
  return r;
}

// The text must not be a view into this list's own lines, which are cleared before it is read.
void TStringList::SetText(std::string_view text) {
  lines_.clear();
  std::size_t start = 0, i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines_.emplace_back(text.substr(start, i - start));
      // Steps onto the LF, so that CR LF counts as one break.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines_.emplace_back(text.substr(start));
}

void TStringList::LoadFromFile(const std::string& path) { SetText(files::ReadWhole(path)); }

void TStringList::SaveToFile(const std::string& path) const { files::WriteWhole(path, Text()); }
