// Statements of the script language: exit, blocks, if/elseif/else, while,
// comments, assignments, declarations, function calls and list methods.
#include <exception>

#include "foundation/Log.h"
#include "languages/Traductor.h"
#include "platform/text/Cp1252.h"
#include "platform/base/SysUtils.h"

// The variable "separador" exists before any script runs, so scripts can read it without declaring
// it.
xTraductor::xTraductor() { Crea("separador", true).Valor = "|"; }

xTraductor::~xTraductor() = default;

// Runs one script from its start. Error, position, loop count and nesting are reset, but variables
// and the output list are not, so they carry over between runs. Every reader is a view into the
// local copy, which lives until the run ends.
bool xTraductor::Traduce(std::string_view script, bool resultadoExit) {
  Error.clear();
  PosError = 0;
  vueltas_ = 0;
  nivel_ = 0;
  const std::string texto(script);
  Lector l;
  l.t = texto;
  Estado e;
  try {
    e = Ejecuta(l);
  } catch (const std::exception& ex) {
    // A host callback or a file operation that raised: the run stops there.
    Error = ex.what();
    PosError = static_cast<int>(ultimo_ + 1);
    e = Estado::Fallo;
  }
  // After an exit the caller chooses the result, and Error still holds "Exit", which tells it from
  // a normal end.
  if (e == Estado::Salir) return resultadoExit;
  return e == Estado::Ok;
}

// Runs the statements of one block on its own copy of the reader. The first state other than Ok
// ends it and is handed up, so an exit inside nested blocks ends the whole script.
xTraductor::Estado xTraductor::Ejecuta(Lector l) {
  Nivel nivel(nivel_);
  if (Profundo(l, l.pos)) return Estado::Fallo;
  std::string w;
  std::size_t inicio;
  while (Palabra(l, w, inicio)) {
    const Estado e = Sentencia(l, w, inicio);
    if (e != Estado::Ok) return e;
  }
  return Estado::Ok;
}

xTraductor::Estado xTraductor::Sentencia(Lector& l, const std::string& w, std::size_t inicio) {
  // On entry l stands just after w, and a branch that returns Ok leaves it after what it consumed.
  // Keywords are tested before names, so a variable called "if" cannot be assigned.
  const std::string lw = AnsiLowerCase(w);
  if (lw == "exit") {
    Error = "Exit";
    RegLOG().Registra("Encontrado exit finalizamos proceso");
    return Estado::Salir;
  }
  if (w == "{") {
    const std::size_t c = Cierre(l.t, l.pos, '{', '}');
    const std::size_t fin = c == std::string_view::npos ? l.t.size() : c;
    const Lector dentro = l.Sub(l.pos, fin);
    l.pos = c == std::string_view::npos ? l.t.size() : c + 1;
    return Ejecuta(dentro);
  }
  if (lw == "if") return Si(l);
  if (lw == "while") return Mientras(l, inicio);
  if (lw == "case" || w == ";") return Estado::Ok;
  if (w == "/") {
    // "/" is a word by itself, so the second character of a comment mark is looked up directly,
    // with no blanks allowed between.
    const char sig = l.pos < l.t.size() ? l.t[l.pos] : '\0';
    if (sig == '/') {
      const std::size_t e = l.t.find_first_of("\r\n", l.pos);
      l.pos = e == std::string_view::npos ? l.t.size() : e;
      return Estado::Ok;
    }
    if (sig == '*') {
      const std::size_t e = l.t.find("*/", l.pos + 1);
      l.pos = e == std::string_view::npos ? l.t.size() : e + 2;
      return Estado::Ok;
    }
    Falla("Carácter / incorrecto"_w, l, inicio);
    return Estado::Fallo;
  }
  const char c0 = cp1252::Upper(w[0]);
  if (c0 < 'A' || c0 > 'Z') {
    Falla("Esperamos asignación  "_w + w, l, inicio);
    return Estado::Fallo;
  }
  return Asignacion(l, w, inicio);
}

// A name at the start of a statement: declaration, assignment, function call
// or list method.
xTraductor::Estado xTraductor::Asignacion(Lector& l, const std::string& name, std::size_t inicio) {
  const std::string lname = AnsiLowerCase(name);
  const bool conPunto = name.find('.') != std::string::npos;
  std::string op;
  std::size_t opInicio;
  // The operator is read on a copy, so l still stands right after the name when a function or list
  // method has to read its own "(".
  Lector despues = l;
  Palabra(despues, op, opInicio);

  if (!conPunto && op == "=") {
    // A second look ahead for "x = new var": if the word is not "new", tras is dropped and the
    // expression is read from despues.
    Lector tras = despues;
    std::string w;
    std::size_t wi;
    Palabra(tras, w, wi);
    if (AnsiSameText(w, "new")) {
      if (Variable(lname)) {
        Falla("Ya existe variable  " + name, l, inicio);
        return Estado::Fallo;
      }
      Palabra(tras, w, wi);
      const std::string lw = AnsiLowerCase(w);
      if (lw != "text" && lw != "var") {
        Falla("No podemos asignar  " + name, l, inicio);
        return Estado::Fallo;
      }
      Crea(lname, lw == "var");
      l = tras;
      return Estado::Ok;
    }
  }

  if (VariableInterna(name, true)) {
    if (op != "=" && op != "+=") {
      Falla("Esperamos asignador  " + op, despues, opInicio);
      return Estado::Fallo;
    }
    // The value ends at the first ";" outside quotes and comments, or at the end of the block when
    // there is none.
    const std::size_t fin = FinSentencia(despues.t, despues.pos, false);
    const Lector expr = despues.Sub(despues.pos, fin);
    l.pos = fin < l.t.size() ? fin + 1 : fin;
    std::string valor;
    if (!Expresion(expr, valor)) return Estado::Fallo;
    // The storage is taken again: the expression may have moved computed values.
    std::string* destino = VariableInterna(name, true);
    if (!destino) return Estado::Ok;
    if (op == "=") {
      *destino = std::move(valor);
    } else {
      // Tested before appending, so on failure the variable keeps its old value.
      if (destino->size() + valor.size() > LimiteTexto) {
        Falla("Texto demasiado largo", l, inicio);
        return Estado::Fallo;
      }
      *destino += valor;
    }
    return Estado::Ok;
  }

  // Variables were tried first, so a variable with the name of a function hides it here.
  if (EsFuncion(lname)) return LlamaFuncion(l, lname, name, inicio);
  if (conPunto) return MetodoLista(l, name, inicio);
  Falla("No podemos asignar  " + name, l, inicio);
  return Estado::Fallo;
}

// The body of if, elseif, else and while: a braced block or one statement up
// to and including its ";". The reading goes on after it.
bool xTraductor::Cuerpo(Lector& l, Lector& cuerpo) {
  std::string w;
  std::size_t inicio;
  if (!Palabra(l, w, inicio)) {
    cuerpo = l.Sub(l.pos, l.pos);
    return true;
  }
  if (w == "{") {
    const std::size_t c = Cierre(l.t, l.pos, '{', '}');
    const std::size_t fin = c == std::string_view::npos ? l.t.size() : c;
    cuerpo = l.Sub(l.pos, fin);
    l.pos = c == std::string_view::npos ? l.t.size() : c + 1;
    return true;
  }
  // Nested braces belong to the statement: in "if (a) if (b) { c; d; }" the body of the first if
  // runs up to the "}", not to the ";" after c.
  const std::size_t fin = FinSentencia(l.t, inicio, true);
  const std::size_t hasta = fin < l.t.size() ? fin + 1 : fin;
  cuerpo = l.Sub(inicio, hasta);
  l.pos = hasta;
  return true;
}

namespace {
std::string SinParentesis() { return "Esperamos ( para comparación"_w; }
}  // namespace

xTraductor::Estado xTraductor::Si(Lector& l) {
  // Once hecho is set, the rest of the chain is still read, so that l ends up behind it, but
  // nothing more of it runs.
  bool hecho = false;
  bool primera = true;
  for (;;) {
    std::string w;
    std::size_t inicio;
    if (!primera) {
      // The word after a branch may belong to the next statement; if it is neither else nor
      // elseif, the reader goes back to before it.
      Lector antes = l;
      Palabra(l, w, inicio);
      const std::string lw = AnsiLowerCase(w);
      if (lw == "else") {
        Lector cuerpo;
        Cuerpo(l, cuerpo);
        return hecho ? Estado::Ok : Ejecuta(cuerpo);
      }
      if (lw != "elseif") {
        l = antes;
        return Estado::Ok;
      }
    }
    primera = false;
    Palabra(l, w, inicio);
    if (w != "(") {
      Falla(SinParentesis(), l, inicio);
      return Estado::Fallo;
    }
    const std::size_t c = Cierre(l.t, l.pos, '(', ')');
    const std::size_t fin = c == std::string_view::npos ? l.t.size() : c;
    const Lector cond = l.Sub(l.pos, fin);
    l.pos = c == std::string_view::npos ? l.t.size() : c + 1;
    Lector cuerpo;
    // The body is cut out before the condition is evaluated, so l is past it whether or not it
    // runs.
    Cuerpo(l, cuerpo);
    if (hecho) continue;  // a branch already ran: later conditions are not evaluated
    bool v = false;
    if (!Condicion(cond, v)) return Estado::Fallo;
    if (v) {
      hecho = true;
      const Estado e = Ejecuta(cuerpo);
      if (e != Estado::Ok) return e;
    }
  }
}

xTraductor::Estado xTraductor::Mientras(Lector& l, std::size_t inicioWhile) {
  std::string w;
  std::size_t inicio;
  Palabra(l, w, inicio);
  if (w != "(") {
    Falla(SinParentesis(), l, inicio);
    return Estado::Fallo;
  }
  const std::size_t c = Cierre(l.t, l.pos, '(', ')');
  const std::size_t fin = c == std::string_view::npos ? l.t.size() : c;
  const Lector cond = l.Sub(l.pos, fin);
  l.pos = c == std::string_view::npos ? l.t.size() : c + 1;
  Lector cuerpo;
  Cuerpo(l, cuerpo);
  // vueltas_ is reset only by Traduce, so all loops of a run, nested ones included, share one
  // limit. The count rises before each test of the condition: a limit of 100 lets a single loop
  // run its body 99 times and then end normally. A limit of 0 or less turns the check off.
  for (;;) {
    // The desktop program let its message queue run here; this process has
    // none, but it must not loop for ever either.
    if (LimiteVueltas > 0 && ++vueltas_ > LimiteVueltas) {
      Falla("Demasiadas vueltas en while", l, inicioWhile);
      return Estado::Fallo;
    }
    bool v = false;
    if (!Condicion(cond, v)) return Estado::Fallo;
    if (!v) return Estado::Ok;
    // Ejecuta takes the reader by value, so each turn starts again at the beginning of the body.
    const Estado e = Ejecuta(cuerpo);
    if (e != Estado::Ok) return e;
  }
}
