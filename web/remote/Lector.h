// A reader of the remote service's result text that walks it once: the text
// is upper-cased once, and each tag's next occurrence is remembered, so that
// reading every analysis of a long answer costs time in proportion to its
// length. Its answers are those of remoto::Saca and remoto::Elimina applied to
// the text from the reader's position on.
#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace remoto {

class Lector {
 public:
  explicit Lector(std::string texto);

  // No text left: the search of the last Avanza found nothing.
  bool Fin() const { return pos_ == std::string::npos; }
  std::size_t Posicion() const { return pos_; }
  // Moves to the next occurrence of `tag` at or after `desde`; Fin when none.
  void AvanzaA(const std::string& tag, std::size_t desde);
  // Moves to `desde` (the end of the text gives Fin).
  void Salta(std::size_t desde);
  // Saca of the text from the position on.
  const std::string& Saca(const std::string& tag);
  // The next occurrence of `tag` (upper case) at or after `desde`, or npos.
  std::size_t Busca(const std::string& tag, std::size_t desde);
  // Whether the text at the position begins with `tag` (ignoring case).
  bool EmpiezaCon(const std::string& tag) const;

 private:
  struct Hallazgo {
    std::size_t desde = 0;  // searched from here on
    std::size_t pos = std::string::npos;
    bool leido = false;  // valor holds the value at pos
    std::string valor;
  };
  Hallazgo& Encuentra(const std::string& tag, std::size_t desde);

  std::string texto_, mayus_;
  std::size_t pos_ = 0;
  std::map<std::string, Hallazgo> hallazgos_;
  std::string vacio_;
};

}  // namespace remoto
