// BMP: the uncompressed Windows bitmap, 1, 4, 8, 24 and 32 bits a pixel,
// bottom-up or top-down; written as 24 bits a pixel.
#include <cairo.h>

#include "platform/draw/DibujoApi.h"
#include "platform/text/Cp1252.h"
#include "platform/draw/Picture.h"
#include "platform/base/SysUtils.h"

namespace {

// Builds the value from the last byte down, so the file's little-endian bytes 36 00 00 00 give
// 0x36. The caller must have checked that at + n lies inside b. With n = 3 the stored blue, green,
// red becomes 0x00RRGGBB.
std::uint32_t Get(std::string_view b, size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// The inverse of Get: the lowest byte goes out first, so 0x00RRGGBB with n = 3 is written as blue,
// green, red.
void Put(std::string& out, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

[[noreturn]] void Bad(const std::string& why) { throw Exception("BMP: " + why); }

}  // namespace

TPicture TPicture::LoadBMP(std::string_view b) {
  // 26 bytes are the 14-byte file header plus the 12-byte core header, the smaller of the two
  // layouts read below.
  if (b.size() < 26 || b.substr(0, 2) != "BM") Bad("no es un mapa de bits");
  const std::uint32_t offBits = Get(b, 10, 4);
  const std::uint32_t hdr = Get(b, 14, 4);
  std::int32_t w, h;
  unsigned bits, compression = 0, colours = 0;
  size_t palEntry = 4;
  if (hdr == 12) {  // OS/2 core header
    // The cast through int16_t keeps the sign: 0xFFFF becomes -1 and is then refused as a width.
    w = static_cast<std::int16_t>(Get(b, 18, 2));
    h = static_cast<std::int16_t>(Get(b, 20, 2));
    bits = Get(b, 24, 2);
    palEntry = 3;
  } else if (hdr >= 40 && b.size() >= 14 + 40) {
    w = static_cast<std::int32_t>(Get(b, 18, 4));
    h = static_cast<std::int32_t>(Get(b, 22, 4));
    bits = Get(b, 28, 2);
    compression = Get(b, 30, 4);
    colours = Get(b, 46, 4);
  } else {
    Bad("cabecera no admitida");
  }
  // A negative height marks rows stored top-down. INT32_MIN has no positive counterpart, so
  // negating it below would overflow.
  if (w <= 0 || h == 0 || h == INT32_MIN) Bad("medidas no válidas"_w);
  const bool topDown = h < 0;
  if (topDown) h = -h;
  if (!(compression == 0 || (compression == 3 && (bits == 16 || bits == 32))))
    Bad("compresión no admitida"_w);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) Bad("bits por punto no admitidos");
  std::uint32_t palette[256] = {0};
  if (bits <= 8) {
    // A count of 0 stands for the full 2^bits entries, and a larger one is cut to that: at 4 bits
    // n is at most 16.
    const unsigned n = colours ? std::min(colours, 1u << bits) : (1u << bits);
    const size_t at = 14 + hdr;
    for (unsigned i = 0; i < n; ++i) {
      if (at + i * palEntry + 3 > b.size()) Bad("paleta truncada");
      palette[i] = 0xFF000000u | Get(b, at + i * palEntry, 3);  // B G R -> 0x00RRGGBB
    }
  }
  TPicture pic;
  pic.Create(w, h);
  // Rows are padded to 4 bytes: w = 5 at 24 bits is 120 bits, (120 + 31) / 32 = 4 words, 16 bytes.
  const size_t rowBytes = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
  // Testing offBits first keeps the unsigned subtraction from wrapping.
  if (offBits > b.size() || rowBytes * h > b.size() - offBits) Bad("datos truncados");
  // Cairo requires a flush before its pixels are touched directly and a mark_dirty afterwards.
  dibujoapi::Dibujo().cairo_surface_flush(pic.surface_);
  unsigned char* data = dibujoapi::Dibujo().cairo_image_surface_get_data(pic.surface_);
  const int stride = dibujoapi::Dibujo().cairo_image_surface_get_stride(pic.surface_);
  for (int y = 0; y < h; ++y) {
    // In a bottom-up file with h = 3, y = 0 reads stored row 2.
    const size_t src = offBits + rowBytes * (topDown ? y : h - 1 - y);
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < w; ++x) {
      std::uint32_t px;
      switch (bits) {
        case 24: px = 0xFF000000u | Get(b, src + x * 3, 3); break;
        case 32: px = 0xFF000000u | Get(b, src + x * 4, 3); break;
        case 8: px = palette[static_cast<unsigned char>(b[src + x])]; break;
        case 4: {
          const unsigned char v = static_cast<unsigned char>(b[src + x / 2]);
          // Even x takes the high half: byte 0x2A gives index 2, then 10.
          px = palette[(x % 2) ? (v & 0x0F) : (v >> 4)];
          break;
        }
        default: {
          const unsigned char v = static_cast<unsigned char>(b[src + x / 8]);
          // The leftmost pixel is the highest bit: x = 0 shifts by 7, x = 7 by 0.
          px = palette[(v >> (7 - x % 8)) & 1];
        }
      }
      row[x] = px;
    }
  }
  dibujoapi::Dibujo().cairo_surface_mark_dirty(pic.surface_);
  return pic;
}

// Rows go out bottom-up to match the positive height in the header. The surface must hold 32-bit
// pixels, whose top byte is dropped.
std::string EncodeBMP(cairo_surface_t* surface) {
  dibujoapi::Dibujo().cairo_surface_flush(surface);
  const int width = dibujoapi::Dibujo().cairo_image_surface_get_width(surface);
  const int height = dibujoapi::Dibujo().cairo_image_surface_get_height(surface);
  const size_t rowBytes = ((static_cast<size_t>(width) * 24 + 31) / 32) * 4;
  const std::uint32_t imageSize = static_cast<std::uint32_t>(rowBytes * height);
  std::string out = "BM";
  Put(out, 54 + imageSize, 4);
  Put(out, 0, 4);
  Put(out, 54, 4);
  Put(out, 40, 4);
  Put(out, static_cast<std::uint32_t>(width), 4);
  Put(out, static_cast<std::uint32_t>(height), 4);
  Put(out, 1, 2);
  Put(out, 24, 2);
  Put(out, 0, 4);
  Put(out, imageSize, 4);
  Put(out, 3780, 4);  // 96 dpi
  Put(out, 3780, 4);
  Put(out, 0, 4);
  Put(out, 0, 4);
  const unsigned char* data = dibujoapi::Dibujo().cairo_image_surface_get_data(surface);
  const int stride = dibujoapi::Dibujo().cairo_image_surface_get_stride(surface);
  for (int y = height - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    size_t written = 0;
    for (int x = 0; x < width; ++x, written += 3) Put(out, row[x] & 0xFFFFFF, 3);
    // Zero padding up to rowBytes: width 5 writes 15 bytes and one zero.
    for (; written < rowBytes; ++written) out += '\0';
  }
  return out;
}

std::string TPicture::SaveToBMP() const { return EncodeBMP(surface_); }
