/*
 * Judges a patient's value against the lines of a reference definition and prints the ranges that
 * apply. A line first passes the group filter, then the type and the sex and age tests; only then
 * is the value compared with its limits or texts. EsPato gathers what the lines say into Marcas
 * and lets Decide pick one flag, while the interpretation functions need exactly one matching
 * line. TextoPato and TextosRef skip the value and format the limits. No state survives between
 * calls, since each one splits the definition again.
 */
#include "labcore/results/Referencias.h"

#include <cmath>
#include <exception>

#include "foundation/text/Banderas.h"
#include "foundation/Fechas.h"
#include "foundation/Tipos.h"
#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"

namespace Tipos {

namespace {

std::string Campo(std::string_view linea, int n) { return ExtraeCampo(linea, n, '\\'); }

// Sex characters with a category of their own: digits and 161..220.
bool SexoEspecial(char ch) {
  // Plain char may be signed, and then 161..220 would be negative and fail the comparison.
  const unsigned char c = static_cast<unsigned char>(ch);
  return (c >= '0' && c <= '9') || (c >= 161 && c <= 220);
}

// The first character of a sex code, or 'X' when it names no sex.
char NormalizaSexo(std::string_view sexo) {
  if (sexo.empty()) return 'X';
  const char c = sexo[0];
  // The comparison is case-sensitive, so "h" ends as 'X', just like an empty code.
  return (c == 'H' || c == 'M' || SexoEspecial(c)) ? c : 'X';
}

char Tipo(std::string_view linea) { return PrimoChar(Campo(linea, 7)); }

bool EsCensurado(std::string_view valor) {
  return !valor.empty() && (valor[0] == '<' || valor[0] == '>');
}

// Turns a conversion exception, an infinity or a NaN into false, so callers compare finite numbers
// only. The output may already be overwritten when the answer is false.
bool LeeNumero(std::string_view texto, double& v) {
  try {
    v = QuebradoToFloat(texto);
    return std::isfinite(v);
  } catch (const std::exception&) {
    return false;
  }
}

// Limits of a line: a missing or unreadable limit, or one beyond +-5e29, is absent.
struct Limites {
  double bajo, alto;
  bool hayBajo, hayAlto;
};

Limites LeeLimites(std::string_view linea) {
  Limites l;
  // The defaults lie past the 5e29 thresholds, so a field that does not convert comes out as
  // absent without a test of its own. Check the flag before using the number.
  l.bajo = StrToFloatDef(Campo(linea, 4), -1e30);
  l.alto = StrToFloatDef(Campo(linea, 5), 1e30);
  l.hayBajo = l.bajo > -5e29;
  l.hayAlto = l.alto < 5e29;
  return l;
}

// The value is one of the comma-separated normal texts (ignoring case).
bool EnTextos(std::string_view textos, std::string_view valor) {
  // The commas around both sides let whole entries match only: in "NEG,POS" the value "neg" is
  // found and "NE" is not. Entries are not trimmed, so a blank beside a comma counts.
  const std::string lista = "," + AnsiUpperCase(textos) + ",";
  return lista.find("," + AnsiUpperCase(valor) + ",") != std::string::npos;
}

// Calls f with every line of the definition that the group filter keeps.
template <typename F>
void RecorreLineas(std::string_view referencia, int grupo, F&& f) {
  // The tag is settled once for the whole definition. If the group appears nowhere in it the tag
  // is empty, and the untagged lines serve instead.
  const std::string tag = EtiquetaGrupo(referencia, grupo);
  const TStringList lineas(referencia);
  std::string linea;
  for (const std::string& l : lineas) {
    RevisaGrupo(l, tag, linea);
    if (!linea.empty()) f(linea);
  }
}

// Contributions of the lines to a result flag.
struct Marcas {
  // N lines set n, h, l or p; P lines set p inside their range and n outside it; R lines set
  // mayor, menor or r. Several can be set at once because lines may overlap.
  bool n = false, h = false, l = false, p = false, mayor = false, menor = false, r = false;
};

char Decide(const Marcas& m) {
  // A normal hit without a pathological one outweighs everything else, alarms included. When n and
  // p are both set, the direction marks decide, and P remains if there are none.
  if (m.n) {
    if (!m.p) return 'N';
    if (m.h && !m.l) return 'H';
    if (m.l && !m.h) return 'L';
    if (m.mayor && !m.menor && !m.l) return '>';
    if (m.menor && !m.mayor && !m.h) return '<';
    if (m.h && m.l) return 'I';
    return 'P';
  }
  // Alarms come before plain H and L, so h with mayor gives '>'. Marks that point both ways, such
  // as mayor with l, give I; a text alarm alone gives R.
  if (m.r || m.mayor || m.menor) {
    if (m.mayor && !m.menor && !m.l) return '>';
    if (m.menor && !m.mayor && !m.h) return '<';
    if ((m.menor && m.mayor) || (m.mayor && m.l) || (m.menor && m.h)) return 'I';
    return 'R';
  }
  // This is also the answer when no line applied or none had anything to say about the value.
  if (!m.p && !m.h && !m.l) return 'N';
  if (m.h && !m.l) return 'H';
  if (m.l && !m.h) return 'L';
  if (m.h && m.l) return 'I';
  return 'P';
}

// Hits of the interpretation lines of one type (I or Y) and the last hit's comment.
struct Aciertos {
  int n = 0;
  std::string comentario;
};

// Counts the matches instead of stopping at the first, because the callers accept a result only
// when n is 1; two overlapping lines therefore cancel each other.
Aciertos BuscaInterpretacion(std::string_view sexo, std::string_view edad, std::string_view valor,
                             std::string_view referencia, int grupo, char tipo) {
  Aciertos a;
  RecorreLineas(referencia, grupo, [&](const std::string& linea) {
    if (Tipo(linea) != tipo || !ComprobaSexoEdad(sexo, edad, linea)) return;
    if (ComprobaRangoI(valor, linea) != 'S') return;
    std::string comentario = Campo(linea, 8);
    // A line with a blank comment is not counted, so it cannot make another match ambiguous.
    if (Trim(comentario).empty()) return;
    ++a.n;
    a.comentario = std::move(comentario);
  });
  return a;
}

// Formats with a configured pattern, or with the default one when the
// configured pattern is empty or does not fit the arguments.
template <typename... A>
std::string ConPatron(const std::string& patron, std::string_view defecto, const A&... args) {
  if (!patron.empty()) {
    try {
      return Format(patron, args...);
    } catch (const std::exception&) {
    }
  }
  return Format(defecto, args...);
}

struct OpcionesTexto {
  bool ponPatos = false, primoCom = false;
  bool convierte = false;
  double factor = 1;
  int decimales = 2;
  std::string inferior, superior, rango, uds;
};

OpcionesTexto LeeOpciones(const TStringList* o) {
  OpcionesTexto op;
  if (!o) return op;
  op.ponPatos = banderas::EmpiezaPorSIgnorandoCaso(o->Values("PONPATOS"));
  op.primoCom = banderas::EmpiezaPorSIgnorandoCaso(o->Values("PRIMOCOM"));
  // A missing or unreadable factor reads as 1, which leaves the limits as written and DECIMALES
  // without effect.
  op.factor = StrToFloatDef(o->Values("FACTOR"), 1);
  // More than 1e-5 away from 1; 1.00001 itself (whose binary difference from 1
  // comes out a hair above 1e-5) converts nothing.
  op.convierte = std::fabs(op.factor - 1) - 1e-5 > 1e-12;
  op.decimales = StrToIntDef(Trim(o->Values("DECIMALES")), 2);
  op.inferior = Trim(o->Values("INFERIOR"));
  op.superior = Trim(o->Values("SUPERIOR"));
  op.rango = Trim(o->Values("RANGO"));
  op.uds = o->Values("UDS");
  return op;
}

void QuitaUltimoSalto(std::string& texto) {
  if (texto.size() >= 2 && texto.compare(texto.size() - 2, 2, "\r\n") == 0) texto.resize(texto.size() - 2);
}

}  // namespace

bool ComprobaSexoEdad(std::string_view sexo, std::string_view edad, std::string_view linea) {
  const char deLinea = NormalizaSexo(Campo(linea, 1));
  const char delPaciente = NormalizaSexo(sexo);
  // Special categories match only themselves: a patient without a recorded sex does not get a '3'
  // line, nor does a '3' patient get a general one. H and M lines do apply when the sex is
  // unknown.
  if (delPaciente == 'X' && SexoEspecial(deLinea)) return false;
  if (deLinea == 'X' && SexoEspecial(delPaciente)) return false;
  if (deLinea != 'X' && delPaciente != 'X' && deLinea != delPaciente) return false;

  const std::string desde = Trim(Campo(linea, 2));
  const std::string hasta = Trim(Campo(linea, 3));
  const std::string paciente = Trim(edad);
  // With no age to compare, the line applies whatever its age limits are.
  if ((desde.empty() && hasta.empty()) || paciente.empty()) return true;
  try {
    const int d = Dias(desde.empty() ? std::string_view("0d") : std::string_view(desde));
    const int h = Dias(hasta.empty() ? std::string_view("200a") : std::string_view(hasta));
    const int e = Dias(paciente);
    // The upper age is excluded, so a patient of "18a" falls in a line starting at 18a and not in
    // one ending there. An absent bound was replaced above by 0d or 200a.
    return d <= e && e < h;
  } catch (const std::exception&) {
    return false;
  }
}

char ComprobaRango(std::string_view valor, std::string_view linea) {
  std::string v(valor);
  char marca = '=';
  if (EsCensurado(v)) {
    marca = v[0];
    // The sign gives way to a blank so that the rest can be read as a number; marca keeps it for
    // the comparisons.
    v[0] = ' ';
  }
  double x;
  if (LeeNumero(v, x)) {
    const Limites lim = LeeLimites(linea);
    // A numeric value is never looked up in the normal texts, even when the line has no limits.
    if (!lim.hayBajo && !lim.hayAlto) return 'X';
    // A censored value is flagged only when its sign points away from the range. Against 10 - 30,
    // "<5" and "<10" give L and ">30" gives H, but ">5" and "<50" give N because the true value
    // may lie inside.
    if (lim.hayBajo && x < lim.bajo && marca != '>') return 'L';
    if (lim.hayAlto && x > lim.alto && marca != '<') return 'H';
    if (lim.hayBajo && x == lim.bajo && marca == '<') return 'L';
    if (lim.hayAlto && x == lim.alto && marca == '>') return 'H';
    return 'N';
  }
  const std::string textos = Trim(Campo(linea, 6));
  if (textos.empty()) return 'X';
  return EnTextos(textos, v) ? 'N' : 'P';
}

char ComprobaRangoI(std::string_view valor, std::string_view linea) {
  // A censored value has no exact position, so it never selects an interpretation line.
  if (EsCensurado(valor)) return 'N';
  double x;
  if (LeeNumero(valor, x)) {
    const Limites lim = LeeLimites(linea);
    if (!lim.hayBajo && !lim.hayAlto) return 'N';
    // Both limits are inclusive, and an absent one leaves that side open.
    const bool dentro = (!lim.hayBajo || lim.bajo <= x) && (!lim.hayAlto || x <= lim.alto);
    return dentro ? 'S' : 'N';
  }
  const std::string textos = Trim(Campo(linea, 6));
  if (textos.empty()) return 'N';
  return EnTextos(textos, valor) ? 'S' : 'N';
}

std::string EtiquetaGrupo(std::string_view referencia, int grupo) {
  if (grupo <= 0) return {};
  // The closing '#' keeps group 1 from matching a line tagged "#12#".
  const std::string tag = "#" + IntToStr(grupo) + "#";
  return referencia.find(tag) != std::string_view::npos ? tag : std::string();
}

void RevisaGrupo(std::string_view linea, std::string_view grupo, std::string& resultado) {
  // Built aside and assigned last, so linea may view the very text that resultado holds.
  std::string r;
  if (!grupo.empty()) {
    if (linea.substr(0, grupo.size()) == grupo) r = linea.substr(grupo.size());
  } else if (linea.empty() || linea[0] != '#') {
    r = linea;
  }
  resultado = std::move(r);
}

char EsPato(std::string_view sexo, std::string_view edad, std::string_view valor,
            std::string_view referencia, int grupo) {
  if (valor.empty() || valor == "-") return '-';
  Marcas m;
  RecorreLineas(referencia, grupo, [&](const std::string& linea) {
    const char tipo = Tipo(linea);
    if (tipo != 'N' && tipo != 'P' && tipo != 'R') return;
    if (!ComprobaSexoEdad(sexo, edad, linea)) return;
    const char c = ComprobaRango(valor, linea);
    if (c == 'X') return;
    switch (tipo) {
      case 'N':
        if (c == 'N') m.n = true;
        else if (c == 'H') m.h = true;
        else if (c == 'L') m.l = true;
        else m.p = true;
        break;
      case 'P':
        // Being outside a pathological range, on either side or by text, counts as normal.
        if (c == 'N') m.p = true;
        else m.n = true;
        break;
      default:  // R
        // A value within the alarm limits sets nothing, so an R line can raise an alarm but not
        // vouch for normality.
        if (c == 'H') m.mayor = true;
        else if (c == 'L') m.menor = true;
        else if (c == 'P') m.r = true;
        break;
    }
  });
  return Decide(m);
}

std::string Interpreta(std::string_view sexo, std::string_view edad, std::string_view valor,
                       std::string_view referencia, const TStringList* diccionario, int grupo) {
  if (valor.empty() || valor == "-") return {};
  Aciertos a = BuscaInterpretacion(sexo, edad, valor, referencia, grupo, 'I');
  // No match and several matches are treated alike: the value is returned unchanged.
  if (a.n != 1) return std::string(valor);
  // The pattern is translated before the value goes in, so the value is not part of the text given
  // to the dictionary.
  Traduce(diccionario, a.comentario);
  try {
    return Format(a.comentario, valor);
  } catch (const std::exception&) {
    return std::string(valor);
  }
}

std::string InterpretaComenta(std::string_view sexo, std::string_view edad, std::string_view valor,
                              std::string_view referencia, const TStringList* diccionario, int grupo) {
  if (valor.empty() || valor == "-") return {};
  Aciertos a = BuscaInterpretacion(sexo, edad, valor, referencia, grupo, 'Y');
  // Unlike Interpreta, failure here yields an empty text and not the value, and so does a pattern
  // that does not fit.
  if (a.n != 1) return {};
  Traduce(diccionario, a.comentario);
  try {
    return Format(a.comentario, valor);
  } catch (const std::exception&) {
    return {};
  }
}

std::string TextoPato(std::string_view sexo, std::string_view edad, std::string_view referencia,
                      const TStringList* opciones, const TStringList* diccionario, int grupo,
                      std::string* primerRango) {
  std::string primero;
  const OpcionesTexto op = LeeOpciones(opciones);
  // An unknown sex or age lets lines for different patients through, so each printed line must
  // then say whom it is for.
  const bool sexoDesconocido = NormalizaSexo(sexo) == 'X';
  const bool edadDesconocida = Trim(edad).empty();
  std::string resultado;

  RecorreLineas(referencia, grupo, [&](const std::string& linea) {
    const char tipo = Tipo(linea);
    if (tipo != 'N' && !(op.ponPatos && tipo == 'P')) return;
    if (!ComprobaSexoEdad(sexo, edad, linea)) return;
    const char* marca = tipo == 'P' ? "*" : "";

    std::string bajo = Campo(linea, 4), alto = Campo(linea, 5);
    const std::string textos = Campo(linea, 6);
    if (op.convierte) {
      double x;
      // Only limits that read as numbers are converted: with factor 0.5 and 2 decimals "10"
      // becomes "5.00", and other text stays as it is.
      if (TryStrToFloat(bajo, x)) bajo = Format("%.*f", op.decimales, op.factor * x);
      if (TryStrToFloat(alto, x)) alto = Format("%.*f", op.decimales, op.factor * x);
    }

    std::string parte;
    std::string rango;
    if (bajo.empty() && alto.empty()) {
      if (!textos.empty()) parte = "=" + textos;
    } else if (bajo.empty()) {
      parte = ConPatron(op.inferior, "(Inf. %s)", alto);
      rango = "0:" + alto;
    } else if (alto.empty()) {
      parte = ConPatron(op.superior, "(Sup. %s)", bajo);
      rango = bajo + ":-";
    } else {
      parte = ConPatron(op.rango, "(%s - %s)", bajo, alto);
      rango = bajo + ":" + alto;
    }
    // Lines with texts only leave rango empty, so a later line with limits can still supply the
    // first range.
    if (primero.empty()) primero = rango;

    std::string comentario = Trim(Campo(linea, 8));
    if (diccionario && !comentario.empty()) {
      const std::string traducido = diccionario->Values(comentario);
      if (!traducido.empty()) comentario = traducido;
    }
    if (parte.empty() && comentario.empty()) return;

    std::string calificativo;
    if (!op.uds.empty() && !parte.empty()) calificativo += " " + op.uds;
    if (sexoDesconocido) {
      const std::string nombre = SexoToStrT(diccionario, Campo(linea, 1));
      if (!nombre.empty()) calificativo += " " + nombre;
    }
    if (edadDesconocida) {
      // PRIMOCOM moves the comment ahead of the ages, so it acts only when the age is unknown.
      // Clearing it prevents a second printing at the end.
      if (op.primoCom) {
        calificativo += " " + comentario;
        comentario.clear();
      }
      const std::string desde = Trim(Campo(linea, 2)), hasta = Trim(Campo(linea, 3));
      if (!desde.empty() && hasta.empty())
        calificativo += " > " + EdadToStrT(diccionario, desde);
      else if (desde.empty() && !hasta.empty())
        calificativo += " < " + EdadToStrT(diccionario, hasta);
      else if (!desde.empty())
        calificativo += " " + EdadToStrT(diccionario, desde) + " - " + EdadToStrT(diccionario, hasta);
    }
    // A line with nothing but a comment prints as "= comment".
    if (!comentario.empty() && parte.empty()) parte = "=";
    // Trim removes the blank left by an empty comment before the mark is attached. Limits 10 and
    // 30 with units mg/dL, for a known sex and age, give "(10 - 30) mg/dL".
    resultado += Trim(parte + calificativo + " " + comentario) + marca + "\r\n";
  });
  QuitaUltimoSalto(resultado);
  if (primerRango) *primerRango = std::move(primero);
  return resultado;
}

std::string TextosRef(std::string_view sexo, std::string_view edad, std::string_view referencia) {
  const TStringList lineas(referencia);
  std::string resultado;
  for (const std::string& linea : lineas) {
    // There is no group argument here, so tagged lines are left out whatever their group.
    if (!linea.empty() && linea[0] == '#') continue;
    if (Tipo(linea) != 'N' || !ComprobaSexoEdad(sexo, edad, linea)) continue;
    const std::string bajo = Campo(linea, 4), alto = Campo(linea, 5);
    std::string texto;
    if (alto.empty())
      texto = "( Sup. " + bajo + " )";
    else if (!bajo.empty())
      texto = "( " + bajo + " - " + alto + " )";
    else
      texto = "( Inf " + alto + " )";
    resultado += Trim(texto + " " + Campo(linea, 8)) + "\r\n";
  }
  QuitaUltimoSalto(resultado);
  return resultado;
}

}  // namespace Tipos
