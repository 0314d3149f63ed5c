// Rich-text documents of the XML page blocks: a small XML-like text (its
// values unquoted or quoted only in the last attribute, HTML Latin-1 and
// bare decimal entities) read into a tree of elements, styled through a
// table of letter codes, laid out into positioned runs within a width and
// painted on a raster or PDF canvas. Runs in the font "CODABAR" paint as
// Codabar barcodes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/Canvas.h"
#include "platform/text/StringList.h"

struct TXmlElemento {
  std::string Nombre;  // the tag's first word; "#PCDATA" for text between elements
  std::string Texto;
  TXmlElemento* Padre = nullptr;
  std::vector<std::unique_ptr<TXmlElemento>> Hijos;
  TStringList Atributos;
  TFont Fuente;
  bool Vacio = false;  // written "<name/>"
  bool Vineta = false; // the bullet is already in front of its text
};

struct TXMlLinea {
  int Linea = 0;
  int X = 0, Y = 0;
  int AltoBloque = 0;  // on the first run of a laid-out block
  int Ancho = 0, Alto = 0;
  const TXmlElemento* Elemento = nullptr;
  bool Blanco = false;  // a blank followed the run
  bool Grafico = false;
  std::string Texto;
};

class TXmlDocumento {
 public:
  // Reads the text at once; raises on a closing tag that closes nothing open.
  explicit TXmlDocumento(const std::string& texto, bool recorta = false);

  void Traduce(const std::string& texto);
  // Lays the element (the root when null) out within the width; the runs
  // start at (0, 0). Returns the block height.
  int Formatea(TCanvas& canvas, int ancho, bool raster, const TXmlElemento* elemento = nullptr);
  void Suma(int dx, int dy);
  void Paint(TCanvas& canvas, bool raster);
  // Applies the element's style to the font and the style values; returns
  // the line-break letter.
  bool TrataEstilo(TXmlElemento& e, TFont& fuente, bool raster);
  // The longest beginning of `texto` ending at a word end that fits in
  // `ancho` (into `parte`; `texto` moves on past it); false when no word fits.
  bool Cabe(std::string& texto, int ancho, std::string& parte, TCanvas& canvas);

  TXmlElemento* Raiz() const { return raiz_.get(); }
  const std::vector<TXMlLinea>& Lineas() const { return lineas_; }

  TStringList Estilos;
  // Widths and heights of styles on a raster canvas, when set.
  std::function<int(int)> Escalador;
  // Picture runs: bare file names in this folder only; empty: none.
  std::string DirImagenes;

  // Deepest nesting read; deeper tags end the reading (logged).
  static constexpr int kMaxProfundidad = 64;
  // Most runs laid out for one document.
  static constexpr std::size_t kMaxLineas = 20000;

  // Style values of the element last styled.
  bool EsGrafico = false;
  int W = 0, H = 0, R = 0, L = 0, B = 0;

 private:
  // The line being laid out: its start x (a), right limit (c), the pen, the
  // line height and the first run of the line.
  struct Flujo {
    int a = 0, c = 0, x = 0, y = 0, alto = 0, linea = 0;
    std::size_t inicio = 0;
  };
  int LeeElemento(TXmlElemento& e, const std::string& s, std::size_t& pos, int profundidad);
  void Palabras(TCanvas& c, const TXmlElemento& e, Flujo& f, int extra);
  void CompruebaJ(TCanvas& c, TXmlElemento& e, Flujo& f, bool raster, const TFont& padre);
  void Comprueba(TCanvas& c, TXmlElemento& e, Flujo& f, bool raster, const TFont& padre, char alinea,
                 bool raiz, const TXmlElemento* siguiente);
  // Ends the line: justified to its right limit, or aligned ('C', 'R').
  void NuevaLinea(TCanvas& c, Flujo& f, bool justifica, char alinea, int extra);
  void Alinea(std::size_t desde, int limite, char alinea);
  int AnchoRun(TCanvas& c, const TXmlElemento& e, const std::string& t);
  void AgregaRun(Flujo& f, const TXmlElemento& e, std::string t, int ancho, int alto, bool blanco);
  // The letters of a child's style: 'C', 'R' or 0; and its W.
  char LetrasAlinea(const TXmlElemento& e) const;
  bool Grafico(const std::string& nombre, int& w, int& h) const;
  int EscalaEstilo(int v, bool raster) const;

  std::unique_ptr<TXmlElemento> raiz_;
  std::vector<TXMlLinea> lineas_;
  bool recorta_ = false;
};

// The built-in style table of the XML page blocks.
void EstilosBloqueXML(TStringList& estilos);

// Entity decoding: HTML Latin-1 names, quot, amp, lt, gt and bare decimal
// numbers 1 to 255; anything else stays as written, followed by ";".
std::string PasaAnd(const std::string& texto);
// Replaces every tag "<T n>" (either case) whose number is within
// [menor, mayor] by `cambio`; the result also goes to `resultado`.
std::string AjustaTW(const std::string& texto, const std::string& cambio, int menor, std::string& resultado,
                     int mayor);
// The digits after "<DOC TAB=" (any case) up to the next ">".
std::string SacaTab(const std::string& texto);
// Rich-text width units (818 to the page) to tenths of a millimetre.
int Escala(int v);
