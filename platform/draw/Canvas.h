// platform/draw: stands in for the system canvas, fonts, pictures and PDF writer, drawn with cairo.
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
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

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
// Dotted pens draw 3 units on and 3 off, dashed ones 18 on and 6 off, both
// scaled by the pen's width.
enum TPenStyle { psSolid, psInsideFrame, psClear, psDot, psDash };
// TextRect's layout of one line of text in its box.
enum TTextFormat : unsigned {
  tfLeft = 0,
  tfCenter = 1,
  tfRight = 2,
  tfVerticalCenter = 4,
  tfBottom = 8,
  tfEndEllipsis = 16,  // a text wider than the box ends in "..."
};

struct TFont {
  std::string Name = "Arial";
  int Size = 10;        // points
  // When not 0 the height wins over Size, in canvas units as on the
  // platform: negative is the character height (em), positive the cell
  // height (ascent + descent). 0 sizes the font by Size.
  int Height = 0;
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

struct TPoint {
  int X = 0, Y = 0;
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

  // Lines with the pen. Integer coordinates stand for whole pixels, as on
  // the platform: a horizontal or vertical line covers the pixels from its
  // start up to, and not including, its end. LineTo moves the pen there.
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  TPoint PenPos() const { return penPos_; }
  void Polyline(const std::vector<TPoint>& points);
  // Closed shapes: filled with the brush (even-odd rule for polygons) and
  // framed with the pen. Ellipse and Pie fit the box (x1, y1)-(x2, y2).
  void Polygon(const std::vector<TPoint>& points);
  void Ellipse(int x1, int y1, int x2, int y2);
  // The wedge of that ellipse from the ray through (x3, y3) counter-clockwise
  // to the ray through (x4, y4); the whole ellipse when the two rays are one.
  void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  // One line of text clipped to the box r, placed by TTextFormat bits; with a
  // solid brush the text cell is painted first, as TextOut does.
  void TextRect(const TRect& r, std::string_view text1252, unsigned format);
  // Text at (x, y) clipped to r; a solid brush paints the whole box first.
  void TextRect(const TRect& r, int x, int y, std::string_view text1252);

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
  // The context, with the texts still held drawn (every direct use of it
  // comes after them).
  cairo_t* Context() const {
    DibujaTextos();
    return cr_;
  }
  // Draws the texts held back (see TextOut).
  void DibujaTextos() const;
  // Raises when the context went into an error state.
  void Check(const char* operation) const;

 private:
  // What a laid-out text needs of one font, worked out once per canvas
  // surface: the face and size cairo is given, cell and underline metrics,
  // and each Windows-1252 byte's glyph and advance as cairo's text functions
  // would find them (they place glyph after glyph by advance alone).
  struct Medidas;
  void ApplyFont();
  Medidas& MedidasDe(const TFont& f);
  // The applied font's metrics, with every byte of the text known.
  const Medidas& Conoce(std::string_view text1252);
  void SetColour(TColor c);
  // Strokes the current path with the pen (nothing for a clear pen).
  void StrokePen();

  double unitsPerInch_;
  cairo_t* cr_ = nullptr;
  // Texts of one font and colour drawn one after another are handed to cairo
  // as one run of glyphs, drawn before anything else is: cairo's PDF output
  // costs about as much for each call as for each glyph.
  struct Glifo {
    unsigned long indice;
    double x, y;
  };
  mutable std::vector<Glifo> textos_;
  // The last thing drawn, when it was a plain fill: its colour and box. A
  // text's cell of that colour well inside it is painted already (a table
  // cell's background under its text's), and is not painted again.
  mutable bool relleno_ = false;
  mutable TColor rellenoColor_ = clWhite;
  mutable double rellenoX1_ = 0, rellenoY1_ = 0, rellenoX2_ = 0, rellenoY2_ = 0;
  mutable const Medidas* textosFuente_ = nullptr;
  mutable TColor textosColor_ = clBlack;
  TFont font_;
  TFont applied_;
  bool fontApplied_ = false;
  Medidas* medidas_ = nullptr;  // of the applied font
  std::map<std::tuple<std::string, int, int, unsigned>, std::unique_ptr<Medidas>> porFuente_;
  TBrush brush_;
  TPen pen_;
  TPoint penPos_;
  std::unique_ptr<fonts::TCacheFuentes> fuentes_;
  std::set<std::string> avisadas_;
};

// A raster canvas on an image in memory (white to start with), saved as PNG,
// BMP (24 bits a pixel) or JPEG.
class TRasterCanvas : public TCanvas {
 public:
  // widthPx x heightPx pixels; unitsPerInch 96 draws in pixels, 254 draws a
  // PDF-sized page in tenths of a millimetre at 96 pixels to the inch.
  TRasterCanvas(int widthPx, int heightPx, double unitsPerInch = 96);
  ~TRasterCanvas() override;
  void SaveToPNG(const std::string& fileName) const;
  std::string BMPBytes() const;
  void SaveToBMP(const std::string& fileName) const;
  // quality 1..100; 75 is libjpeg's default.
  std::string JPEGBytes(int quality = 75) const;
  void SaveToJPEG(const std::string& fileName, int quality = 75) const;
  int WidthPx() const { return width_; }
  // The colour of one pixel as a platform colour.
  TColor Pixel(int xPx, int yPx) const;

 private:
  cairo_surface_t* surface_ = nullptr;
  int width_, height_;
};
