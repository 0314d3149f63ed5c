// One laid-out line of a document in the report markup: a line of text, a
// table, a table row's or cell's content line, a horizontal rule or an XML
// page block.
#pragma once

#include <functional>
#include <memory>
#include <string>

class TVelorHTML;

// Bits of tHTMLParrafo::Marcas.
enum MarcaParrafo : int {
  kMarcaTabla = 1, kMarcaFinTabla = 2, kMarcaTitulo = 4, kMarcaFila = 8, kMarcaCelda = 16,
  kMarcaRegla = 32, kMarcaAltoFijo = 64, kMarcaParrafo = 128, kMarcaDT = 256, kMarcaDD = 512,
  kMarcaEncabezado = 1024  // a body line of a heading (H1 to H6) outside tables
};

// Roles of lines before pagination (tHTMLParrafo::Pagina).
enum RolParrafo : int {
  kRolCuerpo = 0, kRolCabecera = -1, kRolPie = -2, kRolSalto = -3, kRolGrupo = -4,
  kRolPrimeroGrupo = -6, kRolSaltoReinicio = -7, kRolPieFinal = -8, kRolCabeceraAlt = -9,
  kRolPieK = -100  // -100 - n: footer of page n only
};

class tHTMLParrafo {
 public:
  explicit tHTMLParrafo(TVelorHTML* html);
  virtual ~tHTMLParrafo();  // frees the chain after it without recursion
  tHTMLParrafo(const tHTMLParrafo&) = delete;
  tHTMLParrafo& operator=(const tHTMLParrafo&) = delete;

  TVelorHTML* Html;
  int X = 0, Y = 0;
  int Pagina = kRolCuerpo;
  int RolOriginal = 0;
  int Ancho = 0, Alto = 0;
  int AnchoFijo = 0;
  int AltoFila = 0;
  int Alineacion = 2;
  std::string Contenido = " ";  // line byte code, first byte a blank
  // Size of the content buffer. Every line owns its content here (none is
  // shared with another line), so it is never 0.
  std::size_t Capacidad() const { return Contenido.capacity(); }
  std::unique_ptr<tHTMLParrafo> Siguiente;
  int Marcas = 0;
  std::unique_ptr<tHTMLParrafo> Hijos;
  int Borde = 255;
  int ColorBorde = -1;
  int CajaX = 0, CajaY = 0, CajaAncho = 0, CajaAlto = 0;
  int ColSpan = 1, RowSpan = 1;
  int MinimoTabla = 0;
  int AltoFijo = 0;
  int VAlign = 3;
  int TamanoBase = 2;
  int PosYFija = 0;
  std::string TextoXML;
  std::string Suma;
  // Table layout: on a row's first line, the top and the height of the row
  // within its table (used when a table is split across pages).
  int FilaY = 0, FilaAlto = 0;
  // Draw the line at (izquierda + X, arriba + Y): on a raster canvas and on
  // the PDF canvas; `suma` replaces {SUMA} in footers.
  void Visualiza(const std::string* suma, int total, int mostrada, int arriba, int izquierda);

  // Called while drawing for every link, anchor and line end; the reading
  // sets it to the component's TVelorHTML::MiraEnlace.
  std::function<void(int x, int y, int tipo, int pagina, int indice, int alto)> OnEnlace;
};
