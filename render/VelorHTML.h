// The layout component: turns one document in the report markup into laid-out
// lines (tHTMLParrafo) measured on a raster canvas or on the PDF canvas.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw/Canvas.h"
#include "platform/draw/Picture.h"
#include "platform/text/StringList.h"
#include "render/Parrafo.h"

// A picture hook: takes a picture source ("#" and an SQL query) and leaves
// the picture's bytes in the second argument.
using TLeeGrafico = std::function<void(const std::string& fuente, std::string& bytes)>;

struct TEnlace {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int indice = 0;
  int pagina = 0;
  int tipo = 0;  // 0 link, 1 anchor
};

class TVelorHTML {
 public:
  TVelorHTML();
  virtual ~TVelorHTML();
  TVelorHTML(const TVelorHTML&) = delete;
  TVelorHTML& operator=(const TVelorHTML&) = delete;

  // Published properties
  std::string FuenteVariable = "Arial";
  std::string FuenteFija = "Courier New";
  int Escala = 120;
  int Divisor = 120;
  std::array<int, 8> Fuente = {6, 8, 10, 12, 14, 16, 18, 20};
  int MargenLineas = 10;

  // Set before Procesa
  const char* Documento = nullptr;  // NUL-terminated, owned by the caller
  TCanvas* Lienzo = nullptr;
  TCanvas* LienzoPDF = nullptr;
  TRect Margenes{10, 10, 850, 1200};
  int LargoTotal = 0;
  TVelorHTML* Fondo = nullptr;
  TVelorHTML* FondoUnico = nullptr;
  std::string FicheroGuardar;
  std::string DirImagenes;
  bool RecogeEnlaces = false;
  // Reads the pictures of XML page blocks whose source is "#" and a query
  // while the pages are drawn (report production gives it the data core's
  // reader); none: such a picture is not drawn.
  TLeeGrafico OnLeeGrafico;

  // Results of Procesa
  std::unique_ptr<tHTMLParrafo> Parrafos;
  int Paginas = 0;
  int AltoCabecera = 0;
  std::string Titulo;

  // Working members
  bool ModoPDF = false;
  int AnchoUtil = 0;
  int AltoUtil = 0;
  int LargoXML = 0;
  std::vector<std::string> Nombres;  // searched by exact text
  TStringList Variables;
  int DesplazaPagina = 0;
  int PaginaReinicio = 0;
  int ColorPagina = -1;
  bool DobleColumna = false;
  int Separacion = 0;
  bool CabeceraPrimera = true, CabeceraUltima = true, PiePrimera = true, PieUltima = true;
  int MaxGrupo = 0;
  std::map<std::string, TPicture> Imagenes;
  std::vector<TEnlace> Enlaces;

  // Draws XML page blocks (TextoXML lines) at the vertical offset given
  // (DibujaBloqueXML to start with); without a drawer the blocks take their
  // page and draw nothing.
  std::function<void(TVelorHTML& html, TCanvas& canvas, const tHTMLParrafo& bloque, int desplazaY)>
      DibujaXML;

  // Reads and lays out the document.
  void Procesa();
  // Draws page `pagina` (1 to Paginas) on the canvas; returns the page's
  // running sum as a number (0 when it has none).
  double Visualiza(int pagina, double sumaAnterior);
  // Link and anchor starts (indice >= 0) and ends (indice -1) met while drawing.
  void MiraEnlace(int x, int y, int tipo, int pagina, int indice, int alto);
  // Draws the content lines of a table at (x, y) and those of nested tables;
  // returns the Suma of the last content line drawn.
  std::string HaciendoTabla(int x, int y, tHTMLParrafo* primera, const std::string* suma);
  // Frees the pictures kept for drawing.
  void Finaliza();

  int PonMargen(int h) const { return h * (MargenLineas + 100) / 100; }
  int HazEscala(int v) const { return Divisor ? v * Escala / Divisor : v; }
  int LeeFuente(int i) const { return i < 0 || i > 7 ? -1 : Fuente[static_cast<size_t>(i)]; }
  void EscribeFuente(int i, int size) {
    if (i >= 0 && i <= 7) Fuente[static_cast<size_t>(i)] = size;
  }

  // Index of a name in Nombres, added at the end when missing.
  int IndiceNombre(const std::string& name);

 private:
  friend class tHTMLParrafo;
  void LiberaParrafos();
  TCanvas* LienzoActivo() const { return ModoPDF ? LienzoPDF : Lienzo; }
  // The picture of a name, converted once; nullptr when it cannot be read
  // (told once per name in the log).
  const TPicture* Imagen(const std::string& nombre);
  void DibujaLinea(tHTMLParrafo& p, TCanvas& c, const std::string* suma, int total, int mostrada,
                   int arriba, int izquierda);
  void DibujaTexto(TCanvas& c, int x, int y, const std::string& run, int objetivo);

  struct TEnlaceAbierto {
    int x = 0, y = 0, indice = -1, pagina = 0, tipo = 0;
  } enlace_;
  std::set<std::string> imagenesFallidas_;
  bool dibujando_ = false;
  int totalPaginas_ = 0, mostrada_ = 0;
};

// The value + 0.000001 with thousands separators and the given decimals.
std::string FormatoNumeroF(int decimales, double valor);

// Markup units scaled by the instance whose page is being drawn.
void PonEscalaXY(int numerador, int denominador);
int EscalaXY(int v);
// The 1200-unit page of XML blocks to the 2970 tenths of a millimetre of the PDF page and back.
int EscalaPDF(int v);
int rEscalaPDF(int v);
// Installed font families of that name (all families for an empty name).
int NumFuentes(const TCanvas* device, const std::string& name);
// Colour a mixed `percent` % into colour b.
TColor MezclaColor(TColor a, TColor b, int percent);
