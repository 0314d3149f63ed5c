// The barcode painter: one-dimensional barcodes (Codabar, Code 128 sets A, B
// and C, Code 39, Interleaved 2 of 5, the first, fourth and fifth with an
// optional check character) drawn as filled bars on a raster canvas or on
// the PDF canvas. Bars only: no human-readable text.
#pragma once

#include <string>

#include "platform/draw/Canvas.h"

enum tBarcodeType {
  cbCODABAR,
  cbCODABARCHK,
  cbCODE128A,
  cbCODE128B,
  cbCODE128C,
  cbCODE39,
  cbCODE39CHK,
  cbINTERLEAVED25,
  cbINTERLEAVED25CHK
};

// No background at all.
constexpr TColor clNone = 0x1FFFFFFF;

class TBarcode {
 public:
  TBarcode() = default;

  int Codigo() const { return codigo_; }
  void SetCodigo(int v) { codigo_ = v < 0 ? 0 : v; }
  // After a drawing or a width: the text as encoded.
  const std::string& Texto() const { return texto_; }
  void SetTexto(const std::string& v);
  int Longitud() const { return longitud_; }
  void SetLongitud(int v);
  tBarcodeType Tipo = cbCODABAR;
  int Base() const { return base_; }
  void SetBase(int v);
  int Altura() const { return altura_; }
  void SetAlto(int v);
  // Read: the width of the whole symbol with its quiet zones. Written: the
  // width of the background (0 = the symbol's width).
  int Anchura() { return GetAncho(); }
  void SetAncho(int v) { anchoFondo_ = v < 0 ? 0 : v; }
  TColor Color = clWhite;

  int GetAncho();
  void Draw(TCanvas& canvas, int x, int y);

  // The symbol for the current data: widths of bars and spaces in turn,
  // starting with a bar ("1" to "4" narrow multiples, "X" a wide element).
  // Prepares Texto as drawing does.
  const std::string& Simbolo();
  // Width in canvas units of one element of the symbol.
  int AnchoElemento(char e) const { return e == 'X' ? 3 * base_ - 1 : (e - '0') * base_; }

  // The longest text encoded; longer data is cut (and logged).
  static constexpr std::size_t kMaxTexto = 500;

 private:
  void calcula();

  int codigo_ = 0;
  std::string fuente_;  // the text as set; each drawing prepares it anew
  std::string texto_;   // the text as encoded (padded, folded, with its check digit)
  int longitud_ = 0;
  int base_ = 2;
  int altura_ = 75;
  int anchoFondo_ = 0;
  std::string simbolo_;
};
