/*
 * Steps a position through a text that is only viewed, so the text must outlive the reading. A
 * single step that fails leaves the position alone, but a chain failing midway leaves it after its
 * last good step. Quizas, Repetida and Luego therefore put it back, while CadaLectura drops that
 * reading and starts a new one.
 */
#include "tests/cgi/Lectura.h"

namespace cgi {

bool Digito(char c) { return c >= '0' && c <= '9'; }
bool HexMinuscula(char c) { return Digito(c) || (c >= 'a' && c <= 'f'); }
bool HexMayuscula(char c) { return Digito(c) || (c >= 'A' && c <= 'F'); }
bool Mayuscula(char c) { return c >= 'A' && c <= 'Z'; }
bool Minuscula(char c) { return c >= 'a' && c <= 'z'; }
bool MayusculaODigito(char c) { return Mayuscula(c) || Digito(c); }
bool NoMenor(char c) { return c != '<'; }
bool NoMayor(char c) { return c != '>'; }
bool NoComilla(char c) { return c != '"'; }
bool NoSalto(char c) { return c != '\n'; }
bool NoFinLinea(char c) { return c != '\n' && c != '\r'; }
bool Blanco(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool Lectura::Texto(std::string_view s) {
  // At the end of the text this compares an empty view; a position beyond the end makes substr
  // throw.
  if (t_.substr(p_, s.size()) != s) return false;
  p_ += s.size();
  return true;
}

bool Lectura::Opcional(std::string_view s) {
  Texto(s);
  return true;
}

bool Lectura::Serie(bool (*clase)(char), std::size_t minimo, std::string* fuera, std::size_t maximo) {
  std::size_t n = 0;
  while (p_ + n < t_.size() && n < maximo && clase(t_[p_ + n])) ++n;
  if (n < minimo) return false;
  if (fuera) *fuera = std::string(t_.substr(p_, n));
  p_ += n;
  return true;
}

bool Lectura::Quizas(const std::function<bool(Lectura&)>& parte) {
  const std::size_t antes = p_;
  if (!parte(*this)) p_ = antes;
  return true;
}

bool Lectura::Repetida(const std::function<bool(Lectura&)>& parte, std::string* fuera) {
  const std::size_t desde = p_;
  for (;;) {
    const std::size_t antes = p_;
    // A part that succeeds without moving would repeat forever, so it ends the loop too.
    if (!parte(*this) || p_ == antes) {
      p_ = antes;
      break;
    }
  }
  if (fuera) *fuera = Desde(desde);
  return true;
}

bool Lectura::Luego(bool (*clase)(char), std::string_view marca, const std::function<bool(Lectura&)>& resto,
                    std::string* fuera) {
  const std::size_t desde = p_;
  std::size_t visto = desde;  // the run is of `clase` up to here
  for (std::size_t m = t_.find(marca, desde); m != std::string_view::npos; m = t_.find(marca, m + 1)) {
    // `visto` carries over between marks, so each character is checked once. A passed-over mark
    // joins the run and must be of `clase` too.
    for (; visto < m; ++visto)
      if (!clase(t_[visto])) {
        p_ = desde;
        return false;
      }
    p_ = m;
    if (resto(*this)) {
      if (fuera) *fuera = std::string(t_.substr(desde, m - desde));
      return true;
    }
  }
  p_ = desde;
  return false;
}

std::size_t CadaLectura(std::string_view texto, std::string_view inicio,
                        const std::function<bool(Lectura&)>& resto) {
  std::size_t n = 0, pos = 0;
  while ((pos = texto.find(inicio, pos)) != std::string_view::npos) {
    Lectura l(texto, pos + inicio.size());
    if (resto(l)) {
      ++n;
      // Moves at least one character on, even when `inicio` is empty and `resto` reads nothing.
      pos = l.Pos() > pos ? l.Pos() : pos + 1;
    } else {
      // One character only, so overlapping starts count: for "aa" then "b", "aaab" fails at 0 and
      // reads at 1.
      ++pos;
    }
  }
  return n;
}

std::vector<std::string> Entre(std::string_view texto, std::string_view antes, bool (*clase)(char),
                               std::string_view despues, std::size_t minimo, std::size_t maximo) {
  std::vector<std::string> r;
  CadaLectura(texto, antes, [&](Lectura& l) {
    std::string s;
    // `maximo` cuts the run: with 2 digits allowed before "<", "123<" fails at "3".
    if (!l.Serie(clase, minimo, &s, maximo) || !l.Texto(despues)) return false;
    r.push_back(std::move(s));
    return true;
  });
  return r;
}

}  // namespace cgi
