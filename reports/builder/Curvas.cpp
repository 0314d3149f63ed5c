// Blocks written after a report line for three kinds of result: a timed
// curve (a table of tests by times), a checklist (marked lines) and a graph
// picture stored with the result (GIF or JPEG).
#include "foundation/Tipos.h"
#include "platform/text/Format.h"
#include "reports/builder/Imprime.h"
#include "reports/tokens/Textos.h"

namespace {

bool Mostrado(const std::string& valor) {
  const std::string v = Trim(valor);
  return !v.empty() && v != "-";
}

std::string Celda(const std::string& valor) { return SinTokens(Tipos::TrataHTML(valor.empty() ? "-" : valor)); }

// The width of a JPEG picture from its frame header; 0 when the bytes hold
// none (not a JPEG, or cut short).
int AnchoJPEG(const std::string& b) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
  if (b.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return 0;
  std::size_t i = 2;
  while (i + 3 < b.size()) {
    if (byte(i) != 0xFF) return 0;
    const unsigned char m = byte(i + 1);
    if (m == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
      i += 2;
      continue;
    }
    const std::size_t largo = (static_cast<std::size_t>(byte(i + 2)) << 8) | byte(i + 3);
    if (largo < 2) return 0;
    const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (frame) {
      if (i + 8 >= b.size()) return 0;
      return (static_cast<int>(byte(i + 7)) << 8) | byte(i + 8);
    }
    if (m == 0xD9 || m == 0xDA) return 0;  // end, or image data before any frame header
    i += 2 + largo;
  }
  return 0;
}

}  // namespace

void TDMImprime::HazCurva() {
  const tResultado* r = ResultadoDeLinea();
  if (r == nullptr) return;
  Bloques.Curva.LeeString(r->BINARIO);
  const int nt = Bloques.Curva.getNumTiempos(), np = Bloques.Curva.getNumPruebas();
  std::vector<int> tiempos;
  for (int i = 1; i <= nt; ++i)
    for (int j = 1; j <= np; ++j)
      if (Mostrado(Bloques.Curva.getValor(i, j))) {
        tiempos.push_back(i);
        break;
      }
  if (np == 0 || tiempos.empty()) return;
  // Titles and units of the tests from their catalogue rows.
  std::vector<std::string> titulos, unidades;
  for (int j = 1; j <= np; ++j) {
    const std::string code = Bloques.Curva.getPrueba(j);
    const FichaPrueba f = LeeFicha(code);
    std::string t = Trim(Tipos::ExtraeCampo(f.TITULO, 1, '|'));
    if (t.empty()) t = Trim(f.DESCRIPCION);
    if (t.empty()) t = code;
    titulos.push_back(SinTokens(TrataAlfa(t)));
    unidades.push_back(f.Existe ? Trim(f.UNIDADES) : "");
  }
  auto etiqueta = [&](int i) { return SinTokens(Tipos::TrataHTML(tCurva::FuncionToStr(Bloques.Curva.getTiempo(i)))); };
  CierraTabla();
  TParserPlantilla& p = Salida.PARSER.Plantilla();
  p.Clear();
  p.Add("<CENTER><TABLE CELLPADDING=\"5\" CELLSPACING=\"0\">");
  if (tiempos.size() > 8) {
    std::string fila = "<TR BGCOLOR=\"#DDDDDD\" ALIGN=CENTER><TD>&nbsp;</TD>";
    for (int j = 1; j <= np; ++j) {
      const std::size_t k = static_cast<std::size_t>(j) - 1;
      std::string t = "<B>" + titulos[k] + "</B>";
      if (!unidades[k].empty()) t += "<BR><SMALL>" + SinTokens(Tipos::TrataHTML(unidades[k])) + "</SMALL>";
      fila += "<TD>" + t + "</TD>";
    }
    p.Add(fila + "</TR>");
    for (int i : tiempos) {
      std::string f = "<TR ALIGN=CENTER><TD ALIGN=LEFT>" + etiqueta(i) + "</TD>";
      for (int j = 1; j <= np; ++j) f += "<TD>" + Celda(Bloques.Curva.getValor(i, j)) + "</TD>";
      p.Add(f + "</TR>");
    }
  } else {
    std::string fila = "<TR BGCOLOR=\"#DDDDDD\" ALIGN=CENTER><TH>&nbsp;</TH>";
    for (int i : tiempos) fila += "<TH>" + etiqueta(i) + "</TH>";
    p.Add(fila + "<TH>Unidades</TH></TR>");
    for (int j = 1; j <= np; ++j) {
      const std::size_t k = static_cast<std::size_t>(j) - 1;
      std::string f = "<TR ALIGN=CENTER><TD ALIGN=LEFT>" + titulos[k] + "</TD>";
      for (int i : tiempos) f += "<TD>" + Celda(Bloques.Curva.getValor(i, j)) + "</TD>";
      p.Add(f + "<TD>" + SinTokens(Tipos::TrataHTML(unidades[k])) + "</TD></TR>");
    }
  }
  p.Add("</TABLE></CENTER><BR>");
  Salida.PARSER.Parse();
}

void TDMImprime::HazPlana() {
  const tResultado* r = ResultadoDeLinea();
  if (r == nullptr) return;
  Bloques.Planilla.LeeString(r->BINARIO);
  bool alguno = false;
  for (int i = 1; i <= Bloques.Planilla.getNumItems(); ++i)
    if (Bloques.Planilla.getItemValue(i) > 0) alguno = true;
  if (!alguno) return;
  CierraTabla();
  std::vector<std::string> lineas;
  for (int i = 1; i <= Bloques.Planilla.getNumItems(); ++i) {
    const int v = Bloques.Planilla.getItemValue(i);
    if (v == 0) continue;
    const std::string nombre = SinTokens(Tipos::TrataHTML(Bloques.Planilla.getItemStr(i)));
    if (v == 1)
      lineas.push_back(HazAnagrama("CIERTO", 0) + " <B>" + nombre + "</B><BR>");
    else if (v == 2)
      lineas.push_back(HazAnagrama("FALSO", 0) + " " + nombre + "<BR>");
    else
      lineas.push_back(nombre + "<BR>");
  }
  TParserPlantilla& p = Salida.PARSER.Plantilla();
  p.Clear();
  p.Add("<BLOCKQUOTE><BLOCKQUOTE>");
  for (const std::string& l : lineas) p.Add(l);
  p.Add("</BLOCKQUOTE></BLOCKQUOTE><BR>");
  Salida.PARSER.Parse();
}

void TDMImprime::HazGrafico(const std::string& extension, bool anchoDeGif) {
  const tResultado* r = ResultadoDeLinea();
  if (r == nullptr) return;
  const std::string& datos = r->BINARIO;
  if (datos.size() <= 11) return;
  CierraTabla();
  const std::string sid = Nucleo.Adatos ? Nucleo.Adatos->SID : "";
  const std::string ruta = GuardaImagen("TMP", sid + "-" + r->PRUEBA, extension, datos);
  if (ruta.empty()) return;
  int ancho = 0;
  if (anchoDeGif)
    ancho = static_cast<unsigned char>(datos[6]) | (static_cast<unsigned char>(datos[7]) << 8);
  else
    ancho = AnchoJPEG(datos);
  // A JPEG whose width cannot be read is taken as wide: printed at 95%.
  const bool ancha = anchoDeGif ? ancho > 740 : (ancho == 0 || ancho > 740);
  const std::string tag = "<IMG SRC=\"" + ruta + "\"" + (ancha ? " width=\"95%\"" : "") + ">";
  TParserPlantilla& p = Salida.PARSER.Plantilla();
  p.Clear();
  p.Add("<TABLE WIDTH=100%><TR><TD><CENTER>" + tag + "</CENTER></TD></TR></TABLE>");
  Salida.PARSER.Parse();
}

void TDMImprime::HazGrafo() { HazGrafico(".gif", true); }

void TDMImprime::HazGrafoJPG() { HazGrafico(".jpg", false); }
