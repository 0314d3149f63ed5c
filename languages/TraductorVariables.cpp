// Variables of the script language: script variables and their members,
// list lines, the date form, the pseudo-variables and the host's variables.
#include <cmath>

#include "foundation/Fechas.h"
#include "foundation/Tipos.h"
#include "languages/Traductor.h"
#include "platform/base/DateTime.h"
#include "platform/base/SysUtils.h"

// Names are matched in lower case, as Crea stores them. The result points at the object that
// variables_ owns, or is null for an unknown name.
xVarTexto* xTraductor::Variable(std::string_view name) {
  const auto it = indice_.find(AnsiLowerCase(name));
  return it == indice_.end() ? nullptr : variables_[it->second].get();
}

// Only a list variable gets a Lista, so callers must test Escalar before touching it. Creating a
// name again points the index at the new variable, while the old one stays in variables_.
xVarTexto& xTraductor::Crea(const std::string& name, bool escalar) {
  auto v = std::make_unique<xVarTexto>();
  v->Nombre = AnsiLowerCase(name);
  v->Escalar = escalar;
  if (!escalar) v->Lista = std::make_unique<TStringList>();
  // Taken before the push_back, the size is the position that the new variable is about to get.
  indice_[v->Nombre] = variables_.size();
  variables_.push_back(std::move(v));
  return *variables_.back();
}

std::string* xTraductor::Host(const std::string& name, bool escritura) {
  if (!LeeVariable) return nullptr;
  return LeeVariable.Code(LeeVariable.Data, name, escritura);
}

// Resolves a name in a fixed order: script variable, then host for a write, or date form,
// pseudo-variable and host for a read. The result may point at escrito_, which a later read
// overwrites, so a caller that reads again must copy it first.
std::string* xTraductor::VariableInterna(const std::string& name, bool escritura) {
  Nivel nivel(nivel_);
  if (nivel_ > 150) return nullptr;
  std::string n = AnsiLowerCase(name);
  std::string var, miembro;
  if (n.find('.') == std::string::npos) {
    var = std::move(n);
  } else {
    // The first ".." reads as "|.", then up to three fields; in the first
    // field "|" is "." again.
    if (const std::size_t dd = n.find(".."); dd != std::string::npos) n.replace(dd, 2, "|.");
    // "a.b.c" gives variable "a.b" and member "c"; "a.3" gives "a" and "3"; "a..3" becomes "a|.3"
    // and gives "a." and "3".
    const std::size_t p1 = n.find('.');
    std::string f1 = n.substr(0, p1);
    for (char& c : f1)
      if (c == '|') c = '.';
    std::string f2, f3;
    bool tres = false;
    if (p1 != std::string::npos) {
      const std::size_t p2 = n.find('.', p1 + 1);
      f2 = n.substr(p1 + 1, p2 == std::string::npos ? std::string::npos : p2 - p1 - 1);
      if (p2 != std::string::npos) {
        f3 = n.substr(p2 + 1);
        tres = true;
      }
    }
    if (tres) {
      var = f1 + "." + f2;
      miembro = f3;
    } else {
      var = f1;
      miembro = f2;
    }
  }
  const auto it = indice_.find(var);
  if (it != indice_.end()) {
    xVarTexto& v = *variables_[it->second];
    if (v.Escalar) {
      // A write to a scalar ignores the member and replaces the whole value.
      if (escritura || miembro.empty()) return &v.Valor;
      // For "12.5", entero is "12" and decimal is "5". Without a point, entero is the whole value
      // and decimal is empty.
      const std::size_t sep = v.Valor.find('.');
      if (miembro == "entero") {
        escrito_ = v.Valor.substr(0, sep);
      } else if (miembro == "decimal") {
        escrito_ = sep == std::string::npos ? std::string() : v.Valor.substr(sep + 1);
      } else {
        escrito_ = v.Valor;
      }
      return &escrito_;
    }
    // The bare list name and these command words are not lines, so they fall through to the steps
    // after the lookup.
    if (!miembro.empty() && miembro != "clear" && miembro != "add" && miembro != "load" && miembro != "save" &&
        miembro != "savefn") {
      if (miembro == "count") {
        escrito_ = IntToStr(static_cast<std::int64_t>(v.Lista->Count()));
        return &escrito_;
      }
      double d = 0;
      if (!EvaluaNumero(miembro, d)) return nullptr;
      const double k = std::trunc(d);
      if (k < 1 || k > static_cast<double>(v.Lista->Count())) return nullptr;
      return &(*v.Lista)[static_cast<std::size_t>(k) - 1];
    }
  }
  if (escritura) return Host(name, true);
  if (std::string* f = FormaFecha(name)) return f;
  if (std::string* s = Seudovariable(name)) return s;
  return Host(name, false);
}

// "_" format "." variable: an integer date written with the format.
std::string* xTraductor::FormaFecha(const std::string& name) {
  if (name.size() < 3 || name[0] != '_') return nullptr;
  const std::size_t punto = name.find('.', 1);
  if (punto == std::string::npos || punto + 1 >= name.size()) return nullptr;
  // "_dd/mm.x" splits into format "dd/mm" and variable "x"; the first point ends the format, so a
  // format cannot hold one.
  const std::string formato = AnsiLowerCase(name.substr(1, punto - 1));
  const std::string* v = VariableInterna(name.substr(punto + 1), false);
  if (!v) return nullptr;
  // Copied because v may point at escrito_, which is assigned below. A value that is not a
  // positive integer before its point is returned unchanged.
  std::string valor = *v;
  int fecha = 0;
  if (TryStrToInt(valor.substr(0, valor.find('.')), fecha) && fecha > 0) {
    const TDateTime instante = FechaToInstante(fecha);
    if (instante != 0) valor = FormatDateTime(formato, instante);
  }
  escrito_ = std::move(valor);
  return &escrito_;
}

std::string* xTraductor::Seudovariable(const std::string& name) {
  const std::size_t p1 = name.find('.');
  const std::string tipo = AnsiUpperCase(name.substr(0, p1));
  if (tipo == "TERMINAL") {
    escrito_ = GetTerminal();
    return &escrito_;
  }
  if (tipo == "IP") {
    escrito_ = ObtenerDatosPC();
    return &escrito_;
  }
  if (p1 == std::string::npos) return nullptr;
  const std::string resto = name.substr(p1 + 1);

  // x: a number stands for itself, anything else is a text expression.
  auto valorDe = [this](const std::string& x, std::string& out) {
    double d;
    if (Numero(x, d)) {
      out = x;
      return true;
    }
    return EvaluaTexto(x, out);
  };

  // BYTE counts from 1 and LINE from 0: "BYTE.2.345" gives "4". For these two, a position out of
  // range gives an empty text, not null.
  if (tipo == "BYTE" || tipo == "EXTRAE" || tipo == "LINE") {
    const std::size_t p2 = resto.find('.');
    if (p2 == std::string::npos) return nullptr;
    double d = 0;
    std::string x;
    if (!EvaluaNumero(resto.substr(0, p2), d) || !valorDe(resto.substr(p2 + 1), x)) return nullptr;
    const double k = std::trunc(d);
    std::string r;
    if (tipo == "BYTE") {
      if (k >= 1 && k <= static_cast<double>(x.size())) r = x.substr(static_cast<std::size_t>(k) - 1, 1);
    } else if (tipo == "EXTRAE") {
      const xVarTexto& sep = *variables_.front();  // the predefined "separador"
      const char c = sep.Valor.empty() ? '|' : sep.Valor[0];
      // Limited before the cast, since converting a double that does not fit in an int is
      // undefined.
      const int campo = k > 1e6 ? 1000000 : (k < -1e6 ? -1000000 : static_cast<int>(k));
      r = Rutinas::Extrae(x, campo, c);
    } else {
      const TStringList lineas(x);
      if (k >= 0 && k < static_cast<double>(lineas.Count())) r = lineas[static_cast<std::size_t>(k)];
    }
    escrito_ = std::move(r);
    return &escrito_;
  }
  if (tipo == "NONPREFIX" || tipo == "UPPER" || tipo == "LOWER" || tipo == "PREFIX" || tipo == "TIPODOC" ||
      tipo == "COL" || tipo == "ID0") {
    std::string x;
    if (!valorDe(resto, x)) return nullptr;
    if (tipo == "COL" || tipo == "ID0") return Host(AnsiLowerCase(tipo) + "." + x, false);
    std::string r;
    if (tipo == "NONPREFIX") {
      // Removes the first occurrence of each sign, wherever it stands: ">=10" gives "10", but
      // "a=b=c" gives "ab=c".
      for (char c : {'<', '>', '='})
        if (const std::size_t p = x.find(c); p != std::string::npos) x.erase(p, 1);
      r = Trim(x);
    } else if (tipo == "UPPER") {
      r = AnsiUpperCase(x);
    } else if (tipo == "LOWER") {
      r = AnsiLowerCase(x);
    } else if (tipo == "PREFIX") {
      // ">=10" gives ">="; a text made up of these signs alone comes back whole.
      r = x.substr(0, x.find_first_not_of("<=>"));
    } else {
      r = TipoDocumentoIdentificacion(x);
    }
    escrito_ = std::move(r);
    return &escrito_;
  }
  return nullptr;
}
