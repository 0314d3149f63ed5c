// The platform's string list: lines of text with name=value access.
//
// Names are looked up ignoring letter case (Windows-1252 letters too); the
// first line with a name wins on reading; assigning an empty value to a name
// removes its line. A line without "=" has no name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TStringList {
 public:
  TStringList() = default;
  explicit TStringList(std::string_view text) { SetText(text); }

  std::size_t Count() const { return lines_.size(); }
  bool Empty() const { return lines_.empty(); }
  const std::string& operator[](std::size_t i) const { return lines_[i]; }
  std::string& operator[](std::size_t i) { return lines_[i]; }
  const std::vector<std::string>& Lines() const { return lines_; }
  auto begin() const { return lines_.begin(); }
  auto end() const { return lines_.end(); }

  void Add(std::string line) { lines_.push_back(std::move(line)); }
  void Insert(std::size_t i, std::string line);
  void Delete(std::size_t i);
  void Clear() { lines_.clear(); }

  // Index of the line equal to s ignoring case, or -1.
  int IndexOf(std::string_view s) const;
  // Index of the first line whose name is `name` ignoring case, or -1.
  int IndexOfName(std::string_view name) const;
  std::string Names(std::size_t i) const;
  std::string ValueFromIndex(std::size_t i) const;

  std::string Values(std::string_view name) const;
  void SetValue(std::string_view name, std::string_view value);

  // Every line followed by CR LF.
  std::string Text() const;
  // Splits at CR LF, LF or CR; a final line break adds no empty line.
  void SetText(std::string_view text);
  // Lines joined with a separator (no trailing one).
  std::string Join(std::string_view sep) const;

  // Raise EInOutError with the file name when the file cannot be read or written.
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path) const;

 private:
  std::vector<std::string> lines_;
};
