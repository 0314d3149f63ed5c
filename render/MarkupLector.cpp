/*
 * Reads report markup with one forward cursor, which the reading methods pick up where the last
 * call left it. Looking past the end yields '\0' instead of failing, so the tests after each loop
 * need no end check of their own. The document is held as a view, so its text must outlive the
 * reader.
 */
#include "render/MarkupLector.h"

#include "platform/base/SysUtils.h"
#include "render/MarkupTablas.h"

namespace markup {
namespace {

// The unsigned cast keeps accented letters inside words: where char is signed, code 233 would be
// negative and pass for a blank.
bool EsFinDePalabra(char c) { return c == '>' || static_cast<unsigned char>(c) <= ' '; }

}  // namespace

TLector::TLector(std::string_view documento) : doc_(documento) {
  // With the text cut here, a '\0' from Actual() can only mean the end.
  const std::size_t nul = doc_.find('\0');
  if (nul != std::string_view::npos) doc_ = doc_.substr(0, nul);
}

std::string TLector::LeePalabra() {
  std::string w;
  if (Actual() == '"') {
    w += '"';
    Avanza();
    while (!Fin() && Actual() != '"' && Actual() != '>') {
      // Only the storing is capped; the cursor runs on, so the tail of an overlong word is not
      // taken for the next one.
      if (w.size() < kMaxPalabra) w += Actual();
      Avanza();
    }
    if (Actual() == '"') {
      if (w.size() < kMaxPalabra) w += '"';
      Avanza();
    }
    return w;
  }
  while (!Fin() && !EsFinDePalabra(Actual())) {
    if (w.size() < kMaxPalabra) w += Actual();
    Avanza();
  }
  return w;
}

void TLector::SaltaBlancos() {
  while (!Fin() && Actual() != '>' && static_cast<unsigned char>(Actual()) <= ' ') Avanza();
}

void TLector::SaltaHastaCierre() {
  while (!Fin() && Actual() != '>') Avanza();
  Avanza();
}

// For WIDTH="50" NOWRAP, successive calls give WIDTH with 50 and conValor true, then NOWRAP with
// NOWRAP and conValor false. A name made only of dashes comes back empty, still with true.
bool TLector::LeeAtributo(std::string& nombre, std::string& valor, bool& conValor) {
  nombre.clear();
  valor.clear();
  conValor = false;
  SaltaBlancos();
  if (Fin()) return false;
  if (Actual() == '>') {
    Avanza();
    return false;
  }
  while (!Fin() && Actual() != '=' && !EsFinDePalabra(Actual())) {
    if (nombre.size() < kMaxPalabra) nombre += Actual();
    Avanza();
  }
  while (!nombre.empty() && nombre.back() == '-') nombre.pop_back();
  if (Actual() == '=') {
    Avanza();
    conValor = true;
    if (Actual() == '"') {
      Avanza();
      while (!Fin() && Actual() != '"' && Actual() != '>') {
        if (valor.size() < kMaxPalabra) valor += Actual();
        Avanza();
      }
      if (Actual() == '"') Avanza();
    } else {
      while (!Fin() && !EsFinDePalabra(Actual())) {
        if (valor.size() < kMaxPalabra) valor += Actual();
        Avanza();
      }
    }
  } else {
    valor = nombre;
  }
  return true;
}

char TLector::LeeEntidad(bool& cortada) {
  cortada = false;
  if (Actual() == '&') {  // "&&" is one ampersand
    Avanza();
    return '&';
  }
  std::string name;
  bool cerrada = false;
  // A name has at most nine characters before its ';'. Without a ';' in ten characters, those ten
  // are consumed and '#' stands for them all.
  for (int i = 0; i < 10; ++i) {
    if (Fin()) {
      cortada = true;
      return '#';
    }
    const char c = Actual();
    Avanza();
    if (c == ';') {
      cerrada = true;
      break;
    }
    if (i == 9) break;  // the tenth character is consumed, the name is over
    name += c;
  }
  if (!cerrada) return '#';
  if (!name.empty() && name[0] == '#') {
    int code = 0;
    if (!TryStrToInt(name.substr(1), code) || name.size() < 2 || name[1] < '0' || name[1] > '9')
      return '#';
    // Code 233 gives that character; 8364 lies outside the single-byte range and gives a blank.
    if (code < 32 || code > 255) return ' ';
    return static_cast<char>(code);
  }
  const int code = BuscaEntidad(name);
  return code < 0 ? '#' : static_cast<char>(code);
}

TCampo TLector::LeeCampo() {
  TCampo campo;
  const std::size_t start = pos_;
  std::string text;
  while (!Fin() && Actual() != '}' && Actual() != '\r') {
    text += Actual();
    Avanza();
  }
  if (Actual() != '}') {  // not closed: the brace and what follows are text
    // Back to just after the brace, so the caller meets the text again as ordinary content.
    pos_ = start;
    campo.texto = "{";
    return campo;
  }
  Avanza();
  const std::string up = UpperCase(text);
  if (up == "NP") campo.tipo = TipoCampo::NP;
  else if (up == "PT") campo.tipo = TipoCampo::PT;
  else if (up == "HA") campo.tipo = TipoCampo::HA;
  else if (up == "FH") campo.tipo = TipoCampo::FH;
  else if (const std::size_t eq = text.find('='); eq != std::string::npos && eq > 0) {
    campo.tipo = TipoCampo::Asigna;
    campo.texto = text;
    return campo;
  } else if (const std::size_t colon = text.find(':'); colon != std::string::npos && colon > 0) {
    int n = 0;
    // Total:12 gives the name Total and 12 letters, 5000 is held to 1000, and a negative or
    // non-numeric width leaves the field literal.
    if (TryStrToInt(text.substr(colon + 1), n) && n >= 0) {
      campo.tipo = TipoCampo::Muestra;
      campo.texto = text.substr(0, colon);
      campo.letras = std::min(n, 1000);
      return campo;
    }
  }
  if (campo.tipo == TipoCampo::Literal) campo.texto = "{" + text + "}";
  return campo;
}

bool TLector::LeeBloque(std::string_view cierre, std::string& texto) {
  // The bound keeps the compared slice whole; on failure neither pos_ nor texto has been touched.
  for (std::size_t i = pos_; i + cierre.size() <= doc_.size(); ++i) {
    if (SameText(doc_.substr(i, cierre.size()), cierre)) {
      texto.assign(doc_.substr(pos_, i - pos_));
      pos_ = i + cierre.size();
      return true;
    }
  }
  return false;
}

}  // namespace markup
