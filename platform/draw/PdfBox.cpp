#include "platform/draw/DibujoApi.h"
#include "platform/draw/PdfBox.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <random>

#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "platform/text/Format.h"
#include "platform/pdf/Qpdf.h"
#include "platform/base/SysUtils.h"

namespace {

constexpr double kPointsPerUnit = 72.0 / 254.0;

// A cairo attribute text value: only letters, digits and a few marks pass,
// so a name can never break out of its quotes.
std::string TagName(const std::string& name) {
  std::string out;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '_' ||
        c == '-' || c == '.' || c == '#')
      out += c;
    else
      out += "%" + IntToHex(u, 2);
  }
  return out;
}

std::string Points(double units) { return FloatToStrFixed(units * kPointsPerUnit, 2); }

std::string RandomOwnerPassword() {
  std::random_device rd;
  std::string out;
  for (int i = 0; i < 16; ++i) out += IntToHex(rd(), 8);
  return out;
}

// Printing and copying allowed; changing, assembling and annotating refused
// (by the qpdf module, opened here on the first encrypted report).
std::string Encrypt(const std::string& pdf, const std::string& user) {
  const std::string owner = RandomOwnerPassword();
  return modqpdf::Llama([&](std::string& f) { return modqpdf::Qpdf().Cifra(pdf, user, owner, f); });
}

}  // namespace

TPdfCanvas::TPdfCanvas() : TCanvas(254) {}

void TPdfCanvas::DefineName(int x, int y, const std::string& name) {
  Check("destino");
  const std::string n = TagName(name);
  if (!defined_.insert(n).second) return;
  const std::string attrs = "name='" + n + "' x=" + Points(x) + " y=" + Points(y);
  dibujoapi::Dibujo().cairo_tag_begin(Context(), CAIRO_TAG_DEST, attrs.c_str());
  dibujoapi::Dibujo().cairo_tag_end(Context(), CAIRO_TAG_DEST);
  Check("destino");
}

void TPdfCanvas::SetLink(int x1, int y1, int x2, int y2, const std::string& name) {
  Check("enlace");
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  const std::string n = TagName(name);
  linked_.insert(n);
  const std::string attrs = "dest='" + n + "' rect=[" + Points(x1) + " " + Points(y1) + " " +
                            Points(x2 - x1) + " " + Points(y2 - y1) + "]";
  dibujoapi::Dibujo().cairo_tag_begin(Context(), CAIRO_TAG_LINK, attrs.c_str());
  dibujoapi::Dibujo().cairo_tag_end(Context(), CAIRO_TAG_LINK);
  Check("enlace");
}

TPdfBox::TPdfBox() {
  measure_ = dibujoapi::Dibujo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  canvas_.Attach(measure_, 96.0 / 254.0);
}

TPdfBox::~TPdfBox() {
  Discard();
  canvas_.Detach();
  if (measure_) dibujoapi::Dibujo().cairo_surface_destroy(measure_);
}

bool TPdfBox::AppendOutput(const unsigned char* data, unsigned int length) noexcept {
  try {
    data_.append(reinterpret_cast<const char*>(data), length);
    return true;
  } catch (...) {
    writeFailed_ = true;
    return false;
  }
}

namespace {
cairo_status_t WritePdf(void* closure, const unsigned char* data, unsigned int length) {
  return static_cast<TPdfBox*>(closure)->AppendOutput(data, length) ? CAIRO_STATUS_SUCCESS
                                                                     : CAIRO_STATUS_WRITE_ERROR;
}
}  // namespace

void TPdfBox::Discard() {
  if (!surface_) return;
  canvas_.Attach(measure_, 96.0 / 254.0);
  dibujoapi::Dibujo().cairo_surface_destroy(surface_);
  surface_ = nullptr;
  data_.clear();
  page_ = 0;
}

void TPdfBox::BeginDoc() {
  if (FileName.empty()) throw Exception("PDF: falta el nombre del fichero");
  if (PageWidth <= 0 || PageHeight <= 0) throw Exception("PDF: medidas de página no válidas"_w);
  Discard();
  data_.clear();
  writeFailed_ = false;
  surface_ = dibujoapi::Dibujo().cairo_pdf_surface_create_for_stream(
      WritePdf, this, PageWidth * kPointsPerUnit,
      PageHeight * kPointsPerUnit);
  if (dibujoapi::Dibujo().cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    const std::string msg = dibujoapi::Dibujo().cairo_status_to_string(dibujoapi::Dibujo().cairo_surface_status(surface_));
    dibujoapi::Dibujo().cairo_surface_destroy(surface_);
    surface_ = nullptr;
    throw Exception("PDF: " + msg);
  }
  canvas_.defined_.clear();
  canvas_.linked_.clear();
  canvas_.Attach(surface_, kPointsPerUnit);
  // The whole document is one structure element; without it a file with
  // links and destinations has a broken structure tree.
  cairo_t* cr = canvas_.Context();
  dibujoapi::Dibujo().cairo_tag_begin(cr, "Document", "");
  // The element needs content on the page it starts on: a report whose first
  // page draws nothing (a page block alone) would otherwise end with a broken
  // structure tree, or not at all. A white point in the corner, under
  // whatever the page draws.
  dibujoapi::Dibujo().cairo_save(cr);
  dibujoapi::Dibujo().cairo_identity_matrix(cr);
  dibujoapi::Dibujo().cairo_set_source_rgb(cr, 1, 1, 1);
  dibujoapi::Dibujo().cairo_rectangle(cr, 0, 0, 1, 1);
  dibujoapi::Dibujo().cairo_fill(cr);
  dibujoapi::Dibujo().cairo_restore(cr);
  canvas_.Check("empezar documento");
  page_ = 1;
}

void TPdfBox::NewPage() {
  if (!surface_) throw Exception("PDF: documento no empezado");
  dibujoapi::Dibujo().cairo_show_page(canvas_.Context());
  canvas_.Check("nueva pagina");
  ++page_;
}

void TPdfBox::EndDoc() {
  if (!surface_) throw Exception("PDF: documento no empezado");
  try {
    // Links whose destination was never drawn point at the top of the last page.
    for (const auto& n : canvas_.linked_)
      if (!canvas_.defined_.count(n)) canvas_.DefineName(0, 0, n);
    cairo_t* cr = canvas_.Context();
    dibujoapi::Dibujo().cairo_tag_end(cr, "Document");
    dibujoapi::Dibujo().cairo_show_page(cr);
    canvas_.Check("terminar documento");
    canvas_.Attach(measure_, 96.0 / 254.0);
    dibujoapi::Dibujo().cairo_surface_finish(surface_);
    const cairo_status_t st = dibujoapi::Dibujo().cairo_surface_status(surface_);
    if (st != CAIRO_STATUS_SUCCESS || writeFailed_)
      throw Exception(std::string("PDF: no pudimos escribir el documento: ") +
                      (writeFailed_ ? "sin memoria" : dibujoapi::Dibujo().cairo_status_to_string(st)));
    std::string out = std::move(data_);
    if (!password_.empty()) out = Encrypt(out, password_);
    files::WriteAtomic(FileName, out);
  } catch (const std::exception& e) {
    Discard();
    const Exception* own = dynamic_cast<const Exception*>(&e);
    if (own) throw;
    throw Exception(std::string("PDF: ") + e.what());
  }
  Discard();
}
