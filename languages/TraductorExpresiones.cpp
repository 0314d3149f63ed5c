// Expressions of the script language: prefix functions, text expressions
// (quoted texts, character codes, variables, widths) and numeric expressions
// (two levels of operators), and the writing of numeric results.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/text/Euro.h"
#include "foundation/Tipos.h"
#include "languages/Traductor.h"
#include "platform/text/Cp1252.h"
#include "platform/base/SysUtils.h"

namespace {

// Upper limit for a width, so that a script cannot ask for a text padded beyond 65535 characters.
constexpr std::size_t kAnchoMaximo = 65535;

bool Digito(char c) { return c >= '0' && c <= '9'; }

bool EsNombre(char c) {
  const char u = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return (u >= 'A' && u <= 'Z') || c == '_';
}

// The expression is numeric when it starts with "+", "-" or a digit;
// otherwise text when it holds a quote; otherwise numeric when it holds
// "*", "/", "-" or "("; otherwise text.
bool EsNumerica(std::string_view t) {
  if (!t.empty() && (t[0] == '+' || t[0] == '-' || Digito(t[0]))) return true;
  if (t.find_first_of("\"'") != std::string_view::npos) return false;
  // "+" is not in this set: "a+b" is a text expression that joins, while "(a+b)" is numeric and
  // adds.
  return t.find_first_of("*/-(") != std::string_view::npos;
}

}  // namespace

std::string xTraductor::Formatea(double v, int decimales) const {
  if (!std::isfinite(v)) v = 0;
  char buf[64];
  if (std::fabs(v) >= 1e10) {
    // More than ten integer digits: the general exponent form ("1.5E20").
    std::snprintf(buf, sizeof buf, "%.9E", v);
    std::string s(buf);
    const std::size_t e = s.find('E');
    std::string mant = s.substr(0, e);
    const int exp = std::atoi(s.c_str() + e + 1);
    // For 2e10 the buffer holds "2.000000000E+10": the zeros go, then the bare point, and atoi
    // drops the "+", giving "2E10".
    if (mant.find('.') != std::string::npos) {
      while (mant.back() == '0') mant.pop_back();
      if (mant.back() == '.') mant.pop_back();
    }
    return mant + "E" + std::to_string(exp);
  }
  // At most ten significant digits, then fixed with the decimals asked for.
  std::snprintf(buf, sizeof buf, "%.9e", v);
  // The trip through text rounds to ten significant digits: 1234567.891234 is written as
  // 1.234567891e+06 and read back as 1234567.891.
  double r = std::strtod(buf, nullptr);
  std::string s = FloatToStrFixed(r, decimales);
  // With two decimals -0.001 would read "-0.00"; the sign goes when nothing but zeros is left.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

// The reader comes by value, so the caller's position does not move. A known prefix evaluates what
// follows it by calling this method again, so prefixes can be chained, as in "longitud.coma.x".
bool xTraductor::Expresion(Lector l, std::string& valor) {
  Nivel nivel(nivel_);
  if (Profundo(l, 0)) return false;
  const std::string_view t = l.t;
  const std::size_t punto = t.find('.');
  if (punto != std::string_view::npos) {
    // The text before the first "." as written: " longitud.a" is no call.
    const std::string pre = AnsiLowerCase(t.substr(0, punto));
    if (pre == "longitud" || pre == "coma" || pre == "punto" || pre == "letra" || pre == "letram" ||
        pre == "replace") {
      Lector resto = l.Sub(punto + 1, t.size());
      std::string viejo, nuevo;
      if (pre == "replace") {
        // expression|old|new
        const std::string_view r = resto.t;
        // In "replace.a|x|y" the expression is "a", the old text "x" and the new text "y". Old and
        // new are taken as written, not evaluated. Without a second "|" the new text stays empty,
        // which removes the old one.
        const std::size_t b1 = r.find('|');
        if (b1 != std::string_view::npos) {
          const std::size_t b2 = r.find('|', b1 + 1);
          viejo = std::string(r.substr(b1 + 1, b2 == std::string_view::npos ? std::string_view::npos : b2 - b1 - 1));
          if (b2 != std::string_view::npos) {
            const std::size_t b3 = r.find('|', b2 + 1);
            nuevo = std::string(r.substr(b2 + 1, b3 == std::string_view::npos ? std::string_view::npos : b3 - b2 - 1));
          }
          resto = resto.Sub(0, b1);
        }
      }
      std::string v;
      if (!Expresion(resto, v)) return false;
      if (pre == "longitud") {
        valor = IntToStr(static_cast<std::int64_t>(v.size()));
      } else if (pre == "coma" || pre == "punto") {
        const char de = pre == "coma" ? '.' : ',';
        const std::size_t p = v.find(de);
        if (p != std::string::npos) v[p] = pre == "coma" ? ',' : '.';
        valor = std::move(v);
      } else if (pre == "replace") {
        // An empty old text, or a single blank, leaves the value as it is.
        if (!viejo.empty() && viejo != " ") v = StringReplace(v, viejo, nuevo, rfReplaceAll);
        if (Largo(v, l, 0)) return false;
        valor = std::move(v);
      } else {
        std::string moneda;
        if (xVarTexto* m = Variable("moneda"); m && m->Escalar) moneda = m->Valor;
        valor = euro::monedatostr(moneda, Tipos::StrToFloatDef(v, 0));
        if (pre == "letram") valor = AnsiUpperCase(valor);
      }
      return true;
    }
  }
  return EsNumerica(t) ? ExpresionNumerica(l, valor) : ExpresionTexto(l, valor);
}

// Applies a width ":n", ":0n" (zeros in front) or ":Bn" (blanks in front);
// n may be a variable holding the number.
void xTraductor::Ancho(std::string_view spec, std::string& item) {
  // For the item "42", ":5" adds three blanks behind, ":05" gives "00042" and ":B5" puts three
  // blanks in front. The plain width also cuts, so ":1" gives "4"; the other two leave longer
  // items whole.
  enum { Final, Ceros, Blancos } modo = Final;
  std::string_view n = spec;
  // The size test keeps a lone "0" as the number zero, a plain width that empties the item.
  if (n.size() > 1 && n[0] == '0') {
    modo = Ceros;
    n.remove_prefix(1);
  } else if (!n.empty() && (n[0] == 'B' || n[0] == 'b')) {
    modo = Blancos;
    n.remove_prefix(1);
  }
  double d;
  if (!Numero(n, d)) {
    const std::string* v = VariableInterna(std::string(n), false);
    if (!v || !TryStrToFloat(*v, d)) return;  // no width to apply
  }
  // The negated form also turns away a width that is not a number, which "d < 0" would let
  // through.
  if (!(d >= 0)) return;
  // The cap comes before the conversion, which is undefined for a double too large for size_t.
  // Fractions are dropped: 7.9 gives 7.
  const std::size_t ancho = d > kAnchoMaximo ? kAnchoMaximo : static_cast<std::size_t>(d);
  switch (modo) {
    case Final: item.resize(ancho, ' '); break;
    case Ceros: if (item.size() < ancho) item.insert(0, ancho - item.size(), '0'); break;
    case Blancos: if (item.size() < ancho) item.insert(0, ancho - item.size(), ' '); break;
  }
}

bool xTraductor::Numero(std::string_view text, double& v) {
  if (text.empty() || !(Digito(text[0]) || text[0] == '.')) return false;
  return TryStrToFloat(text, v);
}

// Each turn reads one item, applies its width, appends it and expects "+" or the end. An empty
// expression gives an empty text, and a "+" at the very end is accepted. On failure valor may hold
// the items joined so far.
bool xTraductor::ExpresionTexto(Lector l, std::string& valor) {
  valor.clear();
  std::string w;
  std::size_t inicio;
  for (;;) {
    while (l.pos < l.t.size() && static_cast<unsigned char>(l.t[l.pos]) <= 32) ++l.pos;
    if (l.pos >= l.t.size()) return true;
    std::string item, ancho;
    bool conAncho = false;
    const char c = l.t[l.pos];
    inicio = l.pos;
    // Quoted texts are not read by Palabra, which otherwise keeps ultimo_; Traduce needs it to
    // place an exception.
    ultimo_ = l.base + inicio;
    if (c == '\'' || c == '"') {
      // Taken literally up to the same quote (to the end when it is not closed).
      const std::size_t e = l.t.find(c, l.pos + 1);
      if (e == std::string_view::npos) {
        item.assign(l.t.substr(l.pos + 1));
        l.pos = l.t.size();
      } else {
        item.assign(l.t.substr(l.pos + 1, e - l.pos - 1));
        l.pos = e + 1;
      }
    } else {
      Palabra(l, w, inicio);
      std::string_view nombre = w;
      // ":" is no symbol for Palabra, so "name:10" arrives as one word and is split here into name
      // and width.
      const std::size_t dos = w.find(':');
      if (dos != std::string::npos) {
        nombre = std::string_view(w).substr(0, dos);
        ancho = w.substr(dos + 1);
        conAncho = true;
      }
      if (w[0] == ':') {
        return Falla("Esperamos variable texto  " + w, l, inicio);
      } else if (w[0] == '#') {
        int codigo;
        if (!TryStrToInt(nombre.substr(1), codigo) || codigo < 0 || codigo > 255)
          return Falla("Esperamos caracter " + w, l, inicio);
        item.assign(1, static_cast<char>(codigo));
      } else if (EsNombre(w[0])) {
        if (nombre == "yes") {
          item.assign(1, Respuesta);
        } else {
          const std::string n(nombre);
          const std::string* v = VariableInterna(n, false);
          if (!v) return Falla("Variable inexistente  " + n, l, inicio);
          item = *v;
        }
        // name[n]: the n-th character (1-based) of the value.
        Lector tras = l;
        std::string sig;
        std::size_t si;
        // The look ahead uses a copy: l moves only when "[" follows, so any other word stays for
        // the code below. A word that carried its own width takes no index.
        if (!conAncho && Palabra(tras, sig, si) && sig == "[") {
          const std::size_t cierre = Cierre(tras.t, tras.pos, '[', ']');
          const std::size_t fin = cierre == std::string_view::npos ? tras.t.size() : cierre;
          Lector idx = tras.Sub(tras.pos, fin);
          l.pos = cierre == std::string_view::npos ? tras.t.size() : cierre + 1;
          double d = 0;
          if (!Suma(idx, d)) return false;
          std::string resto;
          std::size_t ri;
          if (Palabra(idx, resto, ri)) return Falla("Esperabamos +,-,/,*,^ no  " + resto, idx, ri);
          // For "abc", an index of 2.9 is cut to 2 and gives "b", while 0 or 4 gives an empty
          // text, not an error. The range is tested on the double, before it becomes unsigned.
          const double k = std::trunc(d);
          item = (k >= 1 && k <= static_cast<double>(item.size())) ? item.substr(static_cast<std::size_t>(k) - 1, 1)
                                                                   : std::string();
        }
      } else {
        return Falla("Esperamos variable texto  " + w, l, inicio);
      }
    }
    if (!conAncho) {
      // A width written after a quoted text or an index: ":n" as its own word.
      Lector tras = l;
      std::string sig;
      std::size_t si;
      if (Palabra(tras, sig, si) && sig[0] == ':') {
        ancho = sig.substr(1);
        conAncho = true;
        l = tras;
      }
    }
    // The width acts on this item alone, not on the text joined so far.
    if (conAncho) Ancho(ancho, item);
    valor += item;
    if (Largo(valor, l, inicio)) return false;
    if (!Palabra(l, w, inicio)) return true;
    if (w != "+") return Falla("Esperabamos + no  " + w, l, inicio);
  }
}

bool xTraductor::ExpresionNumerica(Lector l, std::string& valor) {
  // Decimals: the number (or variable) after the last ":", 2 by default.
  int decimales = 2;
  // In "10/4:1" the operand reader drops the ":1" from the word "4:1", Suma gives 2.5, and the
  // suffix found here makes the result "2.5".
  const std::size_t dos = l.t.rfind(':');
  if (dos != std::string_view::npos) {
    const std::string spec = Trim(l.t.substr(dos + 1));
    double d = 2;
    bool leido = Numero(spec, d);
    if (!leido && !spec.empty() && EsNombre(spec[0])) {
      const std::string* v = VariableInterna(spec, false);
      leido = v && TryStrToFloat(*v, d);
    }
    // Decimals are kept within 0 to 18; a suffix that cannot be read as a number leaves the
    // default of 2.
    if (leido) decimales = !(d > 0) ? 0 : (d > 18 ? 18 : static_cast<int>(d));
  }
  double v = 0;
  if (!Suma(l, v)) return false;
  std::string w;
  std::size_t inicio;
  if (Palabra(l, w, inicio)) return Falla("Esperabamos +,-,/,*,^ no  " + w, l, inicio);
  valor = Formatea(v, decimales);
  return true;
}

// Works from left to right, so 10-4-3 gives 3. A word that is neither "+" nor "-" is put back, and
// the caller decides whether it is an error.
bool xTraductor::Suma(Lector& l, double& v) {
  if (!Producto(l, v)) return false;
  for (;;) {
    Lector antes = l;
    std::string w;
    std::size_t inicio;
    if (!Palabra(l, w, inicio)) return true;
    if (w != "+" && w != "-") {
      l = antes;
      return true;
    }
    double r = 0;
    if (!Producto(l, r)) return false;
    v = w == "+" ? v + r : v - r;
    if (!std::isfinite(v)) v = 0;
  }
}

bool xTraductor::Producto(Lector& l, double& v) {
  if (!Operando(l, v)) return false;
  for (;;) {
    Lector antes = l;
    std::string w;
    std::size_t inicio;
    if (!Palabra(l, w, inicio)) return true;
    // A ":n" that is a word by itself, as after ")", is the decimals suffix and takes no part in
    // the calculation.
    if (w[0] == ':') continue;
    // "^" shares the level of "*" and "/", so 2*3^2 gives 36. A sign belongs to its operand, so
    // -2^2 gives 4.
    if (w != "*" && w != "/" && w != "^") {
      l = antes;
      return true;
    }
    double r = 0;
    if (!Operando(l, r)) return false;
    if (w == "*") {
      v *= r;
    } else if (w == "/") {
      v = r == 0 ? 0 : v / r;  // a division by zero gives 0
    } else {
      v = std::pow(v, r);
    }
    if (!std::isfinite(v)) v = 0;  // a failed step gives 0
  }
}

bool xTraductor::Operando(Lector& l, double& v) {
  Nivel nivel(nivel_);
  std::string w;
  std::size_t inicio;
  // The result can be ignored: at the end of the text w is left empty, and the empty word is
  // reported below.
  Palabra(l, w, inicio);
  if (Profundo(l, inicio)) return false;
  if (w == "-") {
    // Each sign goes one call deeper, so "--5" gives 5 and a long run of signs meets the nesting
    // limit.
    if (!Operando(l, v)) return false;
    v = -v;
    return true;
  }
  if (w == "(") {
    const std::size_t c = Cierre(l.t, l.pos, '(', ')');
    const std::size_t fin = c == std::string_view::npos ? l.t.size() : c;
    Lector dentro = l.Sub(l.pos, fin);
    // The outer reader passes the ")" before the inside is evaluated through its own reader. The
    // inside must be used up, so "(1 2)" fails.
    l.pos = c == std::string_view::npos ? l.t.size() : c + 1;
    if (!Suma(dentro, v)) return false;
    std::string resto;
    std::size_t ri;
    if (Palabra(dentro, resto, ri)) return Falla("Esperabamos +,-,/,*,^ no  " + resto, dentro, ri);
    return true;
  }
  if (w.empty()) return Falla("Espera variable o número no  "_w, l, inicio);
  const std::string_view nombre = std::string_view(w).substr(0, w.find(':'));
  if (Digito(w[0]) || w[0] == '.') {
    if (!TryStrToFloat(nombre, v) || !std::isfinite(v)) return Falla("Error no es un número  \""_w + w + "\"", l, inicio);
    return true;
  }
  if (EsNombre(w[0])) {
    std::string texto;
    if (nombre == "yes") {
      texto.assign(1, Respuesta);
    } else {
      const std::string n(nombre);
      const std::string* p = VariableInterna(n, false);
      if (!p) return Falla("Error variable inexistente  " + w, l, inicio);
      texto = *p;
    }
    // A leading comparison sign in the value is blanked, so "<5" is converted as " 5".
    if (!texto.empty() && (texto[0] == '<' || texto[0] == '>')) texto[0] = ' ';
    // The name, not the value, goes into the message: values may be secrets.
    if (!TryStrToFloat(texto, v) || !std::isfinite(v)) return Falla("Error no es un número  \""_w + w + "\"", l, inicio);
    return true;
  }
  return Falla("Espera variable o número no  "_w + w, l, inicio);
}

// Evaluates one expression apart from a run: Error and PosError are put back, so a failure shows
// only in the returned value, and valor counts only when that is true. The reader holds a view, so
// the local copy must live until Expresion returns.
bool xTraductor::EvaluaTexto(std::string_view text, std::string& valor) {
  const std::string error = Error;
  const int pos = PosError;
  const std::string copia(text);
  Lector l;
  l.t = copia;
  l.base = ultimo_;
  const bool ok = Expresion(l, valor);
  Error = error;
  PosError = pos;
  return ok;
}

// Goes straight to Suma, so "a+b" adds here where EvaluaTexto would join, prefixes are not
// recognised, and the number is neither rounded nor formatted. A word left over after the sum
// makes it fail.
bool xTraductor::EvaluaNumero(std::string_view text, double& valor) {
  const std::string error = Error;
  const int pos = PosError;
  const std::string copia(text);
  Lector l;
  l.t = copia;
  l.base = ultimo_;
  bool ok = Suma(l, valor);
  std::string w;
  std::size_t inicio;
  if (ok && Palabra(l, w, inicio)) ok = false;
  Error = error;
  PosError = pos;
  return ok;
}
