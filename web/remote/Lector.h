// A reader of the remote service's result text by records: the text is
// upper-cased once; a record is one element (a patient, an analysis) from its
// start tag to its end tag, and each value is read within its own record, so
// that a record that lacks a field, or holds it empty, never takes the next
// record's value. Tags are found ignoring case, with or without attributes;
// an empty element ("<NIF/>", "<NIF />", "<NIF></NIF>") reads empty. Every
// search is bounded by its record: reading a long answer costs time in
// proportion to its length.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace remoto {

class Lector {
 public:
  // A part of the text, [ini, fin).
  struct Tramo {
    std::size_t ini = 0, fin = 0;
  };

  explicit Lector(std::string texto);

  Tramo Todo() const { return {0, texto_.size()}; }
  // The elements `nombre` (upper case, without "<") inside `dentro`, in
  // order: each from its start tag to the end of its end tag or, when that is
  // missing, to the next start tag of the same name or the end of `dentro`.
  // With `hastaElSiguiente`, each runs to the next start tag of the name
  // whatever closes before (the records of an answer that does not wrap
  // them).
  std::vector<Tramo> Elementos(const std::string& nombre, Tramo dentro, bool hastaElSiguiente = false) const;
  // Whether an element `nombre` starts inside `dentro`.
  bool Tiene(const std::string& nombre, Tramo dentro) const;
  // The text of the first element `nombre` inside `dentro` but outside every
  // part of `fuera` (in order, not overlapping), up to the next "<"; empty
  // when there is none or it is an empty element.
  std::string Valor(const std::string& nombre, Tramo dentro, const std::vector<Tramo>& fuera = {}) const;

 private:
  // The next start tag of `nombre` in [desde, hasta), or npos.
  std::size_t Inicio(const std::string& nombre, std::size_t desde, std::size_t hasta) const;
  // The end of the next end tag of `nombre` in [desde, hasta), or npos.
  std::size_t Cierre(const std::string& nombre, std::size_t desde, std::size_t hasta) const;

  std::string texto_, mayus_;
};

}  // namespace remoto
