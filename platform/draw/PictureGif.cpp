// GIF through giflib: the first frame, placed on the logical screen.
#include <cairo.h>
#include <gif_lib.h>

#include <cstring>

#include "platform/draw/DibujoApi.h"
#include "platform/draw/Picture.h"
#include "platform/base/SysUtils.h"

namespace {

// The read position that ReadBytes advances. The GIF handle keeps a pointer to it in UserData, so
// LoadGIF declares it before the handle and it is destroyed after it.
struct Reader {
  std::string_view bytes;
  size_t pos = 0;
};

// Input callback for giflib. It copies no more than is left: with 10 bytes remaining and n = 16 it
// returns 10, a short count that giflib treats as a read error.
int ReadBytes(GifFileType* gif, GifByteType* out, int n) {
  auto* r = static_cast<Reader*>(gif->UserData);
  const size_t take = std::min<size_t>(static_cast<size_t>(n), r->bytes.size() - r->pos);
  std::memcpy(out, r->bytes.data() + r->pos, take);
  r->pos += take;
  return static_cast<int>(take);
}

struct GifCloser {
  void operator()(GifFileType* g) const {
    int err = 0;
    dibujoapi::Dibujo().DGifCloseFile(g, &err);
  }
};

}  // namespace

TPicture TPicture::LoadGIF(std::string_view bytes) {
  Reader reader{bytes};
  int err = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(dibujoapi::Dibujo().DGifOpen(&reader, ReadBytes, &err));
  if (!gif) throw Exception(std::string("GIF: ") + dibujoapi::Dibujo().GifErrorString(err));
  // A failure after an image has been counted is tolerated, so damage in a later frame does not
  // lose the first.
  if (dibujoapi::Dibujo().DGifSlurp(gif.get()) != GIF_OK && gif->ImageCount < 1)
    throw Exception(std::string("GIF: ") + dibujoapi::Dibujo().GifErrorString(gif->Error));
  if (gif->ImageCount < 1) throw Exception("GIF: sin imagen");
  const SavedImage& frame = gif->SavedImages[0];
  const GifImageDesc& d = frame.ImageDesc;
  // A frame's own colour map takes precedence over the global one.
  const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
  if (!map || !frame.RasterBits) throw Exception("GIF: sin paleta");
  int transparent = NO_TRANSPARENT_COLOR;
  GraphicsControlBlock gcb;
  // Without a control block the value stays -1, which no pixel index equals.
  if (dibujoapi::Dibujo().DGifSavedExtensionToGCB(gif.get(), 0, &gcb) == GIF_OK) transparent = gcb.TransparentColor;

  TPicture pic;
  // A logical screen side of 0 falls back to the frame's own.
  pic.Create(gif->SWidth > 0 ? gif->SWidth : d.Width, gif->SHeight > 0 ? gif->SHeight : d.Height);
  dibujoapi::Dibujo().cairo_surface_flush(pic.surface_);
  unsigned char* data = dibujoapi::Dibujo().cairo_image_surface_get_data(pic.surface_);
  const int stride = dibujoapi::Dibujo().cairo_image_surface_get_stride(pic.surface_);
  for (int y = 0; y < d.Height; ++y) {
    const int py = d.Top + y;
    if (py < 0 || py >= pic.height_) continue;
    auto* row = reinterpret_cast<std::uint32_t*>(data + py * stride);
    for (int x = 0; x < d.Width; ++x) {
      const int px = d.Left + x;
      // The frame is clipped to the screen: Left = 5 and x = 3 give px = 8, skipped when the width
      // is 8.
      if (px < 0 || px >= pic.width_) continue;
      const int idx = frame.RasterBits[static_cast<size_t>(y) * d.Width + x];
      if (idx == transparent || idx >= map->ColorCount) continue;  // stays white
      const GifColorType& c = map->Colors[idx];
      row[px] = 0xFF000000u | (c.Red << 16) | (c.Green << 8) | c.Blue;
    }
  }
  dibujoapi::Dibujo().cairo_surface_mark_dirty(pic.surface_);
  return pic;
}
