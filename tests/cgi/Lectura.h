// Reading a page's markup with plain string search: a position that steps
// over the parts a check expects, and every place of a page where such a
// reading succeeds. Each step reads greedily and never steps back, which reads
// what the checks describe as long as what follows a run of characters is not
// itself one of them (a run of digits followed by "</TD>", of anything but
// '<' followed by '<').
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cgi {

// The kinds of character a run may hold.
bool Digito(char c);
bool HexMinuscula(char c);   // 0-9 a-f
bool HexMayuscula(char c);   // 0-9 A-F
bool Mayuscula(char c);      // A-Z
bool Minuscula(char c);      // a-z
bool MayusculaODigito(char c);
bool NoMenor(char c);        // anything but '<'
bool NoMayor(char c);        // anything but '>'
bool NoComilla(char c);      // anything but '"'
bool NoSalto(char c);        // anything but '\n'
bool NoFinLinea(char c);     // anything but '\n' and '\r'
bool Blanco(char c);         // space, \t, \n, \v, \f, \r

class Lectura {
 public:
  Lectura(std::string_view texto, std::size_t pos) : t_(texto), p_(pos) {}
  // Exactly that text.
  bool Texto(std::string_view s);
  // That text when it is there; true either way.
  bool Opcional(std::string_view s);
  // The longest run (at least `minimo`, at most `maximo`) of characters of
  // that kind; `fuera` gets it.
  bool Serie(bool (*clase)(char), std::size_t minimo, std::string* fuera = nullptr,
             std::size_t maximo = std::string_view::npos);
  // `parte` once, or nothing (the position is kept when it fails); true
  // either way.
  bool Quizas(const std::function<bool(Lectura&)>& parte);
  // `parte` as many times as it reads; what they read goes to `fuera`.
  bool Repetida(const std::function<bool(Lectura&)>& parte, std::string* fuera = nullptr);
  // The shortest run of `clase` after which `resto` reads: `resto` is tried
  // at each place where the text `marca` (the text it starts with) stands,
  // nearest first; `fuera` gets the run.
  bool Luego(bool (*clase)(char), std::string_view marca, const std::function<bool(Lectura&)>& resto,
             std::string* fuera = nullptr);
  // What was read from `desde` on.
  std::string Desde(std::size_t desde) const { return std::string(t_.substr(desde, p_ - desde)); }
  std::size_t Pos() const { return p_; }
  void Pos(std::size_t p) { p_ = p; }
  std::string_view Resto() const { return t_.substr(p_); }

 private:
  std::string_view t_;
  std::size_t p_;
};

// Every reading of `texto` that starts with the text `inicio` and goes on as
// `resto` reads (`resto` is given the position after `inicio`), in order and
// without overlap: a place where `resto` fails is left for the next `inicio`.
// Answers how many there were.
std::size_t CadaLectura(std::string_view texto, std::string_view inicio,
                        const std::function<bool(Lectura&)>& resto);

// What `CadaLectura` finds when each reading takes one run: every run of
// `clase` (at least `minimo`, at most `maximo` characters) between `antes`
// and `despues`.
std::vector<std::string> Entre(std::string_view texto, std::string_view antes, bool (*clase)(char),
                               std::string_view despues, std::size_t minimo = 0,
                               std::size_t maximo = std::string_view::npos);

}  // namespace cgi
