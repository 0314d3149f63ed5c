// Table layout: column widths from the cells, re-wrapping of cell text, row
// heights, cell boxes and the vertical placement of cell contents.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "foundation/Log.h"
#include "platform/text/Cp1252.h"
#include "render/CodigoLinea.h"
#include "render/Maquetado.h"
#include "render/MarkupTablas.h"
#include "render/VelorHTML.h"

namespace maquetado {

using markup::kCentro;
using markup::kDerecha;

// Lays out one table from its child lines, whose own widths and heights, nested tables included,
// must already be set. MaquetamosTabla walks the lines twice with the same TRecorrido logic: first
// to find column widths, which are then stretched or shrunk to the target, and then to place rows
// and cells. Lines too wide for their cell are broken by AjustaParrafo, and Alineamos positions
// each line and returns the y below it. Vertical alignment and final boxes come last, because cell
// heights are known only once the rows are closed. Child positions are relative to the table's own
// left edge.
int Alineamos(tHTMLParrafo& p, int y, int indent, int ancho) {
  p.Y = y;
  p.X = indent + p.X;
  if (p.Alineacion == kDerecha) p.X += std::max(0, ancho - p.Ancho - 1);
  else if (p.Alineacion == kCentro) p.X += std::max(0, (ancho - p.Ancho) / 2);
  if (p.PosYFija > 0) p.Y = p.PosYFija;
  return p.Y + p.Alto;
}

namespace {

// Columns count from 1, so the arrays hold N + 2 entries: index 0 is unused and N + 1 serves as
// the edge past the last column.
constexpr int N = kMaxColumnas;
// The widest a table and its column positions are taken to be, in layout
// units (about 1.7 km of paper): far past any page, and small enough that
// the sums of positions, widths and borders that the layout and the drawing
// make of a table nested in tables stay within an int.
constexpr long long kMaxAncho = 1 << 24;
using Columnas = std::array<int, N + 2>;

// A row mark also starts that row's first cell.
bool EsInicioCelda(const tHTMLParrafo& q) { return q.Marcas & (kMarcaCelda | kMarcaFila); }

// The column walk shared by both passes: row starts reset the column, cell
// starts move on by the previous cell's span, columns still covered by a
// ROWSPAN of an earlier row are skipped.
struct TRecorrido {
  int col = 0, span = 1;
  // restantes holds how many later rows a ROWSPAN still covers in each column; cubierta is the
  // answer for the current row.
  Columnas restantes{}, cubierta{};
  // A ROWSPAN of 3 leaves 2 in restantes: the next two rows find the column covered and the one
  // after finds it free.
  void Fila() {
    col = 0;
    span = 1;
    for (int c = 1; c <= N; ++c) {
      cubierta[c] = restantes[c] > 0;
      if (restantes[c] > 0) --restantes[c];
    }
  }
  // Moves to the cell's first column; returns its span within the 50 columns (0: hidden).
  int Celda(const tHTMLParrafo& q) {
    // Adding the previous span here, not after placing that cell, leaves col on the current cell's
    // first column for the caller.
    col += span;
    while (col <= N && cubierta[col]) ++col;
    span = std::max(q.ColSpan, 1);
    if (col > N) return 0;
    // A span of 5 starting at column 49 of 50 is cut to 2.
    const int n = std::min(span, N - col + 1);
    for (int c = col; c < col + n; ++c) restantes[c] = std::max(restantes[c], q.RowSpan - 1);
    return n;
  }
};

// Gives the last column with any width, so empty columns before it still count. The result is 0
// when no column has width.
int Usadas(const Columnas& ancho) {
  for (int c = N; c >= 1; --c)
    if (ancho[c] > 0) return c;
  return 0;
}

// Lines are borrowed from the table's list, not owned. contenido adds up their heights, and
// filasRestantes counts the rows still to close before the cell ends.
struct TCelda {
  tHTMLParrafo* inicio;
  std::vector<tHTMLParrafo*> lineas;
  int contenido = 0;
  int filasRestantes = 0;
};

}  // namespace

void MaquetamosTabla(TVelorHTML& html, TCanvas& canvas, tHTMLParrafo& t) {
  const int pad = std::max(t.CajaX, 0), esp = std::max(t.CajaY, 0);
  // 255 is the reader's value for a border that was not given, and counts as none.
  const int b = t.Borde == 255 ? 0 : std::max(t.Borde, 0);
  // inset runs from the table edge to the first column's content, paso between the contents of
  // neighbouring columns. With padding 2, spacing 1 and border 1 they are 5 and 7.
  const int inset = esp + 2 * b + pad, paso = esp + 2 * b + 2 * pad;
  const int xOriginal = t.X;
  t.X = 0;

  std::vector<tHTMLParrafo*> lineas;
  for (tHTMLParrafo* q = t.Hijos.get(); q; q = q->Siguiente.get()) lineas.push_back(q);

  // First pass: column widths.
  Columnas ancho{}, fijo{};
  int anchoTitulos = 0;
  bool ocultas = false;
  {
    TRecorrido r;
    tHTMLParrafo* celda = nullptr;
    int celdaCol = 0, celdaSpan = 0, celdaAncho = 0;
    bool celdaFija = false;
    // Spreads the finished cell's width over its columns. It runs when the next cell or row
    // starts, since only then have all the cell's lines been seen.
    auto registra = [&] {
      if (!celda || celdaSpan == 0) return;
      long long suma = 0;
      for (int c = celdaCol; c < celdaCol + celdaSpan; ++c) suma += ancho[c];
      if (suma >= celdaAncho) return;
      const int usadas = Usadas(ancho);
      // A cell across all the columns used so far does not widen them when there are several; its
      // text is wrapped later instead.
      if (celdaSpan >= usadas && usadas > 1) return;
      // The extra unit makes up for rounding: 100 over 3 columns gives 34 each, 102 in total.
      const int parte = celdaAncho / celdaSpan + 1;
      for (int c = celdaCol; c < celdaCol + celdaSpan; ++c) {
        // The first fixed width replaces whatever the content had asked for, even if that was
        // wider. Afterwards only a larger fixed width changes the column; content no longer does.
        if (celdaFija && !fijo[c]) {
          ancho[c] = parte;
          fijo[c] = 1;
        } else if (ancho[c] < parte && (celdaFija || !fijo[c])) {
          ancho[c] = parte;
        }
      }
    };
    for (tHTMLParrafo* q : lineas) {
      if (q->Marcas & kMarcaFila) {
        registra();
        celda = nullptr;
        r.Fila();
      }
      if (EsInicioCelda(*q)) {
        registra();
        celda = q;
        celdaSpan = r.Celda(*q);
        celdaCol = r.col;
        celdaFija = q->AnchoFijo > 0;
        celdaAncho = celdaFija ? q->AnchoFijo : 0;
      }
      // Captions and lines before the first cell do not shape the columns; they only set a lower
      // limit for the table's width.
      if (!celda || (q->Marcas & kMarcaTitulo)) {
        anchoTitulos = std::max(anchoTitulos, q->X + q->Ancho);
        continue;
      }
      // Cells past the last column get no space: their lines are marked hidden with zero size, and
      // the second pass passes over them.
      if (celdaSpan == 0) {
        q->Alineacion = markup::kOculta;
        q->Ancho = q->Alto = 0;
        ocultas = true;
        continue;
      }
      if (!celdaFija) celdaAncho = std::max(celdaAncho, q->X + q->Ancho);
      if (!(q->Marcas & (kMarcaCelda | kMarcaFila | kMarcaTabla | kMarcaRegla))) {
        q->Borde = 0;
        q->CajaX = q->CajaY = q->CajaAncho = q->CajaAlto = 0;
      }
    }
    // The last cell has no following cell or row to trigger this.
    registra();
  }
  if (ocultas) RegLOG().Registra("Tabla: celdas más allá de la columna 50 ocultas"_w);

  // Table width, WIDTH and shrinking.
  const int usadas = Usadas(ancho);
  auto anchoTabla = [&] {
    // Three columns of 100 with inset 5 and paso 7 make 10 + 14 + 300 = 324. The sum is kept in
    // long long until it is capped.
    long long s = 2LL * inset + static_cast<long long>(std::max(usadas - 1, 0)) * paso;
    for (int c = 1; c <= usadas; ++c) s += ancho[c];
    return static_cast<int>(std::min(s, kMaxAncho));
  };
  int tabla = anchoTabla();
  const int trabajo = html.AnchoUtil;
  int objetivo = std::min(t.AnchoFijo, trabajo);
  if (objetivo > 0 && usadas > 0) {
    int libres = 0;
    for (int c = 1; c <= usadas; ++c) libres += fijo[c] ? 0 : 1;
    // The missing width goes to the columns without a fixed width, in proportion to what they
    // have; if all are fixed, all grow. A gap of 60 over free columns of 100 and 200 adds 20 and
    // 40.
    if (objetivo - tabla > libres) {
      const int dif = objetivo - tabla;
      long long total = 0;
      for (int c = 1; c <= usadas; ++c)
        if (!fijo[c] || libres == 0) total += ancho[c];
      const int cuantas = libres ? libres : usadas;
      for (int c = 1; c <= usadas; ++c) {
        if (fijo[c] && libres > 0) continue;
        ancho[c] += static_cast<int>(total > 0 ? dif * static_cast<long long>(ancho[c]) / total
                                               : dif / cuantas);
      }
      tabla += dif;
    }
  }
  int meta = objetivo > 0 ? objetivo : trabajo;
  if (tabla > meta) {
    long long fijas = 0;
    for (int c = 1; c <= usadas; ++c) fijas += fijo[c] ? ancho[c] : 0;
    // When the fixed columns alone exceed the target they can no longer be spared: every column
    // may shrink, and the target is relaxed to the full working width.
    const bool todas = fijas > meta;
    if (todas) meta = trabajo;
    for (int vueltas = 0; tabla > meta && vueltas < 64 * N; ++vueltas) {
      int mayor = 0;
      for (int c = 1; c <= usadas; ++c)
        if ((todas || !fijo[c]) && (mayor == 0 || ancho[c] > ancho[mayor])) mayor = c;
      if (mayor == 0) break;
      int reduce = ancho[mayor] / 2;
      // The widest eligible column is halved each turn, with the last cut trimmed to land on the
      // target: a table of 700 with target 600 and a widest column of 400 loses 100, not 200.
      if (tabla - reduce < meta) reduce = tabla - meta;
      if (reduce <= 0) break;
      ancho[mayor] -= reduce;
      tabla -= reduce;
    }
  }
  tabla = std::max(tabla, anchoTitulos);

  // Captions at the top, one below the other.
  int y = inset;
  bool antes = true;
  for (tHTMLParrafo* q : lineas) {
    if (EsInicioCelda(*q)) antes = false;
    // A marked caption is moved above the rows wherever it appears in the list; y ends up as the
    // top of the first row.
    if (antes || (q->Marcas & kMarcaTitulo)) y = Alineamos(*q, y, 0, tabla);
  }

  // Second pass: placing rows and cells.
  Columnas colX{};
  colX[1] = inset;
  // Bounded as the table's width is.
  for (int c = 2; c <= N + 1; ++c)
    colX[c] = static_cast<int>(std::min(static_cast<long long>(colX[c - 1]) + ancho[c - 1] + paso, kMaxAncho));
  std::vector<TCelda> celdas;
  std::array<int, N + 2> abierta{};  // index + 1 into celdas of the cell open in a column
  int filaY = y, filaAlto = 0, altoFijo = 0;
  int ultimaY = filaY, ultimoAlto = 0;
  bool filaAbierta = false;
  tHTMLParrafo* inicioFila = nullptr;
  TRecorrido r;
  TCelda* actual = nullptr;
  int celdaY = 0, celdaX = 0, celdaAncho = 0;
  auto terminaCelda = [&] {
    if (!actual) return;
    // A cell over several rows asks only an equal share of the row where it starts: 90 high over 3
    // rows asks for 30.
    filaAlto = std::max(filaAlto, actual->contenido / std::max(actual->inicio->RowSpan, 1));
    actual = nullptr;
  };
  auto cierraFila = [&] {
    terminaCelda();
    if (!filaAbierta) return;
    // A fixed height replaces the measured one, whether larger or smaller.
    if (altoFijo > 0) filaAlto = altoFijo;
    if (inicioFila) {
      inicioFila->FilaY = filaY;
      inicioFila->FilaAlto = filaAlto;
    }
    // Cells opened by a ROWSPAN in an earlier row are still listed here, so they grow with this
    // row as well until their rows run out.
    for (int c = 1; c <= N; ++c) {
      if (!abierta[c]) continue;
      TCelda& k = celdas[static_cast<size_t>(abierta[c] - 1)];
      k.inicio->AltoFila += filaAlto + 2 * pad;
      if (--k.filasRestantes <= 0) abierta[c] = 0;
    }
    // filaY is about to move past the gap below the row, while the table's height needs the last
    // row's own top and height.
    ultimaY = filaY;
    ultimoAlto = filaAlto;
    filaY += filaAlto + paso;
    filaAlto = 0;
    filaAbierta = false;
  };
  // Must stay ahead of the push_back calls: actual points into this vector, and a reallocation
  // would leave it dangling. A line starts at most one cell, so this capacity is enough.
  celdas.reserve(lineas.size());
  bool enCelda = false;
  for (tHTMLParrafo* q : lineas) {
    if (q->Marcas & kMarcaFila) {
      cierraFila();
      filaAbierta = true;
      inicioFila = q;
      altoFijo = (q->Marcas & kMarcaAltoFijo) ? std::max(q->AltoFijo, 0) : 0;
      r.Fila();
    }
    if (EsInicioCelda(*q)) {
      terminaCelda();
      enCelda = true;
      if (!filaAbierta) {  // a cell before any row
        filaAbierta = true;
        inicioFila = q;
      }
      const int n = r.Celda(*q);
      // terminaCelda has already cleared actual, so the lines of a hidden cell are skipped further
      // down.
      if (n == 0) continue;
      const int col = r.col;
      celdaAncho = ancho[col];
      // A spanning cell also gains the gaps between its columns: two of 100 with paso 7 give 207.
      for (int c = col + 1; c < col + n; ++c) celdaAncho += ancho[c] + paso;
      celdaX = colX[col];
      q->CajaX = celdaX - (pad + b);
      q->CajaY = filaY - (pad + b);
      q->CajaAncho = celdaAncho + 2 * pad + b;
      if (q->Borde == 255) q->Borde = b;
      if (q->ColorBorde < 0) q->ColorBorde = t.ColorBorde;
      q->AltoFila = 0;
      celdas.push_back({q, {}, 0, std::max(q->RowSpan, 1)});
      actual = &celdas.back();
      abierta[col] = static_cast<int>(celdas.size());
      celdaY = filaY;
    }
    if (!enCelda || !actual || q->Alineacion == markup::kOculta || (q->Marcas & kMarcaTitulo))
      continue;
    // Breaking comes before Alineamos, which needs the final width and height and adds the cell's
    // offset to X. Nested tables are not broken.
    if (q->X + q->Ancho > celdaAncho && !(q->Marcas & kMarcaTabla)) {
      const int w = celdaAncho - q->X;
      AjustaParrafo(html, canvas, *q, w);
      q->AnchoFijo = w;
    }
    celdaY = Alineamos(*q, celdaY, celdaX, celdaAncho);
    actual->contenido += q->Alto;
    actual->lineas.push_back(q);
  }
  cierraFila();

  // Vertical placement and final boxes.
  for (TCelda& k : celdas) {
    // The free height left in the cell. With AltoFila 50, content 30 and padding 2 it is 16, so
    // middle placement moves the lines down 8, bottom placement 16 and top placement 0.
    const int d = std::max(0, k.inicio->AltoFila - k.contenido - 2 * pad);
    const int va = k.inicio->VAlign;
    const int mueve = va == 2 ? d : va == 1 ? 0 : d / 2;
    for (tHTMLParrafo* q : k.lineas) q->Y += mueve;
    // Moves the box from the outer edge of the cell's border to its middle; the width and height,
    // which add a single b, already run from middle to middle.
    k.inicio->CajaX += b / 2;
    k.inicio->CajaY += b / 2;
    k.inicio->CajaAlto = k.inicio->AltoFila + b;
    // Without border, spacing or padding the left and top sides move out by one unit, while the
    // right and bottom sides stay where they were.
    if (inset == 0) {
      k.inicio->CajaX -= 1;
      k.inicio->CajaY -= 1;
      k.inicio->CajaAncho += 1;
      k.inicio->CajaAlto += 1;
    }
  }
  t.Alto = ultimaY + inset + ultimoAlto;
  t.Ancho = tabla;
  t.CajaX = b / 2;
  t.CajaY = b / 2;
  t.CajaAncho = std::max(tabla - b, 0);
  t.CajaAlto = std::max(t.Alto - b, 0);
  t.X = xOriginal;
}

// Breaks an already read line into rows of width w by overwriting blanks with the row code 16.
// Nothing is inserted or removed, so positions in the text stay valid during the walk. The codes
// met on the way are replayed on the canvas font so that each run is measured in its own font.
void AjustaParrafo(TVelorHTML& html, TCanvas& canvas, tHTMLParrafo& p, int w) {
  if (w >= p.Ancho || (p.Marcas & (kMarcaTabla | kMarcaRegla))) return;
  std::string& s = p.Contenido;
  TFont& f = canvas.Font();
  int tam = std::clamp(p.TamanoBase, 0, 7), fuente = 0;
  unsigned estilo = 0;
  bool pequena = false;
  auto ponFuente = [&] {
    f.Name = fuente >= 0 && fuente < static_cast<int>(html.Nombres.size())
                 ? html.Nombres[static_cast<size_t>(fuente)]
                 : html.FuenteVariable;
    const int size = html.LeeFuente(tam);
    f.Size = pequena ? size * 60 / 100 : size;
    f.Style = estilo;
  };
  ponFuente();
  int altoTexto = html.PonMargen(canvas.TextHeight("H"));
  double x = 0, anchoMax = 0, xAntes = 0, xDespues = 0;
  int altoFila = 0, altoTotal = 0, filas = 1;
  std::size_t blanco = std::string::npos;
  bool corta = true, palabra = false;
  auto finPalabra = [&] {
    if (!palabra) return;
    palabra = false;
    if (!corta || x <= w) return;
    if (blanco == std::string::npos) {
      corta = false;  // does not fit even at the start of its row
      return;
    }
    s[blanco] = 16;
    anchoMax = std::max(anchoMax, xAntes);
    altoTotal += altoFila;
    ++filas;
    // The word that overflowed opens the new row. With w at 100, a blank from 80 to 85 and a word
    // ending at 120, the old row keeps 80 and the new one starts at 35.
    x -= xDespues;
    altoFila = altoTexto;
    blanco = std::string::npos;
    if (x > w) corta = false;
  };
  std::size_t pos = 1;  // the leading blank is not measured
  while (pos < s.size()) {
    const std::size_t inicio = pos;
    const codigo::TPieza pz = codigo::Siguiente(s, pos);
    if (pz.tipo == codigo::Pieza::Fin) break;
    if (pz.tipo == codigo::Pieza::Texto) {
      altoFila = std::max(altoFila, altoTexto);
      std::size_t i = 0;
      while (i < pz.texto.size()) {
        if (pz.texto[i] == ' ') {
          // The word before this blank is tested first, against the earlier break point; only then
          // does this blank become the new one.
          finPalabra();
          if (corta) {
            blanco = inicio + i;
            xAntes = x;
          }
          x += canvas.TextWidthF(" ");
          if (corta) xDespues = x;
          ++i;
          continue;
        }
        const std::size_t fin = std::min(pz.texto.find(' ', i), pz.texto.size());
        x += canvas.TextWidthF(std::string_view(pz.texto).substr(i, fin - i));
        palabra = true;
        i = fin;
      }
      continue;
    }
    switch (pz.codigo) {
      case 2:
        if (pz.sub == 1) tam = pz.a == 8 ? 0 : std::clamp(pz.a, 0, 7);
        else if (pz.sub == 2) fuente = pz.a;
        else if (pz.sub == 3) {
          // This code brings its own width and height and counts as a word, so it can cause a
          // break like text.
          x += pz.b;
          altoFila = std::max(altoFila, pz.c);
          palabra = true;
        }
        break;
      case 3:
        switch (pz.sub) {
          case 20: estilo = 0; break;
          case 21: estilo |= fsBold; break;
          case 22: estilo |= fsItalic; break;
          case 23: estilo |= fsUnderline; break;
          case 31: estilo &= ~static_cast<unsigned>(fsBold); break;
          case 32: estilo &= ~static_cast<unsigned>(fsItalic); break;
          case 33: estilo &= ~static_cast<unsigned>(fsUnderline); break;
          case 24: case 25: pequena = true; break;
          case 34: case 35: pequena = false; break;
          default: break;
        }
        break;
      case 10:
        if (pz.sub == 1 || pz.sub == 2) x += canvas.TextWidthF("11");
        else if (pz.sub == 9) x += canvas.TextWidthF(std::string(std::min<size_t>(pz.texto.size(), 1000), 'S'));
        palabra = true;
        break;
      case 16:
        // A row end already in the text: the last word may still need a break before the row is
        // closed and measuring starts again from zero.
        finPalabra();
        anchoMax = std::max(anchoMax, x);
        altoTotal += altoFila;
        ++filas;
        x = 0;
        altoFila = 0;
        blanco = std::string::npos;
        break;
      default: break;
    }
    if (pz.codigo == 2 || pz.codigo == 3) {
      // Later widths and row heights depend on the new font, so both are refreshed before the next
      // piece is measured.
      ponFuente();
      altoTexto = html.PonMargen(canvas.TextHeight("H"));
    }
  }
  finPalabra();
  anchoMax = std::max(anchoMax, x);
  p.Ancho = static_cast<int>(std::lround(anchoMax));
  // A single row keeps the height it came with, including any extra paragraph space; several rows
  // replace it with their sum.
  if (filas > 1) p.Alto = altoTotal + altoFila;
}

}  // namespace maquetado
