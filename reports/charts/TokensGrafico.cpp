// The chart tokens of the section templates: each reads its block of
// settings and data lines, draws a line chart, a bar chart of results against
// their reference ranges or a pie into a bitmap, and saves it as a JPEG in
// the temporary folder.
#include "reports/charts/TokensGrafico.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "labcore/results/Referencias.h"
#include "platform/text/Format.h"
#include "render/charts/Grafico.h"
#include "render/charts/Tarta.h"
#include "labcore/Nucleus.h"
#include "reports/builder/FichasInforme.h"
#include "reports/builder/state/TextosInforme.h"
#include "reports/charts/LecturaGrafico.h"

using graficos::TokenGrafico;

namespace {

// The non-empty trimmed items of a comma list.
std::vector<std::string> Lista(const std::string& texto) {
  std::vector<std::string> r;
  std::size_t p = 0;
  // The loop runs up to and including p == size, and the min() turns "no more commas" into the end
  // of the text, so the last item is taken and the next p ends the loop. "GLU, ,URE" gives GLU and
  // URE.
  while (p <= texto.size()) {
    const std::size_t q = std::min(texto.find(',', p), texto.size());
    const std::string item = Trim(texto.substr(p, q - p));
    if (!item.empty()) r.push_back(item);
    p = q + 1;
  }
  return r;
}

// The chart applies when one of the EXISTE tests is among the results (any
// sample) or one of the PERFIL profiles was requested.
bool Aplica(TNucleus& n, const TokenGrafico& t) {
  for (const std::string& code : Lista(UpperCase(t.Ajuste("EXISTE"))))
    for (const tResultado& r : n.Resultados)
      if (r.PRUEBA == code) return true;
  // The requested tests are one text in which a profile appears as "+CODE\". Searching with both
  // delimiters matches the whole code, so a profile AB is not found inside "+ABC\". Without
  // analysis data the text is empty and no profile matches.
  const std::string pedidas = n.Adatos ? n.Adatos->pruebas : "";
  for (const std::string& code : Lista(UpperCase(t.Ajuste("PERFIL"))))
    if (pedidas.find("+" + code + "\\") != std::string::npos) return true;
  return false;
}

// The value of the first result of a test (any sample), made current.
bool ValorDe(TNucleus& n, const std::string& code, double& v) {
  // The search leaves the result it finds in n.Actual, which callers go on reading, so both the
  // count and the pointer are checked before the value is used.
  if (n.BuscaPruebaNoMuestra(code) < 1 || !n.Actual) return false;
  return TryStrToFloat(Trim(n.Actual->VALOR), v) && std::isfinite(v);
}

// A value without its first "<" and its first ">".
std::string SinSignos(std::string v) {
  // Just the sign goes and the number stays: "<0.5" reads as 0.5, so a result at the limit of its
  // method can still be placed on a chart.
  if (const std::size_t p = v.find('<'); p != std::string::npos) v.erase(p, 1);
  if (const std::size_t p = v.find('>'); p != std::string::npos) v.erase(p, 1);
  return Trim(v);
}

// A percentage as an integer, halves to even; false when it is not a number.
bool Porcentaje(double v, long long& out) {
  // The bound keeps the conversion to long long within range. Infinities and NaN, which a division
  // by a zero centre produces, are turned away here, so callers need no check of their own on the
  // divisor.
  if (!std::isfinite(v) || std::fabs(v) > 1e15) return false;
  out = static_cast<long long>(std::nearbyint(v));
  return true;
}

// Only results in these statuses show their value in the bar charts; a
// pending result (F) shows no value in a printed report.
bool MuestraValor(char s) { return s == 'G' || s == 'H' || s == 'I' || s == 'V' || s == 'i' || s == 'v'; }

std::string Campo(const std::string& linea, int i) { return Trim(Tipos::ExtraeCampo(linea, i, ',')); }

}  // namespace

namespace {

// Draws the chart over the whole bitmap with a white background and saves it
// as a JPEG under a new temporary name; the name, or empty when the chart
// could not be drawn or saved (logged).
template <typename Dibuja>
std::string HazUno(TNucleus& n, int ancho, int alto, Dibuja&& dibuja) {
  std::string nombre = n.FicheroTemporal();
  // The extension is looked for in an upper-case copy, so ".tmp" is found too; the position is
  // valid in the original because the length is the same. A name without it is used as it came.
  const std::size_t p = UpperCase(nombre).rfind(".TMP");
  if (p != std::string::npos) nombre.replace(p, 4, ".jpg");
  try {
    TRasterCanvas bitmap(ancho, alto);
    dibuja(bitmap, TRect{0, 0, ancho, alto});
    bitmap.SaveToJPEG(nombre);
  } catch (const graficos::EGrafico& e) {
    RegLOG().Registra("Grafico no dibujado: " + e.Message());
    return "";
  } catch (const EConvertError&) {
    // A conversion error goes on to the caller instead of becoming a missing picture. This handler
    // has to come before the general one below, which would log it and answer an empty name.
    throw;
  } catch (const Exception& e) {
    RegLOG().Registra("Grafico no guardado " + nombre + ": " + e.Message());
    return "";
  }
  return nombre;
}

}  // namespace

namespace graficos_informe {

// Each data line gives one point "x,y". A coordinate is tried first as a number and then as a test
// code whose result supplies the value, so a line may mix both, as in "30,GLU".
std::string HazGraficoEspecial(TNucleus& nucleo, const std::string& token) {
  const TokenGrafico t = graficos::LeeTokenGrafico(token);
  if (!Aplica(nucleo, t)) return "";
  graficos::TGrafico g;
  graficos::EmpiezaGrafico(g, t, true);
  for (const std::string& linea : t.Datos) {
    const std::string u = UpperCase(linea);
    const std::string xs = Campo(u, 1), ys = Campo(u, 2);
    double x = 0, y = 0;
    bool hayX = TryStrToFloat(xs, x) || ValorDe(nucleo, xs, x);
    bool hayY = TryStrToFloat(ys, y);
    // A Y without dots is a plain test code. One with dots, CODE.nn.mm, names a point inside that
    // test's curve and is split below. Numbers such as "4.5" have already been read above and
    // reach neither branch.
    if (!hayY && ys.find('.') == std::string::npos) {
      hayY = ValorDe(nucleo, ys, y);
    } else if (!hayY) {
      const std::string code = Tipos::ExtraeCampo(ys, 1, '.');
      const std::string nn = Tipos::ExtraeCampo(ys, 2, '.'), mm = Tipos::ExtraeCampo(ys, 3, '.');
      if (nucleo.BuscaPruebaNoMuestra(code) >= 1 && nucleo.Actual) {
        const tResultado& r = *nucleo.Actual;
        std::string v = Trim(r.VALOR);
        // A curve result keeps its points as name=value lines in BINARIO. "CUR.3.1" looks up
        // "3+1"; "CUR.3.0" looks up "3+0" and, when that is empty, plain "3". A result of another
        // type uses its ordinary value and ignores nn and mm.
        if (r.TIPOBIN == 'C' || r.TIPOBIN == 'c') {
          const TStringList curva(r.BINARIO);
          v = Trim(curva.Values(nn + "+" + mm));
          if (v.empty() && mm == "0") v = Trim(curva.Values(nn));
        }
        hayY = TryStrToFloat(v, y) && std::isfinite(y);
      }
    }
    hayX = hayX && std::isfinite(x);
    // A line missing either coordinate adds no point, and the remaining lines are still charted.
    if (hayX && hayY) g.AddPoint("", graficos::clBlue, x, y);
  }
  g.Logaritmica = t.Ajuste("EXP") == "SI";
  g.Series = true;
  g.EndUpdate();
  const int ancho = graficos::LadoGrafico(t, "ANCHO", 600), alto = graficos::LadoGrafico(t, "ALTO", 400);
  const std::string f = HazUno(nucleo, ancho, alto, [&](TCanvas& c, TRect r) { g.Draw(c, r, clWhite); });
  if (f.empty()) return "";
  return "<center><img src=\"" + f + " \"></center>";
}

namespace {

// The reference range of a bar line as the bar charts read it: the first
// printed range without its brackets.
std::string RangoDe(const std::string& sexo, const std::string& edad, const std::string& items) {
  // Worked through, "=(70 - 110)" loses its "=", then is cut at the first ")" to "(70 - 110", and
  // finally drops its first character to give "70 - 110". Later ranges fall away with the cut. An
  // empty text stays empty.
  std::string texto = Tipos::TextoPato(sexo, edad, items);
  if (!texto.empty() && texto[0] == '=') texto.erase(0, 1);
  for (std::size_t p = texto.find("\n="); p != std::string::npos; p = texto.find("\n=", p + 1)) texto.erase(p + 1, 1);
  texto = texto.substr(0, texto.find(')'));
  if (!texto.empty()) texto.erase(0, 1);
  return texto;
}

// An age that ends in a digit gets "a" appended, so "45" becomes "45a". An empty age, or one that
// already ends in something else, is left alone.
std::string EdadCodigo(std::string edad) {
  if (!edad.empty() && edad.back() >= '0' && edad.back() <= '9') edad += "a";
  return edad;
}

// The bar chart of the rows with the token's settings, saved; its file name,
// or empty without rows or when it could not be made.
std::string DibujaBarras(TNucleus& n, const TokenGrafico& t, const TStringList& filas, int arribaDefecto) {
  if (filas.Count() == 0) return "";
  graficos::TGrafico g;
  graficos::PreparaBarras(g, t, filas, arribaDefecto);
  const int ancho = graficos::LadoGrafico(t, "ANCHO", 600), alto = graficos::LadoGrafico(t, "ALTO", 400);
  return HazUno(n, ancho, alto, [&](TCanvas& c, TRect r) { g.Draw(c, r, clWhite); });
}

// Words count from 1 and a run of spaces separates like a single one, so word 2 of "Inf.  5" is
// "5". Asking for a word past the end gives an empty text.
std::string Palabra(const std::string& text, int n) {
  int i = 0;
  std::size_t p = 0;
  while (p < text.size()) {
    while (p < text.size() && text[p] == ' ') ++p;
    const std::size_t q = text.find(' ', p);
    const std::string w = text.substr(p, q == std::string::npos ? std::string::npos : q - p);
    if (!w.empty() && ++i == n) return w;
    if (q == std::string::npos) break;
    p = q;
  }
  return "";
}

// The limits of a range text "low - high" (with conNegativo a leading "-" is
// the sign of the low limit) or "Inf. high" (low 0).
void LimitesDeRango(std::string rango, bool conNegativo, std::string& bajo, std::string& alto) {
  // The sign is taken off before the search for the dash, which would otherwise stop at it and
  // leave the low limit empty. "-5 - 10" becomes "5 - 10", splits into 5 and 10, and the low limit
  // gets its sign back as "-5".
  const bool negativo = conNegativo && !rango.empty() && rango[0] == '-';
  if (negativo) rango.erase(0, 1);
  if (const std::size_t p = rango.find('-'); p != std::string::npos) {
    bajo = Trim(rango.substr(0, p));
    alto = Trim(rango.substr(p + 1));
  }
  if (negativo) bajo = "-" + bajo;
  // This form overrides whatever the dash search found: "Inf. 5" gives 0 and 5. A text of neither
  // form leaves the limits as the caller passed them, empty in both callers.
  if (rango.find("Inf") != std::string::npos) {
    bajo = "0";
    alto = Palabra(rango, 2);
  }
}

}  // namespace

std::string HazGraficoEspecial2(TNucleus& nucleo, const TextosInforme& textos, odbc::TQuery& q,
                                 const std::string& token) {
  const TokenGrafico t = graficos::LeeTokenGrafico(token);
  if (!Aplica(nucleo, t)) return "";
  const std::string f = DibujaBarras(nucleo, t, FilasGrafico2(nucleo, textos, q, token), 500);
  return f.empty() ? "" : "<center><img src=\"" + f + " \"></center>";
}

// Values and limits become percentages of the middle of the range, so tests with different units
// share one scale. With 70 - 110 and a result of 120 the middle is 90, the limits come out at 78
// and 122 and the value at 133, giving the row "caption|133|78-122".
TStringList FilasGrafico2(TNucleus& nucleo, const TextosInforme& textos, odbc::TQuery& q, const std::string& token) {
  const TokenGrafico t = graficos::LeeTokenGrafico(token);
  const std::string edad = EdadCodigo(fichas::EdadPaciente(nucleo, textos));
  TStringList filas;
  for (const std::string& linea : t.Datos) {
    // The code is upper-cased to match the catalogue and the results; the caption is read from the
    // line as written so that it keeps its case.
    const std::string code = Campo(UpperCase(linea), 1);
    const std::string caption = Campo(linea, 2);
    const FichaPrueba ficha = fichas::LeeFicha(nucleo, q, code);
    // A test without a result gets no row here, whereas FilasGrafico3 gives it an empty bar.
    if (nucleo.BuscaPruebaNoMuestra(code) < 1 || !nucleo.Actual) continue;
    const tResultado& r = *nucleo.Actual;
    const std::string rango = RangoDe(fichas::SexoPaciente(nucleo, textos), edad, ficha.ITEMS);
    std::string bajo, alto;
    LimitesDeRango(rango, false, bajo, alto);
    double lo, hi, v;
    long long pv, pl, ph;
    // The comparison with a space rejects an empty low limit. A value written with a sign, such as
    // "<5", is not a number here and falls through to the empty row below.
    if (bajo > " " && TryStrToFloat(bajo, lo) && TryStrToFloat(alto, hi) && TryStrToFloat(Trim(r.VALOR), v)) {
      const double centro = (lo + hi) / 2;
      if (Porcentaje(lo * 100 / centro, pl) && Porcentaje(hi * 100 / centro, ph) && Porcentaje(v * 100 / centro, pv)) {
        // A status that may not show its value still gets its range drawn; just the value is
        // replaced by "-".
        const std::string vs = MuestraValor(r.STATUS) ? std::to_string(pv) : "-";
        filas.Add(caption + "|" + vs + "|" + std::to_string(pl) + "-" + std::to_string(ph));
        continue;
      }
    }
    filas.Add(caption + "|-|0-0");
  }
  return filas;
}

std::string HazGraficoEspecial3(TNucleus& nucleo, const TextosInforme& textos, odbc::TQuery& q,
                                 const std::string& token) {
  const TokenGrafico t = graficos::LeeTokenGrafico(token);
  if (!Aplica(nucleo, t)) return "";
  const std::string f = DibujaBarras(nucleo, t, FilasGrafico3(nucleo, textos, q, token), 200);
  return f.empty() ? "" : "<img src=\"" + f + " \">";
}

// It works like FilasGrafico2, but also accepts "<" and ">" values, negative low limits and open
// "Sup" ranges, and each test row carries a colour and a group. Every data line yields exactly one
// row, so the rows keep the layout of the token.
TStringList FilasGrafico3(TNucleus& nucleo, const TextosInforme& textos, odbc::TQuery& q, const std::string& token) {
  const TokenGrafico t = graficos::LeeTokenGrafico(token);
  const std::string edad = EdadCodigo(fichas::EdadPaciente(nucleo, textos));
  TStringList filas;
  for (const std::string& linea : t.Datos) {
    const std::string code = Campo(UpperCase(linea), 1);
    if (code == "-") {
      filas.Add("-");
      continue;
    }
    const std::string caption = Campo(linea, 2), color = Campo(linea, 3), grupo = Campo(linea, 4);
    const std::string cola = "|" + color + "|" + grupo;
    const FichaPrueba ficha = fichas::LeeFicha(nucleo, q, code);
    if (nucleo.BuscaPruebaNoMuestra(code) < 1 || !nucleo.Actual) {
      filas.Add(caption + "|-|0-0" + cola);
      continue;
    }
    const tResultado& r = *nucleo.Actual;
    const std::string rango = Trim(RangoDe(fichas::SexoPaciente(nucleo, textos), edad, ficha.ITEMS));
    std::string bajo, alto;
    LimitesDeRango(rango, true, bajo, alto);
    double lo = 0, hi = 0, v = 0;
    long long pv = 0, pl = 0, ph = 0;
    bool hecho = false;
    const bool hayValor = TryStrToFloat(SinSignos(r.VALOR), v);
    // A range with no upper limit is drawn from 100 to 200, with its limit as 100. For "Sup. 40" a
    // result of 50 is placed at 125.
    if (rango.find("Sup") != std::string::npos) {
      double centro;
      if (hayValor && TryStrToFloat(Palabra(rango, 2), centro)) {
        pl = 100;
        ph = 200;
        hecho = Porcentaje(v * 100 / centro, pv);
      }
    } else if (bajo > " " && hayValor && TryStrToFloat(bajo, lo) && TryStrToFloat(alto, hi)) {
      // A range with a negative low limit is shifted up by its high limit before the percentages
      // are taken. For "-3 - 3" the offset is 3, so the limits are 0 and 6 around a centre of 3,
      // drawn as 0-200, and a value of 1 becomes 4, or 133.
      const double offset = lo < 0 ? hi : 0;
      // When the low limit is written "0", which includes the "Inf." form, 100 stands for the high
      // limit and not the middle. "Inf. 5" with a value of 4 gives 0-100 and 80.
      const double centro = bajo == "0" ? hi : (lo + hi + 2 * offset) / 2;
      hecho = Porcentaje((hi + offset) * 100 / centro, ph) && Porcentaje((lo + offset) * 100 / centro, pl) &&
              Porcentaje((v + offset) * 100 / centro, pv);
    }
    // An unreadable value, an unusable range or a percentage out of bounds ends here, keeping the
    // caption, colour and group with an empty bar.
    if (!hecho) {
      filas.Add(caption + "|-|0-0" + cola);
      continue;
    }
    const std::string vs = MuestraValor(r.STATUS) ? std::to_string(pv) : "-";
    filas.Add(caption + "|" + vs + "|" + std::to_string(pl) + "-" + std::to_string(ph) + cola);
  }
  return filas;
}

// The pie takes two passes over the rows: the first adds up the positive values, the second turns
// each into its share of that total. Values of 30 and 10 become slices of 75 and 25.
std::string HazGraficoEspecial4(TNucleus& nucleo, const std::string& token) {
  const TokenGrafico t = graficos::LeeTokenGrafico(token);
  if (!Aplica(nucleo, t)) return "";
  const int ancho = graficos::LadoGrafico(t, "ANCHO", 600), alto = graficos::LadoGrafico(t, "ALTO", 400);
  graficos::TTarta tarta;
  tarta.Simple = true;
  tarta.Formato = "####.0";
  tarta.SinOrdenar = true;
  const TStringList filas = FilasGrafico4(nucleo, token);
  if (filas.Count() == 0) return "";
  double total = 0;
  for (std::size_t i = 0; i < filas.Count(); ++i) {
    double v = 0;
    if (TryStrToFloat(Trim(Tipos::ExtraeCampo(filas[i], 2, '|')), v) && v > 0) total += v;
  }
  for (std::size_t i = 0; i < filas.Count(); ++i) {
    const std::string& fila = filas[i];
    double v = 0;
    // Separator rows and rows at 0 or below get no slice. A row that passes this test was also
    // counted in the total, so the division below never has a zero divisor.
    if (!TryStrToFloat(Trim(Tipos::ExtraeCampo(fila, 2, '|')), v) || !(v > 0)) continue;
    tarta.AddData(Tipos::ExtraeCampo(fila, 1, '|'), Tipos::ExtraeCampo(fila, 3, '|'), v * 100 / total);
  }
  tarta.Radio = std::clamp(t.Entero("RADIO", 0), 0, alto);
  const std::string f = HazUno(nucleo, ancho, alto, [&](TCanvas& c, TRect rr) { tarta.Draw(c, rr, clWhite); });
  if (f.empty()) return "";
  return "<img src=\"" + f + " \">";
}

TStringList FilasGrafico4(TNucleus& nucleo, const std::string& token) {
  const TokenGrafico t = graficos::LeeTokenGrafico(token);
  const std::string exp = t.Ajuste("EXP");
  TStringList filas;
  for (const std::string& linea : t.Datos) {
    const std::string code = Campo(UpperCase(linea), 1);
    if (code == "-") {
      filas.Add("-");
      continue;
    }
    const std::string caption = Campo(linea, 2), color = Campo(linea, 3);
    double v = 0;
    // A missing, unreadable or non-finite result counts as 0: its row stays in the list but draws
    // no slice.
    if (nucleo.BuscaPruebaNoMuestra(code) < 1 || !nucleo.Actual || !TryStrToFloat(SinSignos(nucleo.Actual->VALOR), v) ||
        !std::isfinite(v))
      v = 0;
    // With EXP the result is taken as a logarithm, natural for "S" and decimal for "1": a value of
    // 2 becomes 7.39 or 100. Zero is left out because it also stands for a missing result, which
    // would otherwise turn into 1.
    if (v > 0 && exp == "S") v = std::exp(v);
    if (v > 0 && exp == "1") v = std::pow(10.0, v);
    // Raising can overflow to infinity, as e to the 800 does, and a single such value would spoil
    // the total of the whole pie.
    if (!std::isfinite(v) || v > 1e300) {
      RegLOG().Registra("Grafico: valor de " + code + " fuera de escala, se toma 0");
      v = 0;
    }
    // The small addition tips halves upwards: 2.675 is stored slightly below itself and would
    // print as 2.67, but here gives 2.68. The pie reads this text back, so a value under 0.005
    // ends as "0.00" and has no slice.
    filas.Add(caption + "|" + Format("%.2f", v + 0.000001) + "|" + color);
  }
  return filas;
}

}  // namespace graficos_informe
