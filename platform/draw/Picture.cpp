/*
 * Keeps a picture as one 32-bit cairo image surface, gives access to its pixels and sends encoded
 * bytes to the decoder for their kind. A sized picture starts in Create, which checks the limits
 * and paints it white. The surface has a single owner: moving hands it over and the destructor
 * releases it. Pixel access goes straight to cairo's memory, so reads flush first and writes also
 * mark the surface dirty. PictureSize answers for GIF and BMP from the header bytes alone.
 */
#include "platform/draw/DibujoApi.h"
#include "platform/text/Cp1252.h"
#include "platform/draw/Picture.h"

#include <cairo.h>

#include <cstring>
#include <utility>

#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"

// Overwrites surface_ without releasing it, so it is meant for an object that holds none yet.
void TPicture::Create(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
      static_cast<long long>(width) * height > kMaxPicturePixels)
    throw Exception("Imagen: medidas no admitidas " + IntToStr(width) + "x" + IntToStr(height));
  surface_ = dibujoapi::Dibujo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // cairo returns an error surface instead of null. It is destroyed here because the destructor
  // does not run when a constructor throws.
  if (dibujoapi::Dibujo().cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    dibujoapi::Dibujo().cairo_surface_destroy(surface_);
    surface_ = nullptr;
    throw Exception("Imagen: no hay memoria para la imagen");
  }
  width_ = width;
  height_ = height;
  unsigned char* data = dibujoapi::Dibujo().cairo_image_surface_get_data(surface_);
  // All bytes 0xFF make every pixel opaque white; the stride is used because a row's length in
  // memory is cairo's choice.
  std::memset(data, 0xFF, static_cast<size_t>(dibujoapi::Dibujo().cairo_image_surface_get_stride(surface_)) * height);
  dibujoapi::Dibujo().cairo_surface_mark_dirty(surface_);
}

TPicture::TPicture(int width, int height) { Create(width, height); }

TPicture::~TPicture() {
  if (surface_) dibujoapi::Dibujo().cairo_surface_destroy(surface_);
}

// The source is left with a null surface, so its destructor releases nothing.
TPicture::TPicture(TPicture&& o) noexcept
    : surface_(std::exchange(o.surface_, nullptr)), width_(o.width_), height_(o.height_) {}

TPicture& TPicture::operator=(TPicture&& o) noexcept {
  if (this != &o) {
    if (surface_) dibujoapi::Dibujo().cairo_surface_destroy(surface_);
    surface_ = std::exchange(o.surface_, nullptr);
    width_ = o.width_;
    height_ = o.height_;
  }
  return *this;
}

// Colours are 0x00BBGGRR while cairo's word is 0xAARRGGBB, so red and blue change places:
// 0xFFFF8000 gives 0x000080FF. Alpha is dropped, which keeps -1 free to mean a point outside.
int TPicture::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
  dibujoapi::Dibujo().cairo_surface_flush(surface_);
  const unsigned char* data = dibujoapi::Dibujo().cairo_image_surface_get_data(surface_);
  const auto px = *reinterpret_cast<const std::uint32_t*>(
      data + y * dibujoapi::Dibujo().cairo_image_surface_get_stride(surface_) + x * 4);
  return static_cast<int>(((px >> 16) & 0xFF) | (px & 0xFF00) | ((px & 0xFF) << 16));
}

// The reverse exchange: 0x000080FF is stored as 0xFFFF8000. The pixel becomes opaque, the colour's
// top byte is ignored and a point outside changes nothing.
void TPicture::SetPixel(int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  dibujoapi::Dibujo().cairo_surface_flush(surface_);
  unsigned char* data = dibujoapi::Dibujo().cairo_image_surface_get_data(surface_);
  const std::uint32_t c = static_cast<std::uint32_t>(colour);
  *reinterpret_cast<std::uint32_t*>(data + y * dibujoapi::Dibujo().cairo_image_surface_get_stride(surface_) +
                                    x * 4) =
      0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  dibujoapi::Dibujo().cairo_surface_mark_dirty(surface_);
}

TPicture TPicture::Load(std::string_view bytes, TPictureKind kind) {
  switch (kind) {
    case TPictureKind::GIF: return LoadGIF(bytes);
    case TPictureKind::BMP: return LoadBMP(bytes);
    case TPictureKind::JPEG: return LoadJPEG(bytes);
  }
  throw Exception("Imagen: tipo desconocido");
}

TPicture TPicture::LoadFromFile(const std::string& fileName, TPictureKind kind) {
  if (!files::FileExists(fileName)) throw Exception("¡No existe "_w + fileName + "!");
  const std::string bytes = files::ReadWhole(fileName);
  try {
    return Load(bytes, kind);
  } catch (const Exception& e) {
    // Adds the file name to the decoder's message; exceptions of other types pass through
    // unchanged.
    throw Exception(e.Message() + " (" + fileName + ")");
  }
}

namespace {

// Little-endian whatever the machine: bytes 40 01 (hex) give 0x0140 = 320. The caller must have
// checked that at + 1 lies inside the data.
unsigned U16(std::string_view b, size_t at) {
  return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}
std::uint32_t U32(std::string_view b, size_t at) {
  return U16(b, at) | (static_cast<std::uint32_t>(U16(b, at + 2)) << 16);
}

}  // namespace

// Go by the result, not the sizes: a GIF with one side zero returns false with the other side
// already set.
bool PictureSize(std::string_view bytes, TPictureKind kind, int& width, int& height) {
  width = height = 0;
  switch (kind) {
    case TPictureKind::GIF:
      if (bytes.size() < 10 || bytes.substr(0, 3) != "GIF") return false;
      width = static_cast<int>(U16(bytes, 6));
      height = static_cast<int>(U16(bytes, 8));
      return width > 0 && height > 0;
    case TPictureKind::BMP: {
      // The height is the last field read, four bytes at offset 22, hence the 26.
      if (bytes.size() < 26 || bytes.substr(0, 2) != "BM") return false;
      const auto w = static_cast<std::int32_t>(U32(bytes, 18));
      const auto h = static_cast<std::int32_t>(U32(bytes, 22));
      // A negative height marks rows stored top-down, so -480 becomes 480 below; INT32_MIN is
      // refused because its negation overflows.
      if (w <= 0 || h == 0 || h == INT32_MIN) return false;
      width = w;
      height = h < 0 ? -h : h;
      return true;
    }
    case TPictureKind::JPEG:
      try {
        // Decodes the whole picture to learn its size, so this costs a full load and damaged data
        // gives false.
        const TPicture p = TPicture::LoadJPEG(bytes);
        width = p.Width();
        height = p.Height();
        return true;
      } catch (const Exception&) {
        return false;
      }
  }
  return false;
}
