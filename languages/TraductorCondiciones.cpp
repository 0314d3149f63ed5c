// Conditions of if, elseif and while: chains of parenthesized conditions
// joined by "&" and "^", and comparisons of two expressions.
#include <vector>

#include "languages/Traductor.h"
#include "platform/base/SysUtils.h"

namespace {

// Items are not trimmed and empty ones are kept: "A,,B" gives three and an empty text gives one.
// They are views, so s must outlive the result.
std::vector<std::string_view> Items(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t p = 0;
  for (;;) {
    const std::size_t c = s.find(',', p);
    out.push_back(s.substr(p, c == std::string_view::npos ? std::string_view::npos : c - p));
    if (c == std::string_view::npos) return out;
    p = c + 1;
  }
}

bool EsItem(std::string_view a, std::string_view lista) {
  for (std::string_view i : Items(lista))
    if (i == a) return true;
  return false;
}

}  // namespace

bool xTraductor::Compara(const std::string& a, const std::string& op, const std::string& b) {
  double x, y;
  // Two numbers compare by value, so 10 > 9 and 1.0 = 1; as texts "10" would sort before "9". "~"
  // looks for text even in numbers.
  if (op != "~" && TryStrToFloat(a, x) && TryStrToFloat(b, y)) {
    if (op == "=") return x == y;
    if (op == "!=") return x != y;
    if (op == ">") return x > y;
    if (op == ">=") return x >= y;
    if (op == "<" || op == "!<") return x < y;
    if (op == "<=") return x <= y;
    return false;
  }
  const std::string A = AnsiUpperCase(a), B = AnsiUpperCase(b);
  const bool comaB = B.find(',') != std::string::npos;
  const bool comaA = A.find(',') != std::string::npos;
  // Either side may be a list, the right one first: B = A,B,C is true, and so is A,B,C = B.
  if (op == "=") return A == B || (comaB && EsItem(A, B)) || (!comaB && comaA && EsItem(B, A));
  if (op == "!=") return comaB ? !EsItem(A, B) : A != B;
  // True when the left text occurs inside the right one; an empty left text always does.
  if (op == "~") return B.find(A) != std::string::npos;
  // std::string compares its characters as unsigned bytes.
  if (op == ">") return A > B;
  if (op == ">=") return A >= B;
  if (op == "<") return A < B;
  if (op == "<=") return A <= B;
  // An empty text sorts before any other, so plain "<" accepts it; "!<" does not.
  if (op == "!<") return !A.empty() && A < B;
  return false;
}

bool xTraductor::Condicion(Lector l, bool& valor) {
  Nivel nivel(nivel_);
  if (Profundo(l, 0)) return false;
  valor = false;
  std::string w;
  std::size_t inicio;
  // The first word is read from a copy, so l still stands at the start for either branch.
  Lector inicioL = l;
  Palabra(inicioL, w, inicio);

  if (w == "(") {
    // A chain: ( c ) { & ( c ) | ^ ( c ) }, left to right with early stops.
    bool acumulado = false;
    for (;;) {
      Palabra(l, w, inicio);
      if (w != "(") return Falla("Espera ( no  " + w, l, inicio);
      const std::size_t c = Cierre(l.t, l.pos, '(', ')');
      // Without a closing parenthesis the condition takes the rest of the text.
      const std::size_t fin = c == std::string_view::npos ? l.t.size() : c;
      const Lector parte = l.Sub(l.pos, fin);
      l.pos = c == std::string_view::npos ? l.t.size() : c + 1;
      bool v = false;
      if (!Condicion(parte, v)) return false;
      // Replacing is enough: "&" goes on only after true and "^" only after false, so the last
      // value decides.
      acumulado = v;
      if (!Palabra(l, w, inicio)) break;
      if (w == "&") {
        // A stop ends the whole chain, with no precedence between "&" and "^": in (a) ^ (b) & (c)
        // a true a gives true, and in (a) & (b) ^ (c) a false a gives false. The rest is not even
        // read.
        if (!acumulado) break;
      } else if (w == "^") {
        if (acumulado) break;
      } else {
        return Falla("Espera & o ^ no  " + w, l, inicio);
      }
    }
    valor = acumulado;
    return true;
  }

  // left operator right: the operator is the first word that starts with
  // "!", "<", "=" or ">", or the word "~", wherever it stands.
  std::size_t opInicio = std::string_view::npos;
  Lector buscar = l;
  while (Palabra(buscar, w, inicio)) {
    if (w == "!" || w == "<" || w == "=" || w == ">" || w == "~") {
      opInicio = inicio;
      break;
    }
  }
  std::string op;
  Lector izquierda = l, derecha = l.Sub(l.t.size(), l.t.size());
  if (opInicio != std::string_view::npos) {
    op = l.t[opInicio];
    std::size_t d = opInicio + 1;
    // For i>=3 opInicio is 1, op becomes ">=" and d ends at 3, so the sides are "i" and "3".
    if (d < l.t.size() && (l.t[d] == '=' || l.t[d] == '<')) op += l.t[d++];
    izquierda = l.Sub(0, opInicio);
    derecha = l.Sub(d, l.t.size());
  }

  std::string a, b;
  std::size_t p = 0;
  while (p < izquierda.t.size() && static_cast<unsigned char>(izquierda.t[p]) <= 32) ++p;
  const bool almohadilla = p < izquierda.t.size() && izquierda.t[p] == '#';
  if (almohadilla) {
    // "#" left side: a failure reads as the empty text and is forgotten.
    const std::string error = Error;
    const int pos = PosError;
    if (!Expresion(izquierda.Sub(p + 1, izquierda.t.size()), a)) {
      a.clear();
      Error = error;
      PosError = pos;
    }
  } else if (!Expresion(izquierda, a)) {
    return false;
  }
  if (!Expresion(derecha, b)) return false;
  // Without an operator valor stays false whatever the expression gives; it is evaluated all the
  // same, and its errors count.
  if (op.empty()) return true;
  // An empty "#" side makes the condition false for every operator, "!=" included.
  if (almohadilla && a.empty()) return true;
  valor = Compara(a, op, b);
  return true;
}
