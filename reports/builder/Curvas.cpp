// Blocks written after a report line for three kinds of result: a timed
// curve (a table of tests by times), a checklist (marked lines) and a graph
// picture stored with the result (GIF or JPEG).
#include <vector>

#include "foundation/Tipos.h"
#include "labcore/Nucleus.h"
#include "platform/text/Format.h"
#include "reports/builder/Bloques.h"
#include "reports/builder/FichasInforme.h"
#include "reports/builder/Firmas.h"
#include "reports/builder/state/BloquesInforme.h"
#include "reports/builder/state/CursorInforme.h"
#include "reports/builder/state/ImagenesInforme.h"
#include "reports/builder/state/LineasInforme.h"
#include "reports/builder/state/SalidaInforme.h"
#include "reports/builder/state/TextosInforme.h"
#include "reports/output/Tablas.h"
#include "reports/tokens/Textos.h"
#include "reports/tokens/Valores.h"

namespace {

// Tells whether a value is worth a place in the curve table: blank and "-" are not. The blocks
// share one path: the current line is resolved to its result, the binary payload is decoded, and a
// block with nothing to show returns before touching the document. Otherwise the open results
// table is closed first, and the finished HTML is handed to salida::Expande. The decoded curve and
// checklist live in the shared BloquesInforme and are overwritten by the next block of the same
// kind.
bool Mostrado(const std::string& valor) {
  const std::string v = Trim(valor);
  return !v.empty() && v != "-";
}

// An empty value still fills its cell with "-", so that rows keep their columns. Text from results
// passes through TrataHTML and SinTokens because it is then written through the expander.
std::string Celda(const std::string& valor) { return SinTokens(Tipos::TrataHTML(valor.empty() ? "-" : valor)); }

// The width of a JPEG picture from its frame header; 0 when the bytes hold
// none (not a JPEG, or cut short).
int AnchoJPEG(const std::string& b) {
  // Plain char may be signed, in which case 0xFF would never compare equal; the cast avoids that.
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
  if (b.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return 0;
  std::size_t i = 2;
  // Walks the segments from just after the two start bytes. The bound guarantees that the marker
  // and its two length bytes can be read.
  while (i + 3 < b.size()) {
    if (byte(i) != 0xFF) return 0;
    const unsigned char m = byte(i + 1);
    if (m == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    // These markers stand alone, with no length field, so only their two bytes are skipped.
    if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
      i += 2;
      continue;
    }
    const std::size_t largo = (static_cast<std::size_t>(byte(i + 2)) << 8) | byte(i + 3);
    // The length counts its own two bytes, so a smaller value means damaged data.
    if (largo < 2) return 0;
    // Frame headers are C0 to CF except C4, C8 and CC, which share the range but carry no picture
    // size.
    const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (frame) {
      if (i + 8 >= b.size()) return 0;
      // After the marker come the length, one precision byte and two height bytes, so the width is
      // at offsets 7 and 8, high byte first: 02 E4 is 2 * 256 + 228 = 740.
      return (static_cast<int>(byte(i + 7)) << 8) | byte(i + 8);
    }
    if (m == 0xD9 || m == 0xDA) return 0;  // end, or image data before any frame header
    // The 2 is for the marker itself, which the length does not include.
    i += 2 + largo;
  }
  return 0;
}

// The graph picture stored with the current line's result; the width of a
// GIF is read from its screen descriptor, that of a JPEG from its frame.
void HazGrafico(TNucleus& nucleo, const TextosInforme& textos, LineasInforme& lineas, ImagenesInforme& imagenes,
                SalidaInforme& salida, CursorInforme& cursor, const std::string& extension, bool anchoDeGif) {
  const tResultado* r = bloques::ResultadoDeLinea(nucleo, lineas);
  if (r == nullptr) return;
  const std::string& datos = r->BINARIO;
  // Too short to be a picture; this also guarantees that bytes 6 and 7 exist for the GIF width.
  if (datos.size() <= 11) return;
  tablas::CierraTabla(salida, textos, cursor);
  const std::string sid = nucleo.Adatos ? nucleo.Adatos->SID : "";
  const std::string ruta = imagenes.Guarda("TMP", sid + "-" + r->PRUEBA, extension, datos);
  if (ruta.empty()) return;
  int ancho = 0;
  if (anchoDeGif)
    ancho = static_cast<unsigned char>(datos[6]) | (static_cast<unsigned char>(datos[7]) << 8);
  else
    ancho = AnchoJPEG(datos);
  // A JPEG whose width cannot be read is taken as wide: printed at 95%.
  const bool ancha = anchoDeGif ? ancho > 740 : (ancho == 0 || ancho > 740);
  const std::string tag = "<IMG SRC=\"" + ruta + "\"" + (ancha ? " width=\"95%\"" : "") + ">";
  salida::Expande(salida, {"<TABLE WIDTH=100%><TR><TD><CENTER>" + tag + "</CENTER></TD></TR></TABLE>"});
}

}  // namespace

namespace bloques {

const tResultado* ResultadoDeLinea(TNucleus& nucleo, LineasInforme& lineas) {
  tItemPrueba* it = lineas.ItemActual;
  if (it == nullptr || !it->ConValor) return nullptr;
  // The line is looked up again by key, and its index refreshed, instead of trusting the stored
  // one. Positions start at 1, so 0 or less means not found.
  const int i = nucleo.BuscaPrueba(it->Clave);
  if (i <= 0) return nullptr;
  it->Indice = i;
  if (!nucleo.SeleccionaValor(i)) return nullptr;
  // The pointer refers to the core's current result, not to a copy.
  return nucleo.Actual;
}

void HazCurva(TNucleus& nucleo, odbc::TQuery& q, const TextosInforme& textos, LineasInforme& lineas,
              BloquesInforme& bloques, SalidaInforme& salida, CursorInforme& cursor) {
  const tResultado* r = ResultadoDeLinea(nucleo, lineas);
  if (r == nullptr) return;
  bloques.Curva.LeeString(r->BINARIO);
  const int nt = bloques.Curva.getNumTiempos(), np = bloques.Curva.getNumPruebas();
  std::vector<int> tiempos;
  for (int i = 1; i <= nt; ++i)
    for (int j = 1; j <= np; ++j)
      if (Mostrado(bloques.Curva.getValor(i, j))) {
        tiempos.push_back(i);
        break;
      }
  // Checked before the results table is closed, so an empty curve leaves the document as it was.
  if (np == 0 || tiempos.empty()) return;
  // Titles and units of the tests from their catalogue rows.
  std::vector<std::string> titulos, unidades;
  // The vectors are filled for each test in order, so test j is at index j - 1 in both.
  for (int j = 1; j <= np; ++j) {
    const std::string code = bloques.Curva.getPrueba(j);
    const FichaPrueba f = fichas::LeeFicha(nucleo, q, code);
    std::string t = Trim(Tipos::ExtraeCampo(f.TITULO, 1, '|'));
    if (t.empty()) t = Trim(f.DESCRIPCION);
    if (t.empty()) t = code;
    titulos.push_back(SinTokens(valores::TrataAlfa(t)));
    unidades.push_back(f.Existe ? Trim(f.UNIDADES) : "");
  }
  auto etiqueta = [&](int i) { return SinTokens(Tipos::TrataHTML(tCurva::FuncionToStr(bloques.Curva.getTiempo(i)))); };
  tablas::CierraTabla(salida, textos, cursor);
  std::vector<std::string> p;
  p.push_back("<CENTER><TABLE CELLPADDING=\"5\" CELLSPACING=\"0\">");
  // Many times would make the table too wide, so it is turned: 3 tests at 12 times give 12 rows of
  // 4 cells, with units under the titles. At 8 times or fewer, tests are the rows and units get
  // the last column.
  if (tiempos.size() > 8) {
    std::string fila = "<TR BGCOLOR=\"#DDDDDD\" ALIGN=CENTER><TD>&nbsp;</TD>";
    for (int j = 1; j <= np; ++j) {
      const std::size_t k = static_cast<std::size_t>(j) - 1;
      std::string t = "<B>" + titulos[k] + "</B>";
      if (!unidades[k].empty()) t += "<BR><SMALL>" + SinTokens(Tipos::TrataHTML(unidades[k])) + "</SMALL>";
      fila += "<TD>" + t + "</TD>";
    }
    p.push_back(fila + "</TR>");
    for (int i : tiempos) {
      std::string f = "<TR ALIGN=CENTER><TD ALIGN=LEFT>" + etiqueta(i) + "</TD>";
      for (int j = 1; j <= np; ++j) f += "<TD>" + Celda(bloques.Curva.getValor(i, j)) + "</TD>";
      p.push_back(f + "</TR>");
    }
  } else {
    std::string fila = "<TR BGCOLOR=\"#DDDDDD\" ALIGN=CENTER><TH>&nbsp;</TH>";
    for (int i : tiempos) fila += "<TH>" + etiqueta(i) + "</TH>";
    p.push_back(fila + "<TH>Unidades</TH></TR>");
    for (int j = 1; j <= np; ++j) {
      const std::size_t k = static_cast<std::size_t>(j) - 1;
      std::string f = "<TR ALIGN=CENTER><TD ALIGN=LEFT>" + titulos[k] + "</TD>";
      for (int i : tiempos) f += "<TD>" + Celda(bloques.Curva.getValor(i, j)) + "</TD>";
      p.push_back(f + "<TD>" + SinTokens(Tipos::TrataHTML(unidades[k])) + "</TD></TR>");
    }
  }
  p.push_back("</TABLE></CENTER><BR>");
  salida::Expande(salida, p);
}

void HazPlana(TNucleus& nucleo, const TextosInforme& textos, LineasInforme& lineas, BloquesInforme& bloques,
              ImagenesInforme& imagenes, SalidaInforme& salida, CursorInforme& cursor) {
  const tResultado* r = ResultadoDeLinea(nucleo, lineas);
  if (r == nullptr) return;
  bloques.Planilla.LeeString(r->BINARIO);
  bool alguno = false;
  for (int i = 1; i <= bloques.Planilla.getNumItems(); ++i)
    if (bloques.Planilla.getItemValue(i) > 0) alguno = true;
  if (!alguno) return;
  tablas::CierraTabla(salida, textos, cursor);
  std::vector<std::string> p{"<BLOCKQUOTE><BLOCKQUOTE>"};
  for (int i = 1; i <= bloques.Planilla.getNumItems(); ++i) {
    const int v = bloques.Planilla.getItemValue(i);
    if (v == 0) continue;
    const std::string nombre = SinTokens(Tipos::TrataHTML(bloques.Planilla.getItemStr(i)));
    // Items at 0 were skipped above. 1 prints the CIERTO picture and a bold name, 2 the FALSO
    // picture and a plain name, and other values the name alone.
    if (v == 1)
      p.push_back(firmas::HazAnagrama(nucleo, imagenes, "CIERTO", 0) + " <B>" + nombre + "</B><BR>");
    else if (v == 2)
      p.push_back(firmas::HazAnagrama(nucleo, imagenes, "FALSO", 0) + " " + nombre + "<BR>");
    else
      p.push_back(nombre + "<BR>");
  }
  p.push_back("</BLOCKQUOTE></BLOCKQUOTE><BR>");
  salida::Expande(salida, p);
}

void HazGrafo(TNucleus& nucleo, const TextosInforme& textos, LineasInforme& lineas, ImagenesInforme& imagenes,
              SalidaInforme& salida, CursorInforme& cursor) {
  // The last argument selects how the width is read: true for the GIF header, false for the JPEG
  // segment walk.
  HazGrafico(nucleo, textos, lineas, imagenes, salida, cursor, ".gif", true);
}

void HazGrafoJPG(TNucleus& nucleo, const TextosInforme& textos, LineasInforme& lineas, ImagenesInforme& imagenes,
                 SalidaInforme& salida, CursorInforme& cursor) {
  HazGrafico(nucleo, textos, lineas, imagenes, salida, cursor, ".jpg", false);
}

}  // namespace bloques
