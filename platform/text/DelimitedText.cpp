/*
 * Splits delimited text in one pass: each turn of the main loop takes a field, the blanks after it
 * and at most one delimiter.
 */
#include "platform/text/DelimitedText.h"

namespace {

// Bytes from 0x80 up are no blanks, whether char is signed or not.
bool Blank(char c) { return c >= 1 && c <= ' '; }

}  // namespace

std::vector<std::string> SplitDelimitedText(std::string_view text, char delimiter, char quote) {
  const std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  std::vector<std::string> fields;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && Blank(text[i])) ++i;
  while (i < n) {
    std::string field;
    if (text[i] == quote) {
      ++i;
      while (i < n) {
        if (text[i] == quote) {
          if (i + 1 < n && text[i + 1] == quote) {
            field += quote;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += text[i++];
      }
    } else {
      // The run may be empty: "a,,b" gives an empty middle field.
      const std::size_t start = i;
      while (i < n && !Blank(text[i]) && text[i] != delimiter) ++i;
      field.assign(text.substr(start, i - start));
    }
    fields.push_back(std::move(field));
    while (i < n && Blank(text[i])) ++i;
    if (i < n && text[i] == delimiter) {
      // The loop ends after this delimiter, so the last empty field is added here.
      if (i + 1 == n) fields.emplace_back();
      ++i;
      while (i < n && Blank(text[i])) ++i;
    }
  }
  return fields;
}
