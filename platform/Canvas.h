// The drawing surface of the layout and the charts: the few operations of the
// platform's canvas that the program uses (font, brush and pen; text out,
// width and height; rectangles, filled rectangles, stretched pictures; named
// destinations and links), drawn through cairo.
//
// Coordinates are canvas units: pixels on a raster canvas of 96 units to the
// inch, tenths of a millimetre on the PDF canvas (254 units to the inch). Font
// sizes are points. Colours are platform colour numbers: red in the lowest
// byte, then green, then blue.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

class TPicture;
namespace fonts {
class TCacheFuentes;
}

using TColor = std::int32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
enum TBrushStyle { bsSolid, bsClear };
enum TPenStyle { psSolid, psInsideFrame, psClear };

struct TFont {
  std::string Name = "Arial";
  int Size = 10;        // points
  unsigned Style = 0;   // TFontStyle bits
  TColor Color = clBlack;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
};

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = psSolid;
};

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class TCanvas {
 public:
  virtual ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  // The current font, brush and pen; changes take effect at the next operation.
  TFont& Font() { return font_; }
  TBrush& Brush() { return brush_; }
  TPen& Pen() { return pen_; }

  // (x, y) is the top left corner of the text cell. With a solid brush the
  // cell is painted with the brush first, as the platform does.
  void TextOut(int x, int y, std::string_view text1252);
  // Advance width and cell height (ascent + descent) of the text in the
  // current font, rounded to canvas units.
  int TextWidth(std::string_view text1252);
  int TextHeight(std::string_view text1252);
  // Unrounded advance width, for callers that add up many pieces.
  double TextWidthF(std::string_view text1252);

  // Right and bottom edges excluded, as on the platform. Framed with the pen
  // and filled with the brush.
  void Rectangle(int x1, int y1, int x2, int y2);
  void FillRect(const TRect& r);
  void StretchDraw(const TRect& r, const TPicture& picture);

  // Named destinations and links to them (PDF canvas; nothing on a raster
  // canvas). A name defined twice keeps its first position.
  virtual void DefineName(int x, int y, const std::string& name);
  virtual void SetLink(int x1, int y1, int x2, int y2, const std::string& name);

  double UnitsPerInch() const { return unitsPerInch_; }

  // Told once per family when a font is missing and the fallback is used.
  std::function<void(const std::string&)> OnAviso;

 protected:
  explicit TCanvas(double unitsPerInch);
  // Starts drawing on a new surface; the transformation maps canvas units.
  void Attach(cairo_surface_t* surface, double unitsPerSurfaceUnit);
  void Detach();
  cairo_t* Context() const { return cr_; }
  // Raises when the context went into an error state.
  void Check(const char* operation) const;

 private:
  void ApplyFont();
  // The text of the applied font as cairo's UTF-8.
  std::string Utf8(std::string_view text) const;
  void SetColour(TColor c);

  double unitsPerInch_;
  cairo_t* cr_ = nullptr;
  TFont font_;
  TFont applied_;
  bool fontApplied_ = false;
  bool symbol_ = false;  // the applied face uses the Symbol byte code
  TBrush brush_;
  TPen pen_;
  std::unique_ptr<fonts::TCacheFuentes> fuentes_;
  std::set<std::string> avisadas_;
  double underlinePos_ = 0, underlineThickness_ = 0;  // canvas units
};

// A raster canvas on an image in memory (white to start with), saved as PNG.
class TRasterCanvas : public TCanvas {
 public:
  // widthPx x heightPx pixels; unitsPerInch 96 draws in pixels, 254 draws a
  // PDF-sized page in tenths of a millimetre at 96 pixels to the inch.
  TRasterCanvas(int widthPx, int heightPx, double unitsPerInch = 96);
  ~TRasterCanvas() override;
  void SaveToPNG(const std::string& fileName) const;
  int WidthPx() const { return width_; }
  int HeightPx() const { return height_; }
  // The colour of one pixel as a platform colour.
  TColor Pixel(int xPx, int yPx) const;

 private:
  cairo_surface_t* surface_ = nullptr;
  int width_, height_;
};
