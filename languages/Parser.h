// The bracket-token template expander of the report builder: the text between
// tokens is copied to the output, each token written in square brackets is
// handed to the owner's handler and replaced by its answer.
//
//     a[X]b        the handler sees "X"; its answer stands in place of "[X]"
//     [A[B]C]      one token "A[B]C" (brackets nest inside a token)
//     [*PAUSA]     a token that begins with "*" makes Parse return after it;
//                  the next Parse goes on right after the token
//
// From the handler, Salta moves the reading to another token of the template
// (forwards or backwards); the owner is the one that ends loops.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/StringList.h"

class TParser;

// The token handler: receives the trimmed token text and may change it; the
// text it leaves is written to the output.
using TParserToken = std::function<void(TParser& Sender, std::string& Token)>;

// The template: a string list whose every change marks the token index stale.
class TParserPlantilla : public TStringList {
 public:
  void Add(std::string line) { stale_ = true; TStringList::Add(std::move(line)); }
  void Insert(std::size_t i, std::string line) { stale_ = true; TStringList::Insert(i, std::move(line)); }
  void Delete(std::size_t i) { stale_ = true; TStringList::Delete(i); }
  void Clear() { stale_ = true; TStringList::Clear(); }
  void SetText(std::string_view text) { stale_ = true; TStringList::SetText(text); }
  void LoadFromFile(const std::string& path) { stale_ = true; TStringList::LoadFromFile(path); }
  void SetValue(std::string_view name, std::string_view value) {
    stale_ = true;
    TStringList::SetValue(name, value);
  }
  using TStringList::operator[];
  std::string& operator[](std::size_t i) { stale_ = true; return TStringList::operator[](i); }
  TParserPlantilla& operator=(const TStringList& lines) {
    stale_ = true;
    TStringList::operator=(lines);
    return *this;
  }

 private:
  friend class TParser;
  bool stale_ = true;
};

class TParser {
 public:
  TParser() = default;
  virtual ~TParser() = default;
  TParser(const TParser&) = delete;
  TParser& operator=(const TParser&) = delete;

  // Plantilla: reading gives the list itself (owners clear and fill it in
  // place); writing copies the given lines.
  TParserPlantilla& GetPlantilla() { return plantilla_; }
  void SetPlantilla(const TStringList& lines) { plantilla_ = lines; }
  TParserPlantilla& Plantilla() { return plantilla_; }

  TParserToken OnToken;

  // Expands from the start, or from where the previous run stopped at a "*"
  // token; appends to the output.
  void Parse();
  // Calls OnToken; without a handler the token stays as it is.
  virtual void DoToken(std::string& token);
  // Moves the reading to the "[" of the first token whose text equals `token`
  // (trimmed, ignoring case); false, and no move, when there is none.
  bool Salta(std::string_view token);
  // The output since the last Inicializa.
  const std::string& Documento() const { return documento_; }
  // Empties the output and clears the stop flag.
  void Inicializa();
  // Rebuilds the token index from the template.
  void BuscaTokens();

  // The token being handled.
  const std::string& Token() const { return token_; }

 private:
  struct Entrada {
    std::string texto;
    std::size_t offset;  // of the "[" in the joined template text
  };

  TParserPlantilla plantilla_;
  std::string texto_;             // the template's lines, each followed by CR LF
  std::vector<Entrada> indice_;   // sorted by text ignoring case
  std::size_t posicion_ = 0;
  bool parar_ = false;
  bool saltado_ = false;          // Salta moved the position during the handler
  std::string token_;
  std::string documento_;
};
