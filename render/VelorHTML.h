// The layout component: turns one document in the report markup into laid-out
// lines (tHTMLParrafo) measured on a raster canvas or on the PDF canvas.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Picture.h"
#include "platform/StringList.h"
#include "render/Parrafo.h"

// The process-wide picture hook: takes a picture source ("#" and an SQL
// query) and leaves the picture's bytes in the second argument. Creating a
// TVelorHTML clears it; report production sets it to the data core's reader.
using TLeeGrafico = std::function<void(const std::string& fuente, std::string& bytes)>;
extern TLeeGrafico OnLeeGrafico;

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

  // Reads and lays out the document.
  void Procesa();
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
  void LiberaParrafos();
};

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
