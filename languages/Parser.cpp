/*
 * Expands a template by copying its plain stretches to documento_ and appending what DoToken
 * leaves of each token. Both Parse and Salta first compare the template with the joined copy in
 * texto_ and call BuscaTokens when it has changed. Salta only sets posicion_ and saltado_; Parse
 * acts on them once the handler returns. posicion_ and parar_ outlive a run, which lets the next
 * Parse continue behind a "*" token.
 */
#include "languages/Parser.h"

#include <algorithm>

#include "platform/base/SysUtils.h"

namespace {

bool MenorTexto(const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; }

}  // namespace

void TParser::DoToken(std::string& token) {
  if (OnToken) OnToken(*this, token);
}

void TParser::Inicializa() {
  documento_.clear();
  parar_ = false;
}

void TParser::BuscaTokens() {
  plantilla_.stale_ = false;
  // A template changed after a "*" stop is thus read from its start by the next Parse.
  parar_ = false;
  indice_.clear();
  texto_ = plantilla_.Text();
  int depth = 0;
  std::size_t inicio = 0;
  for (std::size_t i = 0; i < texto_.size(); ++i) {
    const char c = texto_[i];
    if (c == '[') {
      if (depth == 0) inicio = i;
      ++depth;
    } else if (c == ']' && depth > 0) {
      if (--depth == 0) {
        // For "a[X]b" inicio is 1 and i is 3, which cuts out "X".
        std::string t = Trim(std::string_view(texto_).substr(inicio + 1, i - inicio - 1));
        if (t.empty()) continue;
        auto it = std::lower_bound(indice_.begin(), indice_.end(), t,
                                   [](const Entrada& e, const std::string& k) { return MenorTexto(e.texto, k); });
        if (it != indice_.end() && AnsiSameText(it->texto, t)) continue;  // the first occurrence stays
        indice_.insert(it, Entrada{std::move(t), inicio});
      }
    }
  }
}

bool TParser::Salta(std::string_view token) {
  if (plantilla_.stale_ || texto_ != plantilla_.Text()) BuscaTokens();
  const std::string k(token);
  auto it = std::lower_bound(indice_.begin(), indice_.end(), k,
                             [](const Entrada& e, const std::string& key) { return MenorTexto(e.texto, key); });
  if (it == indice_.end() || !AnsiSameText(it->texto, k)) return false;
  // The offset is that of the "[", so Parse meets the whole token and handles it.
  posicion_ = it->offset;
  saltado_ = true;
  return true;
}

void TParser::Parse() {
  // Owners may also change the list through its TStringList side: compare the text too.
  if (plantilla_.stale_ || texto_ != plantilla_.Text()) BuscaTokens();
  if (!parar_) posicion_ = 0;
  // Start of the text not yet copied; it moves past each token as that token closes.
  std::size_t pendiente = posicion_;
  std::size_t inicioToken = 0;
  parar_ = false;
  int depth = 0;
  while (!parar_ && posicion_ < texto_.size()) {
    const char c = texto_[posicion_++];
    if (c == '[') {
      if (depth == 0) {
        if (posicion_ - 1 > pendiente) documento_.append(texto_, pendiente, posicion_ - 1 - pendiente);
        inicioToken = posicion_;
      }
      ++depth;
    } else if (c == ']' && depth > 0) {
      if (depth == 1) {
        const std::size_t fin = std::min(posicion_ - 1, texto_.size());
        const std::size_t ini = std::min(inicioToken, fin);
        token_ = Trim(std::string_view(texto_).substr(ini, fin - ini));
        pendiente = posicion_;
        if (!token_.empty()) {
          parar_ = token_[0] == '*';
          saltado_ = false;
          // The handler changes a copy, so Token() still gives the text as read.
          std::string t = token_;
          DoToken(t);
          documento_ += t;
          // A handler that changed the template leaves the text shorter, perhaps.
          if (posicion_ > texto_.size()) posicion_ = texto_.size();
          if (saltado_) {
            // Text between the old place and the target is neither copied nor repeated.
            pendiente = posicion_;
            saltado_ = false;
          }
        }
      }
      --depth;
    }
  }
  // After a "*" stop nothing is pending. With an unclosed "[" depth stays above 0 and the text
  // from that bracket on is not written.
  if (depth == 0 && posicion_ > pendiente && pendiente < texto_.size())
    documento_.append(texto_, pendiente, posicion_ - pendiente);
}
