// Lines, polygons, ellipses, wedges and text in a box on the canvas, for the
// charts and the small report pictures. Pixel rule of the platform: integer
// coordinates name pixels; a pen of width 1 covers the pixel whose top left
// corner is the coordinate, so paths run through pixel centres.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/draw/DibujoApi.h"
#include "platform/draw/Canvas.h"

namespace {

constexpr double kHalf = 0.5;

}  // namespace

void TCanvas::StrokePen() {
  if (pen_.Style == psClear || pen_.Width <= 0) {
    dibujoapi::Dibujo().cairo_new_path(cr_);
    return;
  }
  const double w = pen_.Width;
  SetColour(pen_.Color);
  dibujoapi::Dibujo().cairo_set_line_width(cr_, w);
  dibujoapi::Dibujo().cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
  dibujoapi::Dibujo().cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
  if (pen_.Style == psDot) {
    const double dash[] = {3 * w, 3 * w};
    dibujoapi::Dibujo().cairo_set_dash(cr_, dash, 2, 0);
  } else if (pen_.Style == psDash) {
    const double dash[] = {18 * w, 6 * w};
    dibujoapi::Dibujo().cairo_set_dash(cr_, dash, 2, 0);
  }
  dibujoapi::Dibujo().cairo_stroke(cr_);
  dibujoapi::Dibujo().cairo_set_dash(cr_, nullptr, 0, 0);
}

void TCanvas::MoveTo(int x, int y) { penPos_ = {x, y}; }

void TCanvas::LineTo(int x, int y) {
  DibujaTextos();
  Check("linea");
  const TPoint from = penPos_;
  penPos_ = {x, y};
  if (from.X == x && from.Y == y) return;
  if (from.Y == y) {
    // Horizontal: the pixels from the start towards the end, the end left out.
    const double a = from.X < x ? from.X : from.X + 1.0, b = from.X < x ? x : x + 1.0;
    dibujoapi::Dibujo().cairo_move_to(cr_, a, y + kHalf);
    dibujoapi::Dibujo().cairo_line_to(cr_, b, y + kHalf);
  } else if (from.X == x) {
    const double a = from.Y < y ? from.Y : from.Y + 1.0, b = from.Y < y ? y : y + 1.0;
    dibujoapi::Dibujo().cairo_move_to(cr_, x + kHalf, a);
    dibujoapi::Dibujo().cairo_line_to(cr_, x + kHalf, b);
  } else {
    dibujoapi::Dibujo().cairo_move_to(cr_, from.X + kHalf, from.Y + kHalf);
    dibujoapi::Dibujo().cairo_line_to(cr_, x + kHalf, y + kHalf);
  }
  StrokePen();
  Check("linea");
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  if (points.empty()) return;
  MoveTo(points[0].X, points[0].Y);
  for (size_t i = 1; i < points.size(); ++i) LineTo(points[i].X, points[i].Y);
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  DibujaTextos();
  Check("poligono");
  if (points.size() < 2) return;
  auto path = [&] {
    dibujoapi::Dibujo().cairo_move_to(cr_, points[0].X + kHalf, points[0].Y + kHalf);
    for (size_t i = 1; i < points.size(); ++i)
      dibujoapi::Dibujo().cairo_line_to(cr_, points[i].X + kHalf, points[i].Y + kHalf);
    dibujoapi::Dibujo().cairo_close_path(cr_);
  };
  if (brush_.Style == bsSolid) {
    path();
    SetColour(brush_.Color);
    dibujoapi::Dibujo().cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    dibujoapi::Dibujo().cairo_fill(cr_);
    dibujoapi::Dibujo().cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  }
  path();
  StrokePen();
  Check("poligono");
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  // A whole turn: the same wedge start and end.
  Pie(x1, y1, x2, y2, x2, (y1 + y2) / 2, x2, (y1 + y2) / 2);
}

void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  DibujaTextos();
  Check("sector");
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  // The ellipse inside the box, its right and bottom edges excluded.
  const double rx = (x2 - x1) / 2.0, ry = (y2 - y1) / 2.0;
  if (rx <= 0 || ry <= 0) return;
  const double cx = x1 + rx, cy = y1 + ry;
  const double a3 = std::atan2((y3 - cy) / ry, (x3 - cx) / rx);
  const double a4 = std::atan2((y4 - cy) / ry, (x4 - cx) / rx);
  const bool whole = std::fabs(a3 - a4) < 1e-12;
  auto path = [&] {
    dibujoapi::Dibujo().cairo_save(cr_);
    dibujoapi::Dibujo().cairo_translate(cr_, cx, cy);
    dibujoapi::Dibujo().cairo_scale(cr_, rx, ry);
    if (whole) {
      dibujoapi::Dibujo().cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
    } else {
      // Counter-clockwise on the page is decreasing angle with y down.
      dibujoapi::Dibujo().cairo_move_to(cr_, 0, 0);
      dibujoapi::Dibujo().cairo_arc_negative(cr_, 0, 0, 1, a3, a4);
    }
    dibujoapi::Dibujo().cairo_close_path(cr_);
    dibujoapi::Dibujo().cairo_restore(cr_);  // the path stays; the pen keeps its width
  };
  if (brush_.Style == bsSolid) {
    path();
    SetColour(brush_.Color);
    dibujoapi::Dibujo().cairo_fill(cr_);
  }
  path();
  StrokePen();
  Check("sector");
}

void TCanvas::TextRect(const TRect& r, std::string_view text, unsigned format) {
  DibujaTextos();
  Check("texto en caja");
  const int boxW = r.Right - r.Left, boxH = r.Bottom - r.Top;
  if (boxW <= 0 || boxH <= 0) return;
  std::string line(text);
  int w = TextWidth(line);
  if ((format & tfEndEllipsis) && w > boxW) {
    // Letters come off the end until the text and its "..." fit.
    while (!line.empty() && TextWidth(line + "...") > boxW) line.pop_back();
    line += "...";
    w = TextWidth(line);
  }
  const int h = TextHeight(line);  // applies the font before the clip is saved
  int x = r.Left, y = r.Top;
  if (format & tfCenter)
    x = r.Left + (boxW - w) / 2;
  else if (format & tfRight)
    x = r.Right - w;
  if (format & tfVerticalCenter)
    y = r.Top + (boxH - h) / 2;
  else if (format & tfBottom)
    y = r.Bottom - h;
  dibujoapi::Dibujo().cairo_save(cr_);
  dibujoapi::Dibujo().cairo_rectangle(cr_, r.Left, r.Top, boxW, boxH);
  dibujoapi::Dibujo().cairo_clip(cr_);
  TextOut(x, y, line);
  DibujaTextos();  // inside the clip
  dibujoapi::Dibujo().cairo_restore(cr_);
  Check("texto en caja");
}

void TCanvas::TextRect(const TRect& r, int x, int y, std::string_view text) {
  DibujaTextos();
  Check("texto en caja");
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  FillRect(r);
  ApplyFont();  // outside the saved state, which would forget it
  dibujoapi::Dibujo().cairo_save(cr_);
  dibujoapi::Dibujo().cairo_rectangle(cr_, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  dibujoapi::Dibujo().cairo_clip(cr_);
  const TBrushStyle keep = brush_.Style;
  brush_.Style = bsClear;  // the box is painted already
  TextOut(x, y, text);
  brush_.Style = keep;
  DibujaTextos();  // inside the clip
  dibujoapi::Dibujo().cairo_restore(cr_);
  Check("texto en caja");
}
