// The word reader of the script language and the scanning of nested text.
#include "languages/Traductor.h"

#include <cstring>

#include "platform/text/Cp1252.h"

namespace {
constexpr int kNivelMaximo = 150;
}

bool xTraductor::EsSimbolo(char c) {
  return c != '\0' && std::strchr("!&'()*+-/;<=>[]^{}\"", c) != nullptr;
}

// Skips characters of code 32 and below; a symbol is a word by itself ("+="
// is one); any other run of characters is one word. False at the end.
bool xTraductor::Palabra(Lector& l, std::string& w, std::size_t& inicio) {
  const std::string_view t = l.t;
  std::size_t p = l.pos;
  while (p < t.size() && static_cast<unsigned char>(t[p]) <= 32) ++p;
  inicio = p;
  ultimo_ = l.base + p;
  if (p >= t.size()) {
    l.pos = p;
    w.clear();
    return false;
  }
  if (EsSimbolo(t[p])) {
    const std::size_t n = (t[p] == '+' && p + 1 < t.size() && t[p + 1] == '=') ? 2 : 1;
    w.assign(t.substr(p, n));
    l.pos = p + n;
    return true;
  }
  std::size_t e = p;
  while (e < t.size() && static_cast<unsigned char>(t[e]) > 32 && !EsSimbolo(t[e])) ++e;
  w.assign(t.substr(p, e - p));
  l.pos = e;
  return true;
}

// From a quote at `from`, the index after its closing quote (or the end).
std::size_t xTraductor::SaltaTexto(std::string_view t, std::size_t from) {
  const std::size_t e = t.find(t[from], from + 1);
  return e == std::string_view::npos ? t.size() : e + 1;
}

namespace {
std::size_t FinLinea(std::string_view t, std::size_t from) {
  const std::size_t e = t.find_first_of("\r\n", from);
  return e == std::string_view::npos ? t.size() : e;
}
}  // namespace

// The index of the character that closes a group opened just before `from`,
// skipping quoted texts and "//" comments; npos when it is never closed.
std::size_t xTraductor::Cierre(std::string_view t, std::size_t from, char abre, char cierra) {
  int depth = 1;
  std::size_t i = from;
  while (i < t.size()) {
    const char c = t[i];
    if (c == '\'' || c == '"') {
      i = SaltaTexto(t, i);
      continue;
    }
    if (c == '/' && i + 1 < t.size() && t[i + 1] == '/') {
      i = FinLinea(t, i);
      continue;
    }
    if (c == abre) {
      ++depth;
    } else if (c == cierra && --depth == 0) {
      return i;
    }
    ++i;
  }
  return std::string_view::npos;
}

// The index of the ";" that ends the statement starting at `from` (t.size()
// when there is none). With `bloques`, parentheses and braces nest and a "}"
// that closes a braced group of the statement also ends it.
std::size_t xTraductor::FinSentencia(std::string_view t, std::size_t from, bool bloques) {
  int depth = 0;
  std::size_t i = from;
  while (i < t.size()) {
    const char c = t[i];
    if (c == '\'' || c == '"') {
      i = SaltaTexto(t, i);
      continue;
    }
    if (c == '/' && i + 1 < t.size() && t[i + 1] == '/') {
      i = FinLinea(t, i);
      continue;
    }
    if (c == ';' && depth == 0) return i;
    if (bloques) {
      if (c == '(' || c == '{') {
        ++depth;
      } else if (c == ')' && depth > 0) {
        --depth;
      } else if (c == '}' && depth > 0) {
        if (--depth == 0) return i;
      }
    }
    ++i;
  }
  return t.size();
}

bool xTraductor::Falla(const std::string& mensaje, const Lector& l, std::size_t inicio) {
  Error = mensaje;
  PosError = static_cast<int>(l.base + inicio + 1);
  return false;
}

bool xTraductor::Profundo(const Lector& l, std::size_t inicio) {
  if (nivel_ < kNivelMaximo) return false;
  Falla("Demasiados niveles de anidamiento", l, inicio);
  return true;
}

bool xTraductor::Largo(const std::string& texto, const Lector& l, std::size_t inicio) {
  if (texto.size() <= LimiteTexto) return false;
  Falla("Texto demasiado largo", l, inicio);
  return true;
}
