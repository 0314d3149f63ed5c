// The texts of a result line: value, units, pathological mark, reference
// values and title, with the small helpers they use (Greek letters, units
// with superscripts, unit factors, the count of printed values).
#include <cmath>

#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "labcore/results/Referencias.h"
#include "languages/Traductor.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"
#include "reports/builder/Estados.h"
#include "reports/builder/Imprime.h"
#include "reports/tokens/Valores.h"

namespace {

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

}  // namespace

std::string TrataUnidades(const std::string& text) {
  const std::string t = Trim(text);
  std::string out;
  enum { Nada, Sup, Sub } modo = Nada;
  for (char c : t) {
    const bool digito = c >= '0' && c <= '9';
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
      modo = Sub;
    } else if (static_cast<unsigned char>(c) >= 32 && c != '"' && c != '&' && c != '<' && c != '>') {
      out += c;
    }
  }
  if (modo == Sup) out += "</sup>";
  if (modo == Sub) out += "</sub>";
  return out;
}

namespace valores {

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
  if (!(std::fabs(factor - 1.0) > 0.00001 || (nucleo.USADECIMAL && decimales >= 0))) return valor;
  std::string v = valor;
  char censura = 0;
  if (!v.empty() && (v[0] == '<' || v[0] == '>')) {
    censura = v[0];
    v[0] = ' ';
  }
  double x = 0;
  if (!TryStrToFloat(Trim(v), x)) return valor;
  std::string out = Format("%.*f", decimales < 0 ? 0 : decimales, x * factor + 0.000001);
  return censura ? std::string(1, censura) + out : out;
}

}  // namespace valores

void TDMImprime::MarcaImpresa(const std::string& key) {
  const std::size_t a1 = key.find('@');
  const std::string code = key.substr(0, a1);
  std::string sample;
  if (a1 != std::string::npos) {
    const std::size_t a2 = key.find('@', a1 + 1);
    sample = key.substr(a1 + 1, a2 == std::string::npos ? std::string::npos : a2 - a1 - 1);
  }
  const int i = Nucleo.BuscaPrueba(sample.empty() ? code : code + "@" + sample);
  if (i <= 0 || Nucleo.Actual == nullptr) return;
  const tResultado& r = *Nucleo.Actual;
  // The printed list names the stored result row, as item loading does.
  const std::string impresa = r.PRUEBA + "@" + r.MUESTRA;
  if (!estados::Informado(r.STATUS) && Impresas.ListaImpresos.IndexOf(impresa) < 0) Impresas.ListaImpresos.Add(impresa);
  if (Lineas.ItemActual != nullptr) ++Lineas.ItemActual->Veces;
}

std::string TDMImprime::HazResultado(bool ui, bool completo) {
  tItemPrueba* it = Lineas.ItemActual;
  if (it == nullptr) return "";
  if (ui && it->UI.empty()) return "";
  if (!it->ConValor) return Tipos::TrataHTML(Textos.BuscaParam("PENDIENTE"));
  const std::string sexo = SexoPaciente(), edad = EdadPaciente();
  std::string r = Tipos::Interpreta(sexo, edad, it->Valor, it->Items, &Textos.Diccionario, it->Grupo);
  if (it->Comentario.empty())
    it->Comentario = Tipos::InterpretaComenta(sexo, edad, it->Valor, it->Items, &Textos.Diccionario, it->Grupo);
  r = HazFactor(r, ui);
  if (!completo) return r;
  if (Cursor.AnchoTabla == 0 && it->Comentarios <= 0 && r.empty()) {
    r = Tipos::LimpiaTexto(it->Comentario);
    --it->Comentarios;
  }
  const std::string guion = Textos.BuscaParam(it->Clave + ".#");
  if (!guion.empty()) {
    xTraductor script;
    script.LeeVariable.Code = [](void* data, const std::string& name, bool escritura) {
      return static_cast<TDMImprime*>(data)->Datos(name, escritura);
    };
    script.LeeVariable.Data = this;
    Lineas.ResultadoScript = r;
    if (script.Traduce(guion, false))
      r = Lineas.ResultadoScript;
    else
      RegLOG().Registra("guion de " + it->Clave + ": " + script.Error);
  }
  const std::string traducido = Textos.Diccionario.Values(r);
  if (!r.empty() && !traducido.empty()) r = traducido;
  r = Tipos::TrataHTML(r);
  if (it->Tipo == 'M' && StrToIntDef(Textos.BuscaParam("ANTIBIOGRAMA"), 0) == 3) r += HazGermen();
  if (Encargo.MarcaPatologicos) {
    const std::string patologicos = Textos.BuscaParam("PATOLOGICOS");
    if (!patologicos.empty()) {
      const char flag = Tipos::EsPato(sexo, edad, it->Valor, it->Items, it->Grupo);
      if (std::string_view("<>HLPR").find(flag) != std::string_view::npos)
        r = FormatoSeguro(patologicos, "<B>%s</B>", r);
      if (!it->Centro.empty() && !Textos.BuscaParam("EXTERNO").empty()) {
        // With ExternoFijo the list names bare test codes: the line key
        // without its sample.
        const bool porPrueba = AjustesProceso.ExternoFijo;
        if (FirmantesInforme::Externo* e =
                Firmantes.BuscaExterno(porPrueba ? it->Clave.substr(0, it->Clave.find('@')) : it->Centro)) {
          const std::string formato = Textos.BuscaParam("FLAGEXTERNO");
          if (!formato.empty()) {
            if (e->nota == 0) {
              int mayor = 0;
              for (const FirmantesInforme::Externo& x : Firmantes.Externos) mayor = std::max(mayor, x.nota);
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
  const int modo = StrToIntDef(Textos.BuscaParam("MODORESULTADO"), 0);
  if (modo == 1) {
    if (Cursor.AnchoTabla > 0 && it->Comentarios <= 0 && !it->Comentario.empty()) {
      if (!r.empty()) r += "&nbsp;<br>&nbsp;";
      r += Tipos::TrataHTML(Tipos::LimpiaTexto(it->Comentario));
      --it->Comentarios;
    }
  } else if (modo == 2) {
    if (!it->Comentario.empty() && it->Comentario.size() < 14 && it->Comentario.find('*') == std::string::npos &&
        r > " ") {
      r += " (" + Tipos::TrataHTML(Tipos::LimpiaTexto(it->Comentario)) + ")";
      it->Comentario.clear();
    }
  }
  MarcaImpresa(it->Clave + "@" + it->Muestra);
  return r;
}

std::string TDMImprime::HazUnidades(bool ui) {
  tItemPrueba* it = Lineas.ItemActual;
  if (it == nullptr || !it->ConValor) return "";
  const std::string u = ui ? it->UI : it->Unidades;
  if (u.empty()) return "";
  const std::string v = HazResultado(ui, false);
  if (v.empty() || v.back() < '0' || v.back() > '9') return "";
  return TrataUnidades(u);
}

std::string TDMImprime::HazPatologico() {
  tItemPrueba* it = Lineas.ItemActual;
  if (it == nullptr || !it->ConValor) return "";
  // BuscaParam turns "-" into empty text: MARCAS "-" switches the marks off.
  const std::string marcas = Textos.BuscaParam("MARCAS");
  if (marcas.empty()) return "";
  const char flag = Tipos::EsPato(SexoPaciente(), EdadPaciente(), it->Valor, it->Items, it->Grupo);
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
  const bool respaldo = flag == '<' || flag == '>' || flag == 'H' || flag == 'L' || flag == 'R';
  if (marca.empty() && respaldo) marca = campo(1);
  // Set whenever a printed result goes out without a mark (the file-name
  // rule "?" -> "r" of the report producer reads it), a normal one included.
  if (marca.empty()) Lineas.HayPatologicos = true;
  return marca;
}

std::string TDMImprime::HazValRef(bool ui) {
  tItemPrueba* it = Lineas.ItemActual;
  if (it == nullptr || !it->ConValor) return "";
  if (ui && it->UI.empty()) return "";
  const std::string sin = Textos.BuscaParam("SINREFERENCIA");
  if (!sin.empty() && sin == it->Comentario) return "";
  TStringList opciones;
  auto opcion = [&](const char* name, const std::string& value) {
    if (!value.empty()) opciones.Add(std::string(name) + "=" + value);
  };
  opcion("INFERIOR", Textos.BuscaParam("INFERIOR"));
  opcion("SUPERIOR", Textos.BuscaParam("SUPERIOR"));
  opcion("RANGO", Textos.BuscaParam("RANGO"));
  opcion("PONPATOS", Textos.BuscaParam("PONEPATOLOGICOS"));
  opcion("PRIMOCOM", Textos.BuscaParam("PRIMEROCOMENTA"));
  const int tipo = StrToIntDef(Textos.BuscaParam("TIPOVREF"), 0);
  if (tipo == 1) opcion("UDS", ui ? it->UI : it->Unidades);
  opciones.Add("FACTOR=" + FloatToStr(ui ? it->FactorUI : it->Factor));
  opciones.Add("DECIMALES=" + std::to_string(ui ? it->DecimalesUI : it->Decimales));
  std::string sexo = "X", edad;
  if (tipo != 2) {
    sexo = SexoPaciente();
    edad = EdadPaciente();
    if (!edad.empty() && edad.back() >= '0' && edad.back() <= '9') edad += "a";
  }
  std::string primerRango;
  std::string texto = Tipos::TextoPato(sexo, edad, it->Items, &opciones, &Textos.Diccionario, 0, &primerRango);
  if (!texto.empty() && texto[0] == '=') texto.erase(0, 1);
  for (std::size_t p = texto.find("\n="); p != std::string::npos; p = texto.find("\n=", p + 1)) texto.erase(p + 1, 1);
  std::string marca;
  if (!primerRango.empty()) {
    const std::string lowT = Tipos::ExtraeCampo(primerRango, 1, ':');
    const std::string highT = Tipos::ExtraeCampo(primerRango, 2, ':');
    std::string v = it->Valor;
    if (!v.empty() && v[0] == '<') v.erase(0, 1);
    if (!v.empty() && v[0] == '>') v.erase(0, 1);
    v = Trim(v);
    double low = 0, high = 0, x = 0;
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
  const std::string desvia = Textos.BuscaParam("DESVIAMOS");
  if (!desvia.empty())
    r = "<tt><table cellspacing=0 cellpadding=0><tr><td width=\"" + desvia + "\">" + r +
        "</td><td valing=top>&nbsp;" + marca + "</td></tr></table></tt>";
  return r;
}

std::string TDMImprime::HazTitulo(const std::string& titulo) {
  tItemPrueba* it = Lineas.ItemActual;
  if (it == nullptr) return titulo;
  std::string t = titulo;
  if (!it->Acreditada.empty() && static_cast<unsigned char>(it->Acreditada[0]) > ' ') {
    const std::string m = Tipos::ExtraeCampo(Textos.BuscaParam("ACREDITADA"), 1, '|');
    t += m.empty() ? " (^)" : m;
    Lineas.HayAcreditadas = true;
  }
  std::string r = t;
  if (!t.empty() && !it->QMOD.empty() && !Textos.BuscaParam("EXTERNO").empty()) {
    const bool porPrueba = AjustesProceso.ExternoFijo;
    if (Firmantes.BuscaExterno(porPrueba ? it->Clave.substr(0, it->Clave.find('@')) : it->QMOD) != nullptr) {
      const std::string nom = Textos.BuscaParam("NOMEXTERNO");
      if (!nom.empty()) r = FormatoSeguro(nom, "%s", t);
    }
  }
  if (!t.empty() && estados::Provisional(it->Status)) {
    const std::string np = Textos.BuscaParam("NOMPROVISIONAL");
    if (!np.empty()) {
      try {
        r = Format(np, r);
      } catch (const EConvertError&) {
        // Unchanged when the pattern is refused.
      }
    }
  }
  if (!it->Nota.empty() && static_cast<unsigned char>(it->Nota[0]) > ' ') r += it->Nota;
  return r;
}

// A parameter expanded by a short-lived expander whose tokens this builder
// answers. The value is one line: an address or a file name, without the
// line end the expander writes after it.
std::string TDMImprime::ExpandeParametro(const std::string& param) {
  const std::string v = Textos.BuscaParam(param);
  if (v.empty()) return "";
  TParser aux;
  aux.OnToken = [this](TParser& sender, std::string& token) { HazToken(sender, token); };
  aux.Plantilla().Add(v);
  aux.Parse();
  std::string r = aux.Documento();
  if (r.size() >= 2 && r.compare(r.size() - 2, 2, "\r\n") == 0) r.resize(r.size() - 2);
  return r;
}

void TDMImprime::HazMail() { Salida.Email = ExpandeParametro("EMAIL"); }

void TDMImprime::HazPDF() {
  Salida.PDFs.clear();
  for (int n = 0; n <= 9; ++n) Salida.PDFs += ExpandeParametro("PDF" + std::to_string(n)) + "|";
}
