/*
 * Escapes text for pages, XML, rich text and report markers. Most rules are a table with one entry
 * per byte, built once on first use and applied in a single pass, so the "&" of a reference just
 * written is not escaped again. TrataHTML is a hand-written scan instead, because its result
 * depends on neighbouring characters: the control byte before, or the tag name after a "<".
 */
#include "foundation/text/Escapado.h"

#include <array>
#include <initializer_list>
#include <utility>

#include "platform/base/SysUtils.h"

namespace {

// What a rule makes of each byte: its reference, "" when it is dropped, or
// nullptr when it is copied.
class Tabla {
 public:
  // The references are stored after the control bytes are blanked, so a reference given for a
  // control byte wins. conTabulador matters only together with sinControles.
  Tabla(std::initializer_list<std::pair<unsigned char, const char*>> referencias, bool sinControles,
        bool conTabulador = false) {
    if (sinControles)
      for (int b = 0; b < 32; ++b)
        if (!(conTabulador && b == '\t')) por_[static_cast<std::size_t>(b)] = "";
    for (const auto& [b, r] : referencias) por_[b] = r;
  }
  std::string Aplica(std::string_view text) const {
    std::string r;
    r.reserve(text.size());
    for (char c : text) {
      // The empty string and nullptr differ here: the first drops the byte, the second copies it.
      const char* s = por_[static_cast<unsigned char>(c)];
      if (s == nullptr) r += c;
      else r += s;
    }
    return r;
  }

 private:
  std::array<const char*, 256> por_{};
};

}  // namespace

namespace Tipos {

std::string TrataHTML(std::string_view text) {
  std::string r;
  // Starting as true drops control bytes at the very beginning of the text.
  bool prevControl = true;
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // CR is left to the switch below, so that each one gives a break even in a row. The LF of a CR
    // LF pair is dropped, since the CR sets prevControl: "a", CR, LF, "b" gives "a<BR>b".
    if (c < 32 && c != '\r') {
      if (!prevControl) r += static_cast<char>(c);
      prevControl = true;
      ++i;
      continue;
    }
    prevControl = false;
    switch (c) {
      case '\r':
        r += "<BR>";
        prevControl = true;
        break;
      case '"': r += "&quot;"; break;
      case '&': r += "&amp;"; break;
      case '>': r += "&gt;"; break;
      case 160: r += "&nbsp;"; break;
      case '<': {
        const std::size_t close = text.find('>', i + 1);
        // A tag that is never closed runs to the end of the text.
        const std::size_t stop = close == std::string_view::npos ? text.size() : close;
        const std::string content = UpperCase(text.substr(i + 1, stop - i - 1));
        // The tag name ends at the first blank: "<b class=x>" gives the word "B" and goes out as
        // "<B>".
        std::string word = content.substr(0, content.find(' '));
        const bool closing = !word.empty() && word[0] == '/';
        if (closing) word.erase(0, 1);
        if (word == "B" || word == "U" || word == "I" || word == "BR" || word == "SUB" ||
            word == "SUP") {
          // Only the bare tag goes out: attributes could carry script.
          r += (closing ? "</" : "<") + word + ">";
          // Skips the whole source tag with its attributes; for an unclosed tag this passes the
          // end and finishes the loop.
          i = stop + 1;
          continue;
        }
        // Only the "<" is replaced; the scan goes on with the next character, so the rest of an
        // unknown tag is escaped as ordinary text.
        r += "&lt;";
        break;
      }
      default:
        r += static_cast<char>(c);
    }
    ++i;
  }
  return r;
}

std::string TrataPRE(std::string_view text) {
  static const Tabla t({{'"', "&quot;"}, {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {160, " "}}, false);
  return t.Aplica(text);
}

}  // namespace Tipos

namespace escapa {

std::string HTML(std::string_view text) {
  static const Tabla t({{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&#39;"}}, false);
  return t.Aplica(text);
}

std::string XML(std::string_view text) {
  static const Tabla t({{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&apos;"}}, true,
                       true);
  return t.Aplica(text);
}

std::string TextoRico(std::string_view text) {
  // CR and LF are listed one by one because the other control bytes must be copied here.
  static const Tabla t({{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'\r', " "}, {'\n', " "}, {254, " "}}, false);
  return t.Aplica(text);
}

std::string Marca(std::string_view text) {
  static const Tabla t({{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&#39;"},
                        {'[', "&#91;"}, {']', "&#93;"}},
                       true);
  return t.Aplica(text);
}

}  // namespace escapa
