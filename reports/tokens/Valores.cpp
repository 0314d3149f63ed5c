// The texts of a result line: value, units, pathological mark, reference
// values and title, with the small helpers they use (Greek letters, units
// with superscripts, unit factors, the count of printed values), and the
// report's mail and PDF parameters expanded.
#include <cmath>

#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "labcore/AjustesProceso.h"
#include "labcore/Nucleus.h"
#include "labcore/results/Referencias.h"
#include "languages/Traductor.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"
#include "reports/builder/Estados.h"
#include "reports/builder/FichasInforme.h"
#include "reports/builder/state/CursorInforme.h"
#include "reports/builder/state/EncargoInforme.h"
#include "reports/builder/state/FirmantesInforme.h"
#include "reports/builder/state/ImpresionesInforme.h"
#include "reports/builder/state/LineasInforme.h"
#include "reports/builder/state/SalidaInforme.h"
#include "reports/builder/state/TextosInforme.h"
#include "reports/tokens/Formulas.h"
#include "reports/tokens/Valores.h"

namespace {

// Tries the configured pattern first and the fallback when that is empty or makes Format throw
// EConvertError. The fallback runs outside the try, so it has to be a valid pattern with one
// string placeholder: an error in it reaches the caller.
std::string FormatoSeguro(const std::string& pattern, const std::string& fallback, const std::string& text) {
  if (!pattern.empty()) {
    try {
      return Format(pattern, text);
    } catch (const EConvertError&) {
      // A configured pattern the formatter refuses: the built-in one.
    }
  }
  return Format(fallback, text);
}

// A parameter expanded by a short-lived expander whose tokens the handler
// answers. The value is one line: an address or a file name, without the
// line end the expander writes after it.
std::string ExpandeParametro(const TextosInforme& textos, const TParserToken& tokens, const std::string& param) {
  const std::string v = textos.BuscaParam(param);
  if (v.empty()) return "";
  TParser aux;
  aux.OnToken = tokens;
  aux.Plantilla().Add(v);
  aux.Parse();
  std::string r = aux.Documento();
  // The size test comes first because size() - 2 would wrap on a shorter text. One line end is
  // cut; line ends inside the value stay.
  if (r.size() >= 2 && r.compare(r.size() - 2, 2, "\r\n") == 0) r.resize(r.size() - 2);
  return r;
}

// The current line's value interpreted against its reference lines, in its
// unit factor (of the UI units with ui); the line's comment is the accepting
// comment line when it has none. Empty without line or, with ui, without UI
// units; the PENDIENTE text for a line without value.
std::string ValorDeLinea(const TNucleus& nucleo, const TextosInforme& textos, LineasInforme& lineas, bool ui) {
  tItemPrueba* it = lineas.ItemActual;
  if (it == nullptr) return "";
  // Tested before ConValor, so a line without UI units leaves its UI column empty instead of
  // showing the PENDIENTE text there.
  if (ui && it->UI.empty()) return "";
  if (!it->ConValor) return Tipos::TrataHTML(textos.BuscaParam("PENDIENTE"));
  const std::string sexo = fichas::SexoPaciente(nucleo, textos), edad = fichas::EdadPaciente(nucleo, textos);
  const std::string r = Tipos::Interpreta(sexo, edad, it->Valor, it->Items, &textos.Diccionario, it->Grupo);
  // A side effect the callers share: the comment is stored in the line, not returned. HazUnidades
  // also comes through here, so it can fill Comentario before HazResultado or HazValRef reads it.
  // A comment already present is kept.
  if (it->Comentario.empty())
    it->Comentario = Tipos::InterpretaComenta(sexo, edad, it->Valor, it->Items, &textos.Diccionario, it->Grupo);
  return valores::HazFactor(nucleo, lineas, r, ui);
}

}  // namespace

// One pass with a small state: a marker opens a tag, the digits right after it stay inside, and
// the first other character closes it. "10^3/uL" gives 10, a raised 3, then "/uL" on the normal
// line.
std::string TrataUnidades(const std::string& text) {
  const std::string t = Trim(text);
  std::string out;
  enum { Nada, Sup, Sub } modo = Nada;
  for (char c : t) {
    const bool digito = c >= '0' && c <= '9';
    // The open tag is closed before the character itself is looked at, so a marker that follows
    // digits, as in "a_2^3", closes the subscript before the superscript opens and the two do not
    // nest.
    if (modo == Sup && !digito) {
      out += "</sup>";
      modo = Nada;
    } else if (modo == Sub && !digito) {
      out += "</sub>";
      modo = Nada;
    }
    if (c == '^') {
      out += "<sup>";
      modo = Sup;
    } else if (c == '_') {
      out += "<sub>";
      // The unsigned cast keeps accented letters and other bytes above 127, which are negative
      // where char is signed and would fail the test. Control characters, quotes, ampersands and
      // angle brackets are dropped, not escaped, so the tags in the result are the ones added
      // here.
      modo = Sub;
    } else if (static_cast<unsigned char>(c) >= 32 && c != '"' && c != '&' && c != '<' && c != '>') {
      out += c;
    }
  }
  // A text that ends in digits, such as "m^2", meets no character that would close its tag inside
  // the loop.
  if (modo == Sup) out += "</sup>";
  if (modo == Sub) out += "</sub>";
  return out;
}

namespace valores {

// The text is escaped first and the font tags are added afterwards; the other way round the tags
// would be escaped too. s marks where the text not yet copied begins, and an opening bracket
// flushes up to itself and moves s onto it.
std::string TrataAlfa(const std::string& text) {
  static const std::pair<const char*, char> letras[] = {
      {"alfa", 'a'}, {"beta", 'b'}, {"gamma", 'g'}, {"delta", 'd'}, {"micro", 'm'}};
  const std::string t = Tipos::TrataHTML(text);
  std::string out;
  std::size_t s = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '[') {
      out.append(t, s, i - s);
      s = i;
    } else if (t[i] == ']') {
      // The minimum keeps the length from wrapping when nothing precedes the bracket: at the
      // second closing bracket of "[alfa]]" s equals i, so from is i and the name is empty.
      const std::size_t from = std::min(s + 1, i);
      const std::string name = Trim(t.substr(from, i - from));
      bool hecho = false;
      for (const auto& [n, l] : letras)
        if (AnsiSameText(name, n)) {
          out += std::string("<font face=\"Symbol\">") + l + "</font>";
          hecho = true;
          break;
        }
      if (!hecho) out += name;
      s = i + 1;
    }
  }
  // The tail after the last bracket. A bracket that is never closed stays in the text, since s
  // still points at it.
  if (s < t.size()) out.append(t, s, std::string::npos);
  return out;
}

std::string HazFactor(const TNucleus& nucleo, const LineasInforme& lineas, const std::string& valor, bool ui) {
  if (lineas.ItemActual == nullptr) return valor;
  double factor = ui ? lineas.ItemActual->FactorUI : lineas.ItemActual->Factor;
  int decimales = ui ? lineas.ItemActual->DecimalesUI : lineas.ItemActual->Decimales;
  if (nucleo.USADECIMAL) {
    factor = 1.0;
    decimales = lineas.ItemActual->DecimalesUI;
  }
  // Within 0.00001 of factor 1 the value goes out as it was written, with its own digits.
  // USADECIMAL still reformats it when the UI decimals are not negative: "5.10" with one decimal
  // becomes "5.1".
  if (!(std::fabs(factor - 1.0) > 0.00001 || (nucleo.USADECIMAL && decimales >= 0))) return valor;
  std::string v = valor;
  char censura = 0;
  // A value beyond a measuring limit keeps its sign: it is blanked for the conversion and put back
  // at the end. "<0.5" with factor 10 and one decimal gives "<5.0".
  if (!v.empty() && (v[0] == '<' || v[0] == '>')) {
    censura = v[0];
    v[0] = ' ';
  }
  double x = 0;
  // Texts that are no number return the untouched argument, not v, whose sign may have been
  // blanked.
  if (!TryStrToFloat(Trim(v), x)) return valor;
  // The small addition lifts results lying on a rounding tie: 0.25 with factor 0.5 and two
  // decimals is 0.125001 here and prints as 0.13. A negative number of decimals counts as 0.
  std::string out = Format("%.*f", decimales < 0 ? 0 : decimales, x * factor + 0.000001);
  return censura ? std::string(1, censura) + out : out;
}

void MarcaImpresa(TNucleus& nucleo, ImpresionesInforme& impresas, LineasInforme& lineas, const std::string& key) {
  // "GLU@S1@X" gives code "GLU" and sample "S1". A key with no "@", or with an empty sample, is
  // searched by its code alone.
  const std::size_t a1 = key.find('@');
  const std::string code = key.substr(0, a1);
  std::string sample;
  if (a1 != std::string::npos) {
    const std::size_t a2 = key.find('@', a1 + 1);
    sample = key.substr(a1 + 1, a2 == std::string::npos ? std::string::npos : a2 - a1 - 1);
  }
  // The search has to come before nucleo.Actual is read, as the row is taken from there. A key
  // that finds nothing leaves both the list and the line's counter as they were.
  const int i = nucleo.BuscaPrueba(sample.empty() ? code : code + "@" + sample);
  if (i <= 0 || nucleo.Actual == nullptr) return;
  const tResultado& r = *nucleo.Actual;
  // The printed list names the stored result row, as item loading does.
  const std::string impresa = r.PRUEBA + "@" + r.MUESTRA;
  // IndexOf keeps a row from being listed twice. The counter below goes up even for a row already
  // listed or already reported.
  if (!estados::Informado(r.STATUS) && impresas.ListaImpresos.IndexOf(impresa) < 0) impresas.ListaImpresos.Add(impresa);
  if (lineas.ItemActual != nullptr) ++lineas.ItemActual->Veces;
}

// The steps depend on their order: script and dictionary work on plain text, TrataHTML then
// escapes it, and what follows adds markup. A step moved across the escaping would either lose its
// tags or let plain text through as markup.
std::string HazResultado(TNucleus& nucleo, const TextosInforme& textos, const EncargoInforme& encargo,
                         const CursorInforme& cursor, LineasInforme& lineas, ImpresionesInforme& impresas,
                         FirmantesInforme& firmantes, bool ui, bool completo,
                         const std::function<std::string()>& germenes) {
  std::string r = ValorDeLinea(nucleo, textos, lineas, ui);
  tItemPrueba* it = lineas.ItemActual;
  // Pending lines leave here, and so do calls without completo. They skip the script, the
  // dictionary and the formats, and are not counted as printed.
  if (!completo || it == nullptr || !it->ConValor || (ui && it->UI.empty())) return r;
  const std::string sexo = fichas::SexoPaciente(nucleo, textos), edad = fichas::EdadPaciente(nucleo, textos);
  // With table width 0 the comment takes the place of an empty value. MODORESULTADO 1 further down
  // needs a width above 0, so the two cannot both place the comment in one call.
  if (cursor.AnchoTabla == 0 && it->Comentarios <= 0 && r.empty()) {
    r = Tipos::LimpiaTexto(it->Comentario);
    --it->Comentarios;
  }
  // The script is the parameter named by the line's key plus ".#", for example "GLU@S1.#".
  const std::string guion = textos.BuscaParam(it->Clave + ".#");
  if (!guion.empty()) {
    xTraductor script;
    // The lambda captures nothing, so the line state travels through Data and is cast back here.
    // It is valid because script lives shorter than lineas.
    script.LeeVariable.Code = [](void* data, const std::string& name, bool escritura) {
      return formulas::Datos(*static_cast<LineasInforme*>(data), name, escritura);
    };
    script.LeeVariable.Data = &lineas;
    // Loaded before the run so the script starts from the present text. It is read back when
    // Traduce succeeds; after a failure r stays as it was and the error goes to the log.
    lineas.ResultadoScript = r;
    if (script.Traduce(guion, false))
      r = lineas.ResultadoScript;
    else
      RegLOG().Registra("guion de " + it->Clave + ": " + script.Error);
  }
  // The whole text is the key, looked up before escaping. An empty translation leaves the text
  // alone.
  const std::string traducido = textos.Diccionario.Values(r);
  if (!r.empty() && !traducido.empty()) r = traducido;
  r = Tipos::TrataHTML(r);
  // Added after the escaping, so markup in the germ list survives.
  if (it->Tipo == 'M' && StrToIntDef(textos.BuscaParam("ANTIBIOGRAMA"), 0) == 3) r += germenes();
  if (encargo.MarcaPatologicos) {
    const std::string patologicos = textos.BuscaParam("PATOLOGICOS");
    if (!patologicos.empty()) {
      // Judged on the stored value, not on r, so a script or a translation does not change the
      // flag.
      const char flag = Tipos::EsPato(sexo, edad, it->Valor, it->Items, it->Grupo);
      if (std::string_view("<>HLPR").find(flag) != std::string_view::npos)
        r = FormatoSeguro(patologicos, "<B>%s</B>", r);
      // The laboratory note needs MarcaPatologicos and a PATOLOGICOS pattern, but not an abnormal
      // flag: it stands beside the flag test, not inside it.
      if (!it->Centro.empty() && !textos.BuscaParam("EXTERNO").empty()) {
        // With ExternoFijo the list names bare test codes: the line key
        // without its sample.
        const bool porPrueba = AjustesProceso.ExternoFijo;
        if (FirmantesInforme::Externo* e =
                firmantes.BuscaExterno(porPrueba ? it->Clave.substr(0, it->Clave.find('@')) : it->Centro)) {
          const std::string formato = textos.BuscaParam("FLAGEXTERNO");
          if (!formato.empty()) {
            // Zero means no number yet. The entry gets one more than the highest in use, so with
            // notes 1 and 2 given the next is 3. The number stays in the entry, and later lines of
            // the same one repeat it.
            if (e->nota == 0) {
              int mayor = 0;
              for (const FirmantesInforme::Externo& x : firmantes.Externos) mayor = std::max(mayor, x.nota);
              e->nota = mayor + 1;
            }
            try {
              r = Format(formato, r, e->nota);
            } catch (const EConvertError&) {
              r = Format("%s <sup>(%d)</sup>", r, e->nota);
            }
          }
        }
      }
    }
  }
  const int modo = StrToIntDef(textos.BuscaParam("MODORESULTADO"), 0);
  if (modo == 1) {
    if (cursor.AnchoTabla > 0 && it->Comentarios <= 0 && !it->Comentario.empty()) {
      if (!r.empty()) r += "&nbsp;<br>&nbsp;";
      r += Tipos::TrataHTML(Tipos::LimpiaTexto(it->Comentario));
      --it->Comentarios;
    }
  } else if (modo == 2) {
    // Short comments go in parentheses after the value: 13 bytes still fit, 14 do not. The
    // comparison with a blank turns away an empty value and a lone blank. Clearing the comment
    // keeps it from being shown again later.
    if (!it->Comentario.empty() && it->Comentario.size() < 14 && it->Comentario.find('*') == std::string::npos &&
        r > " ") {
      r += " (" + Tipos::TrataHTML(Tipos::LimpiaTexto(it->Comentario)) + ")";
      it->Comentario.clear();
    }
  }
  // When Clave already holds a sample, Muestra lands in the third field, which MarcaImpresa
  // ignores; otherwise it is the sample.
  MarcaImpresa(nucleo, impresas, lineas, it->Clave + "@" + it->Muestra);
  return r;
}

std::string HazUnidades(const TNucleus& nucleo, const TextosInforme& textos, LineasInforme& lineas, bool ui) {
  tItemPrueba* it = lineas.ItemActual;
  if (it == nullptr || !it->ConValor) return "";
  const std::string u = ui ? it->UI : it->Unidades;
  if (u.empty()) return "";
  const std::string v = ValorDeLinea(nucleo, textos, lineas, ui);
  // Decided on the converted value, not the stored one: "12.5" gets its units, a word such as
  // "NEG" does not.
  if (v.empty() || v.back() < '0' || v.back() > '9') return "";
  return TrataUnidades(u);
}

std::string HazPatologico(const TNucleus& nucleo, const TextosInforme& textos, LineasInforme& lineas) {
  tItemPrueba* it = lineas.ItemActual;
  if (it == nullptr || !it->ConValor) return "";
  // BuscaParam turns "-" into empty text: MARCAS "-" switches the marks off.
  const std::string marcas = textos.BuscaParam("MARCAS");
  if (marcas.empty()) return "";
  const char flag = Tipos::EsPato(fichas::SexoPaciente(nucleo, textos), fichas::EdadPaciente(nucleo, textos), it->Valor, it->Items, it->Grupo);
  // Fields are separated by bars and counted from 1. With MARCAS "*|+|-|||" the flag ">" finds
  // field 5 empty and takes "+", while "R" finds field 4 empty and ends with "*" from field 1.
  auto campo = [&](int n) { return Trim(Tipos::ExtraeCampo(marcas, n, '|')); };
  std::string marca;
  switch (flag) {
    case '<': marca = campo(6); if (marca.empty()) marca = campo(3); break;
    case '>': marca = campo(5); if (marca.empty()) marca = campo(2); break;
    case 'H': marca = campo(2); break;
    case 'L': marca = campo(3); break;
    case 'P': marca = campo(1); break;
    case 'R': marca = campo(4); break;
    default: break;  // N, I and "-": no mark
  }
  // P is left out because its own field is already the fallback, field 1.
  const bool respaldo = flag == '<' || flag == '>' || flag == 'H' || flag == 'L' || flag == 'R';
  if (marca.empty() && respaldo) marca = campo(1);
  // Set whenever a printed result goes out without a mark (the file-name
  // rule "?" -> "r" of the report producer reads it), a normal one included.
  if (marca.empty()) lineas.HayPatologicos = true;
  return marca;
}

std::string HazValRef(const TNucleus& nucleo, const TextosInforme& textos, const LineasInforme& lineas, bool ui) {
  tItemPrueba* it = lineas.ItemActual;
  if (it == nullptr || !it->ConValor) return "";
  if (ui && it->UI.empty()) return "";
  const std::string sin = textos.BuscaParam("SINREFERENCIA");
  if (!sin.empty() && sin == it->Comentario) return "";
  TStringList opciones;
  // Options reach TextoPato as NAME=value pairs, and an unset parameter adds no pair. FACTOR and
  // DECIMALES are added below in every case.
  auto opcion = [&](const char* name, const std::string& value) {
    if (!value.empty()) opciones.Add(std::string(name) + "=" + value);
  };
  opcion("INFERIOR", textos.BuscaParam("INFERIOR"));
  opcion("SUPERIOR", textos.BuscaParam("SUPERIOR"));
  opcion("RANGO", textos.BuscaParam("RANGO"));
  opcion("PONPATOS", textos.BuscaParam("PONEPATOLOGICOS"));
  opcion("PRIMOCOM", textos.BuscaParam("PRIMEROCOMENTA"));
  const int tipo = StrToIntDef(textos.BuscaParam("TIPOVREF"), 0);
  if (tipo == 1) opcion("UDS", ui ? it->UI : it->Unidades);
  opciones.Add("FACTOR=" + FloatToStr(ui ? it->FactorUI : it->Factor));
  opciones.Add("DECIMALES=" + std::to_string(ui ? it->DecimalesUI : it->Decimales));
  // TIPOVREF 2 keeps these starting values, sex "X" and no age, so the patient's data is not
  // consulted.
  std::string sexo = "X", edad;
  if (tipo != 2) {
    sexo = fichas::SexoPaciente(nucleo, textos);
    edad = fichas::EdadPaciente(nucleo, textos);
    // An age that ends in a digit gets the suffix: "45" becomes "45a", while one that already ends
    // in a letter stays.
    if (!edad.empty() && edad.back() >= '0' && edad.back() <= '9') edad += "a";
  }
  std::string primerRango;
  std::string texto = Tipos::TextoPato(sexo, edad, it->Items, &opciones, &textos.Diccionario, 0, &primerRango);
  // Removes one equals sign at the start of each line and keeps the line breaks: "=a", line feed,
  // "=b" becomes "a", line feed, "b".
  if (!texto.empty() && texto[0] == '=') texto.erase(0, 1);
  for (std::size_t p = texto.find("\n="); p != std::string::npos; p = texto.find("\n=", p + 1)) texto.erase(p + 1, 1);
  std::string marca;
  if (!primerRango.empty()) {
    const std::string lowT = Tipos::ExtraeCampo(primerRango, 1, ':');
    const std::string highT = Tipos::ExtraeCampo(primerRango, 2, ':');
    std::string v = it->Valor;
    // A value such as "<5" is placed in the range as 5.
    if (!v.empty() && v[0] == '<') v.erase(0, 1);
    if (!v.empty() && v[0] == '>') v.erase(0, 1);
    v = Trim(v);
    double low = 0, high = 0, x = 0;
    // The bar needs numbers on both sides. For a range 4:10 the middle is 7: 3 puts the star left
    // of the brackets, 5 in the left half, 8 in the right half and 12 right of them. A value that
    // is no number leaves the bar empty.
    if (TryStrToFloat(Trim(lowT), low) && (highT == "-" || TryStrToFloat(Trim(highT), high)) && TryStrToFloat(v, x)) {
      if (highT == "-") high = 0;
      if (x < low)
        marca = "*[ &nbsp;] ";
      else if (x > high || high <= 0)
        marca = " [ &nbsp;]*";
      else if (x < (low + high) / 2)
        marca = " [* ] ";
      else
        marca = " [ *] ";
    }
  }
  std::string r = Tipos::TrataHTML(texto);
  // The bar appears when DESVIAMOS is set, and that value is the width of the text cell. It joins
  // after TrataHTML, which would otherwise escape its blanks.
  const std::string desvia = textos.BuscaParam("DESVIAMOS");
  if (!desvia.empty())
    r = "<tt><table cellspacing=0 cellpadding=0><tr><td width=\"" + desvia + "\">" + r +
        "</td><td valing=top>&nbsp;" + marca + "</td></tr></table></tt>";
  return r;
}

std::string HazTitulo(const TextosInforme& textos, LineasInforme& lineas, FirmantesInforme& firmantes,
                      const std::string& titulo) {
  tItemPrueba* it = lineas.ItemActual;
  if (it == nullptr) return titulo;
  std::string t = titulo;
  // A first character above the blank counts as accredited. HayAcreditadas is set for the report
  // as a whole, with the default mark too.
  if (!it->Acreditada.empty() && static_cast<unsigned char>(it->Acreditada[0]) > ' ') {
    const std::string m = Tipos::ExtraeCampo(textos.BuscaParam("ACREDITADA"), 1, '|');
    t += m.empty() ? " (^)" : m;
    lineas.HayAcreditadas = true;
  }
  std::string r = t;
  if (!t.empty() && !it->QMOD.empty() && !textos.BuscaParam("EXTERNO").empty()) {
    const bool porPrueba = AjustesProceso.ExternoFijo;
    // The entry merely has to exist here; its note number is given by HazResultado. A key without
    // "@" is used whole, as substr then runs to the end.
    if (firmantes.BuscaExterno(porPrueba ? it->Clave.substr(0, it->Clave.find('@')) : it->QMOD) != nullptr) {
      const std::string nom = textos.BuscaParam("NOMEXTERNO");
      if (!nom.empty()) r = FormatoSeguro(nom, "%s", t);
    }
  }
  if (!t.empty() && estados::Provisional(it->Status)) {
    const std::string np = textos.BuscaParam("NOMPROVISIONAL");
    if (!np.empty()) {
      try {
        // Wraps r, not t, so a provisional external test carries both patterns, this one outside.
        r = Format(np, r);
      } catch (const EConvertError&) {
        // Unchanged when the pattern is refused.
      }
    }
  }
  // Added last, so the note stays outside both patterns.
  if (!it->Nota.empty() && static_cast<unsigned char>(it->Nota[0]) > ' ') r += it->Nota;
  return r;
}

void HazMail(const TextosInforme& textos, SalidaInforme& salida) {
  salida.Email = ExpandeParametro(textos, salida.PARSER.OnToken, "EMAIL");
}

void HazPDF(const TextosInforme& textos, SalidaInforme& salida) {
  // Ten fields come out whatever is set, so a name keeps its position: with PDF1 alone as "a.pdf"
  // the text is "|a.pdf|" followed by eight more bars.
  salida.PDFs.clear();
  for (int n = 0; n <= 9; ++n)
    salida.PDFs += ExpandeParametro(textos, salida.PARSER.OnToken, "PDF" + std::to_string(n)) + "|";
}

}  // namespace valores
