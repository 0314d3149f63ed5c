// A cursor over a document in the report markup: words of tags, attribute
// names and values, character entities, fields in braces and raw blocks.
// The document ends at its first NUL byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace markup {

// Names and values are read up to this many characters; the rest is skipped.
constexpr std::size_t kMaxPalabra = 251;

enum class TipoCampo { Literal, NP, PT, HA, FH, Muestra, Asigna };

struct TCampo {
  TipoCampo tipo = TipoCampo::Literal;
  std::string texto;   // Literal: the text to lay out; Muestra/Asigna: name or name=value
  int letras = 0;      // Muestra: the room in capital S letters
};

class TLector {
 public:
  explicit TLector(std::string_view documento);

  bool Fin() const { return pos_ >= doc_.size(); }
  char Actual() const { return Fin() ? '\0' : doc_[pos_]; }
  void Avanza() { if (!Fin()) ++pos_; }
  std::size_t Posicion() const { return pos_; }

  // A tag's word: up to ">", a blank or a control character; a word that
  // begins with a double quote runs to the next double quote or ">".
  std::string LeePalabra();
  // Blanks and control characters before the next word.
  void SaltaBlancos();
  // The rest of a tag up to and including its ">".
  void SaltaHastaCierre();

  // One attribute after the tag's word: false at the ">" that ends the tag
  // (consumed) or at the end of the document. Trailing dashes of the name
  // are dropped; without "=" the value is the name itself.
  bool LeeAtributo(std::string& nombre, std::string& valor, bool& conValor);

  // After "&": the character an entity stands for. `cortada` is set when
  // the document ended inside it (the entity then gives "#").
  char LeeEntidad(bool& cortada);

  // After "{": a field, or the literal text of what is none.
  TCampo LeeCampo();

  // The raw text up to `cierre` (compared without case); the cursor moves
  // past `cierre`. False, and nothing read, when it is not found.
  bool LeeBloque(std::string_view cierre, std::string& texto);

 private:
  std::string_view doc_;
  std::size_t pos_ = 0;
};

}  // namespace markup
