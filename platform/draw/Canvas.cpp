/*
 * Draws texts, rectangles and pictures through a cairo context in canvas units, and encodes a
 * raster page as BMP, JPEG or PNG. Attach makes the context, and Check turns cairo's status into
 * an exception. Plain texts are held back in textos_ as one run of glyphs, so code that draws or
 * reads the surface calls DibujaTextos first to keep the painting order. Font measures are kept
 * per font until the next Attach. FillRect leaves a note of its area, which lets TextOut skip
 * painting a cell of the same colour.
 */
#include "platform/draw/DibujoApi.h"
#include "platform/draw/Canvas.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "platform/draw/Fonts.h"
#include "platform/draw/Picture.h"
#include "platform/draw/SymbolFont.h"
#include "platform/base/SysUtils.h"

namespace {

// The low byte is red, then green, then blue, scaled to cairo's 0 to 1: 0x0000FF gives red 1.0 and
// the others 0.
double Red(TColor c) { return (c & 0xFF) / 255.0; }
double Green(TColor c) { return ((c >> 8) & 0xFF) / 255.0; }
double Blue(TColor c) { return ((c >> 16) & 0xFF) / 255.0; }

}  // namespace

TCanvas::TCanvas(double unitsPerInch)
    : unitsPerInch_(unitsPerInch), fuentes_(std::make_unique<fonts::TCacheFuentes>()) {}

TCanvas::~TCanvas() { Detach(); }

void TCanvas::Attach(cairo_surface_t* surface, double unitsPerSurfaceUnit) {
  Detach();
  // cairo_create reports a failure in the context's status, not by a null pointer, and calls on a
  // failed context do nothing, so the Check at the end covers all the steps.
  cr_ = dibujoapi::Dibujo().cairo_create(surface);
  dibujoapi::Dibujo().cairo_scale(cr_, unitsPerSurfaceUnit, unitsPerSurfaceUnit);
  // Metrics unhinted on every surface, so a raster page and a PDF page of the
  // same layout measure alike.
  cairo_font_options_t* fo = dibujoapi::Dibujo().cairo_font_options_create();
  dibujoapi::Dibujo().cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  dibujoapi::Dibujo().cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  dibujoapi::Dibujo().cairo_set_font_options(cr_, fo);
  dibujoapi::Dibujo().cairo_font_options_destroy(fo);
  // The new context has no font set, and the measures belong to the scale of the previous one.
  // Detach has already emptied textos_, so no held glyph needs a Medidas destroyed here.
  fontApplied_ = false;
  medidas_ = nullptr;
  porFuente_.clear();
  Check("crear");
}

// The held texts are drawn while the context still exists. A second call finds cr_ null and does
// nothing more, which lets a derived class detach before it destroys its surface.
void TCanvas::Detach() {
  DibujaTextos();
  if (cr_) dibujoapi::Dibujo().cairo_destroy(cr_);
  cr_ = nullptr;
}

// A cairo error stays in the context, so one check after a group of calls finds a failure in any
// of them.
void TCanvas::Check(const char* operation) const {
  if (!cr_) throw Exception(std::string("Lienzo: sin superficie en ") + operation);
  const cairo_status_t st = dibujoapi::Dibujo().cairo_status(cr_);
  if (st != CAIRO_STATUS_SUCCESS)
    throw Exception(std::string("Lienzo: error en ") + operation + ": " +
                    dibujoapi::Dibujo().cairo_status_to_string(st));
}

void TCanvas::SetColour(TColor c) { dibujoapi::Dibujo().cairo_set_source_rgb(cr_, Red(c), Green(c), Blue(c)); }

// The measures of one font at one size. The tables have 256 entries because texts here are
// single-byte, and Conoce fills them byte by byte.
struct TCanvas::Medidas {
  cairo_font_face_t* face = nullptr;  // owned by the canvas's face cache
  double size = 0;                    // em size in canvas units
  double ascent = 0, descent = 0;
  double underlinePos = 0, underlineThickness = 0;
  bool symbol = false;  // the face uses the Symbol byte code
  // Per byte: its glyph and advance, found on first use.
  unsigned long glyph[256] = {};
  double advance[256] = {};
  bool known[256] = {};
};

// Draws the held run with a single cairo call. It is const so that the methods that only read the
// pixels can bring the surface up to date first.
void TCanvas::DibujaTextos() const {
  relleno_ = false;  // whatever the caller draws next follows the fill
  if (textos_.empty() || !cr_) {
    textos_.clear();
    return;
  }
  const dibujoapi::Funciones& d = dibujoapi::Dibujo();
  const Medidas& m = *textosFuente_;
  d.cairo_set_font_face(cr_, m.face);
  d.cairo_set_font_size(cr_, m.size);
  d.cairo_set_source_rgb(cr_, Red(textosColor_), Green(textosColor_), Blue(textosColor_));
  std::vector<cairo_glyph_t> glyphs;
  glyphs.reserve(textos_.size());
  for (const Glifo& g : textos_) glyphs.push_back(cairo_glyph_t{g.indice, g.x, g.y});
  // Emptied before drawing, so that an exception from Check does not leave the run to be drawn
  // again.
  textos_.clear();
  d.cairo_show_glyphs(cr_, glyphs.data(), static_cast<int>(glyphs.size()));
  // TextOut applies its new font before it draws the old run. Without setting the new one back,
  // ApplyFont would take it as still applied and Conoce would measure with the old face.
  if (medidas_ && medidas_ != textosFuente_) {
    d.cairo_set_font_face(cr_, medidas_->face);
    d.cairo_set_font_size(cr_, medidas_->size);
  }
  Check("escribir texto");
}

// Underline and strikeout are left out of the key because they are drawn as rectangles, so a plain
// and an underlined text share one entry. A new entry changes the context's face and size while a
// found one does not, so the caller sets both afterwards.
TCanvas::Medidas& TCanvas::MedidasDe(const TFont& f) {
  auto key = std::make_tuple(f.Name, f.Size, f.Height, f.Style & (fsBold | fsItalic));
  if (auto it = porFuente_.find(key); it != porFuente_.end()) return *it->second;
  auto m = std::make_unique<Medidas>();
  bool missing = false;
  m->face = fuentes_->Face(f.Name, f.Style & fsBold, f.Style & fsItalic, missing);
  // The insertion succeeds once per name, so a missing font is reported once, whatever its sizes
  // and styles.
  if (missing && avisadas_.insert(UpperCase(f.Name)).second && OnAviso)
    OnAviso("Fuente no instalada: " + f.Name + "; usamos " + fonts::FuenteReserva());
  dibujoapi::Dibujo().cairo_set_font_face(cr_, m->face);
  // Size is in points, 72 to the inch: 12 points at 1440 units per inch give 240 units. A negative
  // Height replaces it and is the em size itself, in canvas units.
  double size = std::max(f.Size, 0) * unitsPerInch_ / 72.0;
  if (f.Height < 0) size = -static_cast<double>(f.Height);
  if (f.Height > 0) {
    // A cell height: the em size that gives that ascent + descent.
    dibujoapi::Dibujo().cairo_set_font_size(cr_, 100.0);
    // Measured at size 100 and scaled in proportion: if ascent plus descent is 120 there, a Height
    // of 24 gives an em size of 20.
    cairo_font_extents_t fe;
    dibujoapi::Dibujo().cairo_font_extents(cr_, &fe);
    const double cell = fe.ascent + fe.descent;
    size = cell > 0 ? f.Height * 100.0 / cell : f.Height;
  }
  dibujoapi::Dibujo().cairo_set_font_size(cr_, size);
  m->size = size;
  cairo_font_extents_t fe;
  dibujoapi::Dibujo().cairo_font_extents(cr_, &fe);
  m->ascent = fe.ascent;
  m->descent = fe.descent;
  // Proportions that serve when FreeType gives no face or the face has no em size.
  m->underlinePos = size * 0.1;
  m->underlineThickness = size * 0.05;
  if (cairo_scaled_font_t* sf = dibujoapi::Dibujo().cairo_get_scaled_font(cr_)) {
    if (FT_Face ft = dibujoapi::Dibujo().cairo_ft_scaled_font_lock_face(sf)) {
      if (ft->units_per_EM > 0) {
        // FreeType's position is negative below the baseline while y grows downwards here, hence
        // the sign: -100 in an em of 1000, at size 20, gives 2 units below.
        m->underlinePos = -ft->underline_position * size / ft->units_per_EM;
        m->underlineThickness = ft->underline_thickness * size / ft->units_per_EM;
      }
      dibujoapi::Dibujo().cairo_ft_scaled_font_unlock_face(sf);
    }
  }
  m->symbol = symbolfont::EsSymbol(f.Name);
  // Checked before the entry is stored, so measures taken from a failed context are not kept.
  Check("fuente");
  return *porFuente_.emplace(std::move(key), std::move(m)).first->second;
}

// Brings the context and medidas_ in line with font_, doing nothing when the same font is already
// set. The colour is not compared, since it is set when the glyphs are drawn.
void TCanvas::ApplyFont() {
  if (fontApplied_ && applied_.Name == font_.Name && applied_.Size == font_.Size &&
      applied_.Height == font_.Height && applied_.Style == font_.Style)
    return;
  Medidas& m = MedidasDe(font_);
  dibujoapi::Dibujo().cairo_set_font_face(cr_, m.face);
  dibujoapi::Dibujo().cairo_set_font_size(cr_, m.size);
  medidas_ = &m;
  applied_ = font_;
  fontApplied_ = true;
  Check("fuente");
}

// Looks up the glyph and advance of the bytes not met before in this font. ApplyFont must have
// run, because the lookup uses the context's current font and stores into medidas_.
const TCanvas::Medidas& TCanvas::Conoce(std::string_view text) {
  Medidas& m = *medidas_;
  cairo_scaled_font_t* sf = nullptr;
  for (const char ch : text) {
    if (ch == '\0') break;  // cairo's texts end there
    const auto b = static_cast<unsigned char>(ch);
    if (m.known[b]) continue;
    // Fetched at the first unknown byte, so a text of known bytes makes no cairo call here.
    if (!sf) sf = dibujoapi::Dibujo().cairo_get_scaled_font(cr_);
    const std::string_view one(&ch, 1);
    const std::string utf8 = m.symbol ? symbolfont::ToUtf8(one) : cp1252::ToUtf8(one);
    cairo_glyph_t* gl = nullptr;
    int n = 0;
    const cairo_status_t st = dibujoapi::Dibujo().cairo_scaled_font_text_to_glyphs(
        sf, 0, 0, utf8.data(), static_cast<int>(utf8.size()), &gl, &n, nullptr, nullptr, nullptr);
    // The tables hold one glyph per byte, so any other count is an error. Cairo may report success
    // in that case, and the message then uses the invalid string status instead.
    if (st != CAIRO_STATUS_SUCCESS || n != 1) {
      dibujoapi::Dibujo().cairo_glyph_free(gl);
      throw Exception(std::string("Lienzo: error en medir texto: ") +
                      dibujoapi::Dibujo().cairo_status_to_string(st != CAIRO_STATUS_SUCCESS ? st : CAIRO_STATUS_INVALID_STRING));
    }
    cairo_text_extents_t te;
    dibujoapi::Dibujo().cairo_scaled_font_glyph_extents(sf, gl, 1, &te);
    m.glyph[b] = gl[0].index;
    m.advance[b] = te.x_advance;
    dibujoapi::Dibujo().cairo_glyph_free(gl);
    // Set last, so a byte whose lookup failed is tried again next time.
    m.known[b] = true;
  }
  return m;
}

// Adds up the same advances that TextOut places glyphs by and stops at the same NUL, so the
// measured width matches the drawn one.
double TCanvas::TextWidthF(std::string_view text) {
  Check("medir texto");
  ApplyFont();
  const Medidas& m = Conoce(text);
  double w = 0;
  for (const char ch : text) {
    if (ch == '\0') break;
    w += m.advance[static_cast<unsigned char>(ch)];
  }
  return w;
}

// The sum is rounded, not each letter: three advances of 10.4 make 31.2, thus 31.
int TCanvas::TextWidth(std::string_view text) {
  return static_cast<int>(std::lround(TextWidthF(text)));
}

// The height is the font's ascent plus descent, whatever the text.
int TCanvas::TextHeight(std::string_view) {
  Check("medir texto");
  ApplyFont();
  return static_cast<int>(std::lround(medidas_->ascent + medidas_->descent));
}

// Takes the top left corner of the text's cell; the baseline lies one ascent lower, so y 100 with
// ascent 18 puts the glyphs at 118.
void TCanvas::TextOut(int x, int y, std::string_view text) {
  Check("escribir texto");
  ApplyFont();
  const Medidas& m = Conoce(text);
  // The glyphs placed one after another by advance, as cairo places a
  // text; the PDF finds each glyph's letter in the font's character map.
  const double baseline = y + m.ascent;
  // A plain text joins the run held back when it has the run's font and
  // colour; anything else draws the run first.
  const bool sola = brush_.Style != bsSolid && !(font_.Style & (fsUnderline | fsStrikeOut));
  // Drawing the run also forgets the last fill. That is needed because the run may lie over the
  // filled area, so a solid cell must then be painted after all.
  if (!textos_.empty() && !(sola && textosFuente_ == &m && textosColor_ == font_.Color)) DibujaTextos();
  textosFuente_ = &m;
  textosColor_ = font_.Color;
  double advance = 0;
  for (const char ch : text) {
    if (ch == '\0') break;
    const auto b = static_cast<unsigned char>(ch);
    textos_.push_back(Glifo{m.glyph[b], x + advance, baseline});
    advance += m.advance[b];
  }
  // Plain text ends here, still undrawn, waiting for more text or for the next DibujaTextos.
  if (sola) return;
  // The text's cell under it and its lines over it, in that order, now. A
  // cell that the fill just made covers, a point clear of its edges, is
  // left as it is: every pixel it touches at 72 dots to the inch or more is
  // of that colour already.
  if (brush_.Style == bsSolid) {
    // One point in canvas units: at 1440 units per inch it is 20, so a cell at x 100 needs a fill
    // that starts at 80 or less.
    const double punto = unitsPerInch_ / 72.0;
    const double alto = m.ascent + m.descent;
    const bool cubierta = relleno_ && rellenoColor_ == brush_.Color && x - punto >= rellenoX1_ &&
                          y - punto >= rellenoY1_ && x + advance + punto <= rellenoX2_ &&
                          y + alto + punto <= rellenoY2_;
    if (!cubierta) {
      SetColour(brush_.Color);
      dibujoapi::Dibujo().cairo_rectangle(cr_, x, y, advance, alto);
      dibujoapi::Dibujo().cairo_fill(cr_);
    }
  }
  DibujaTextos();
  SetColour(font_.Color);  // the lines' colour, with or without glyphs
  if (font_.Style & fsUnderline) {
    // The line is centred on the underline position, hence half its thickness is taken off.
    dibujoapi::Dibujo().cairo_rectangle(cr_, x, y + m.ascent + m.underlinePos - m.underlineThickness / 2, advance,
                    m.underlineThickness);
    dibujoapi::Dibujo().cairo_fill(cr_);
  }
  if (font_.Style & fsStrikeOut) {
    dibujoapi::Dibujo().cairo_rectangle(cr_, x, y + m.ascent * 0.65, advance, m.underlineThickness);
    dibujoapi::Dibujo().cairo_fill(cr_);
  }
  Check("escribir texto");
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  DibujaTextos();
  Check("rectangulo");
  // The corners may come in any order; the sizes below need them sorted.
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  if (brush_.Style == bsSolid) {
    SetColour(brush_.Color);
    dibujoapi::Dibujo().cairo_rectangle(cr_, x1, y1, x2 - x1, y2 - y1);
    dibujoapi::Dibujo().cairo_fill(cr_);
  }
  // Cairo centres a stroke on its path, so half the pen falls outside the rectangle. psInsideFrame
  // moves the path inwards: a pen of 4 on 0 to 100 runs from 2 to 98 and covers exactly 0 to 100.
  // A pen wider than the rectangle gives a size of zero, not a negative one.
  if (pen_.Style != psClear && pen_.Width > 0) {
    const double w = pen_.Width;
    SetColour(pen_.Color);
    dibujoapi::Dibujo().cairo_set_line_width(cr_, w);
    if (pen_.Style == psInsideFrame)
      dibujoapi::Dibujo().cairo_rectangle(cr_, x1 + w / 2, y1 + w / 2, std::max(0.0, x2 - x1 - w),
                      std::max(0.0, y2 - y1 - w));
    else
      dibujoapi::Dibujo().cairo_rectangle(cr_, x1, y1, x2 - x1, y2 - y1);
    dibujoapi::Dibujo().cairo_stroke(cr_);
  }
  Check("rectangulo");
}

void TCanvas::FillRect(const TRect& r) {
  DibujaTextos();
  Check("rellenar");
  if (brush_.Style == bsClear) return;
  SetColour(brush_.Color);
  dibujoapi::Dibujo().cairo_rectangle(cr_, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  dibujoapi::Dibujo().cairo_fill(cr_);
  Check("rellenar");
  // Noted after the drawing, because DibujaTextos clears the mark at the start. The corners are
  // sorted since TextOut compares them as minimum and maximum.
  relleno_ = true;
  rellenoColor_ = brush_.Color;
  rellenoX1_ = std::min(r.Left, r.Right);
  rellenoY1_ = std::min(r.Top, r.Bottom);
  rellenoX2_ = std::max(r.Left, r.Right);
  rellenoY2_ = std::max(r.Top, r.Bottom);
}

void TCanvas::StretchDraw(const TRect& r, const TPicture& picture) {
  DibujaTextos();
  Check("dibujar imagen");
  const int w = r.Right - r.Left, h = r.Bottom - r.Top;
  if (w <= 0 || h <= 0 || picture.Width() <= 0 || picture.Height() <= 0) return;
  // The clip, the picture's scale and its source last until the restore, so later drawing is back
  // in plain canvas units.
  dibujoapi::Dibujo().cairo_save(cr_);
  dibujoapi::Dibujo().cairo_rectangle(cr_, r.Left, r.Top, w, h);
  dibujoapi::Dibujo().cairo_clip(cr_);
  dibujoapi::Dibujo().cairo_translate(cr_, r.Left, r.Top);
  // From here one unit is one picture pixel: 200 pixels drawn 400 units wide get a factor of 2.
  dibujoapi::Dibujo().cairo_scale(cr_, static_cast<double>(w) / picture.Width(),
              static_cast<double>(h) / picture.Height());
  // A GIF or BMP picture gets a surface of its own for each drawing: cairo
  // 1.16 lists a surface drawn twice on one PDF page twice in the page's
  // resources, which PDF checkers report as a damaged dictionary. A JPEG
  // keeps its one surface, which carries its original bytes into the PDF.
  const unsigned char* jpeg = nullptr;
  unsigned long largo = 0;
  dibujoapi::Dibujo().cairo_surface_get_mime_data(picture.Surface(), CAIRO_MIME_TYPE_JPEG, &jpeg, &largo);
  // Either branch yields a reference owned here, so the single destroy below suits both.
  cairo_surface_t* una =
      jpeg != nullptr ? dibujoapi::Dibujo().cairo_surface_reference(picture.Surface())
                      : dibujoapi::Dibujo().cairo_surface_create_for_rectangle(picture.Surface(), 0, 0, picture.Width(), picture.Height());
  dibujoapi::Dibujo().cairo_set_source_surface(cr_, una, 0, 0);
  // Enlarged pictures keep sharp pixels (bar codes, charts), as the platform's stretch does.
  const bool enlarged = w > picture.Width() || h > picture.Height();
  // The filter belongs to the source pattern, so it can be set only once the source is in place.
  dibujoapi::Dibujo().cairo_pattern_set_filter(dibujoapi::Dibujo().cairo_get_source(cr_), enlarged ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  dibujoapi::Dibujo().cairo_paint(cr_);
  dibujoapi::Dibujo().cairo_restore(cr_);
  dibujoapi::Dibujo().cairo_surface_destroy(una);
  Check("dibujar imagen");
}

// Names and links are accepted and leave no mark on this canvas.
void TCanvas::DefineName(int, int, const std::string&) {}
void TCanvas::SetLink(int, int, int, int, const std::string&) {}

// Raster canvas

TRasterCanvas::TRasterCanvas(int widthPx, int heightPx, double unitsPerInch)
    : TCanvas(unitsPerInch), width_(widthPx), height_(heightPx) {
  if (widthPx <= 0 || heightPx <= 0 || widthPx > 32767 || heightPx > 32767)
    throw Exception("Lienzo: medidas no válidas"_w);
  surface_ = dibujoapi::Dibujo().cairo_image_surface_create(CAIRO_FORMAT_RGB24, widthPx, heightPx);
  if (dibujoapi::Dibujo().cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
    throw Exception(std::string("Lienzo: ") +
                    dibujoapi::Dibujo().cairo_status_to_string(dibujoapi::Dibujo().cairo_surface_status(surface_)));
  // The raster has 96 pixels to the inch: at 1440 units per inch the scale is 1/15, and 1440 units
  // span 96 pixels.
  Attach(surface_, 96.0 / unitsPerInch);
  cairo_t* cr = Context();
  // A new image surface starts as zeros, which is black in this format, so the page is painted
  // white. The restore brings back the scale set by Attach.
  dibujoapi::Dibujo().cairo_save(cr);
  dibujoapi::Dibujo().cairo_identity_matrix(cr);
  dibujoapi::Dibujo().cairo_set_source_rgb(cr, 1, 1, 1);
  dibujoapi::Dibujo().cairo_paint(cr);
  dibujoapi::Dibujo().cairo_restore(cr);
  Check("crear");
}

TRasterCanvas::~TRasterCanvas() {
  // Held texts still need the surface, so the context goes first; the base destructor then finds
  // nothing to detach.
  Detach();
  if (surface_) dibujoapi::Dibujo().cairo_surface_destroy(surface_);
}

namespace {
// Cairo hands over the PNG in pieces, which are appended in order.
cairo_status_t WriteToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}
}  // namespace

std::string TRasterCanvas::BMPBytes() const {
  // Without this the texts still held back would be missing from the image.
  DibujaTextos();
  return EncodeBMP(surface_);
}

void TRasterCanvas::SaveToBMP(const std::string& fileName) const {
  files::WriteAtomic(fileName, BMPBytes());
}

std::string TRasterCanvas::JPEGBytes(int quality) const {
  DibujaTextos();
  return EncodeJPEG(surface_, quality);
}

void TRasterCanvas::SaveToJPEG(const std::string& fileName, int quality) const {
  files::WriteAtomic(fileName, JPEGBytes(quality));
}

void TRasterCanvas::SaveToPNG(const std::string& fileName) const {
  DibujaTextos();
  // Cairo asks for a flush before the pixels are read directly.
  dibujoapi::Dibujo().cairo_surface_flush(surface_);
  std::string png;
  const cairo_status_t st = dibujoapi::Dibujo().cairo_surface_write_to_png_stream(surface_, WriteToString, &png);
  if (st != CAIRO_STATUS_SUCCESS)
    throw Exception(std::string("Lienzo: PNG: ") + dibujoapi::Dibujo().cairo_status_to_string(st));
  // The file is written only once the whole PNG is in memory, so an encoding error leaves it
  // untouched.
  files::WriteAtomic(fileName, png);
}

TColor TRasterCanvas::Pixel(int x, int y) const {
  // A point outside the page gives -1, which no pixel yields.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
  DibujaTextos();
  dibujoapi::Dibujo().cairo_surface_flush(surface_);
  const unsigned char* data = dibujoapi::Dibujo().cairo_image_surface_get_data(surface_);
  // Rows are found by the stride, not by the width, since cairo may pad them.
  const int stride = dibujoapi::Dibujo().cairo_image_surface_get_stride(surface_);
  const auto px = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
  // Cairo keeps red in the high byte of the three and TColor in the low one: 0xFF8000 becomes
  // 0x0080FF.
  const unsigned r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
  return static_cast<TColor>(r | (g << 8) | (b << 16));
}
