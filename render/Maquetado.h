// Laying read lines out: placing a line, tables (column widths, re-wrapping of
// cell text, row heights, cell boxes, vertical placement), the measuring of
// headers and footers and the pagination of the body.
#pragma once

#include "platform/draw/Canvas.h"
#include "render/Parrafo.h"

class TVelorHTML;

namespace maquetado {

// The most columns a table lays out; cells beyond are hidden.
constexpr int kMaxColumnas = 50;
// The most pages a document is paginated into (a group footer K n raises
// the page count to n).
constexpr int kMaxPaginas = 10000;

// Places a line at the running vertical position y within a working width,
// starting at `indent`; returns the position below it.
int Alineamos(tHTMLParrafo& p, int y, int indent, int ancho);

// Lays out table T, whose read lines hang under T.Hijos.
void MaquetamosTabla(TVelorHTML& html, TCanvas& canvas, tHTMLParrafo& t);

// Re-wraps a cell line to width w by turning blanks into row breaks.
void AjustaParrafo(TVelorHTML& html, TCanvas& canvas, tHTMLParrafo& p, int w);

// Measures headers and footers, then paginates the body.
void Pagina(TVelorHTML& html);

}  // namespace maquetado
