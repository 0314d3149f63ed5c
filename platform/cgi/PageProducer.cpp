#include "platform/cgi/PageProducer.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads the parameters from `i` up to the closing ">" (outside quotes);
// returns the position after it, or npos when the tag never closes.
std::size_t ReadParams(std::string_view doc, std::size_t i, TStringList& params) {
  while (i < doc.size()) {
    while (i < doc.size() && IsBlank(doc[i])) ++i;
    if (i >= doc.size()) break;
    if (doc[i] == '>') return i + 1;
    std::string word;
    while (i < doc.size() && !IsBlank(doc[i]) && doc[i] != '>') {
      if (doc[i] == '"') {
        const std::size_t close = doc.find('"', i + 1);
        if (close == std::string_view::npos) return std::string_view::npos;
        word.append(doc.substr(i + 1, close - i - 1));
        i = close + 1;
      } else {
        word += doc[i++];
      }
    }
    params.Add(word);
  }
  return std::string_view::npos;
}

}  // namespace

std::string ProduceContent(std::string_view doc, const TTagHandler& handler) {
  std::string out;
  out.reserve(doc.size());
  std::size_t i = 0;
  while (i < doc.size()) {
    const std::size_t open = doc.find("<#", i);
    if (open == std::string_view::npos) {
      out.append(doc.substr(i));
      break;
    }
    out.append(doc.substr(i, open - i));
    std::size_t j = open + 2;
    std::string name;
    while (j < doc.size() && !IsBlank(doc[j]) && doc[j] != '>') name += doc[j++];
    TStringList params;
    const std::size_t end = ReadParams(doc, j, params);
    if (end == std::string_view::npos || name.empty()) {
      // Not a tag after all: copy the "<#" and go on after it.
      out.append("<#");
      i = open + 2;
      continue;
    }
    out.append(handler(name, params));
    i = end;
  }
  return out;
}
