// JPEG through libjpeg. Its error handler jumps back here and the error is
// raised as an exception; the process is never ended by the library. The
// original bytes go with the picture, so a PDF embeds them as they are.
#include <cairo.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "platform/Cp1252.h"
#include "platform/Picture.h"
#include "platform/SysUtils.h"

namespace {

// pub has to stay the first member: libjpeg only knows the jpeg_error_mgr, and ErrorExit casts
// that pointer back to the whole struct.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit never returns. The text is formatted before the jump, while
// cinfo still holds the error's code and parameters.
void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Takes the place of libjpeg's default, which prints warnings to stderr.
void NoOutput(j_common_ptr) {}

// Destroy callback for cairo: takes back the string that LoadJPEG released and deletes it.
void FreeBytes(void* p) { std::unique_ptr<std::string> owned(static_cast<std::string*>(p)); }

// Decodes into rgb (3 bytes a pixel). Only trivially destructible objects
// live in this frame across the jump.
bool Decode(const unsigned char* bytes, unsigned long size, std::vector<unsigned char>& rgb,
            int& width, int& height, char* message) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  // jpeg_std_error fills in every handler, so the two replacements come after it.
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.output_message = NoOutput;
  err.message[0] = 0;
  // Zero on the direct call; after a longjmp it is 1, and the message is copied out before this
  // frame ends.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    std::strncpy(message, err.message, JMSG_LENGTH_MAX - 1);
    message[JMSG_LENGTH_MAX - 1] = 0;
    return false;
  }
  jpeg_create_decompress(&cinfo);
  // Reads the caller's buffer in place, so bytes must outlive the decoding.
  jpeg_mem_src(&cinfo, bytes, size);
  jpeg_read_header(&cinfo, TRUE);
  // Set after jpeg_read_header, which chooses a default colour space itself.
  cinfo.out_color_space = JCS_RGB;
  // Checked from the header alone, before any pixel memory is taken. The product is computed in 64
  // bits so that it cannot overflow.
  if (cinfo.image_width == 0 || cinfo.image_height == 0 ||
      cinfo.image_width > static_cast<unsigned>(kMaxPictureSide) ||
      cinfo.image_height > static_cast<unsigned>(kMaxPictureSide) ||
      static_cast<long long>(cinfo.image_width) * cinfo.image_height > kMaxPicturePixels) {
    std::snprintf(message, JMSG_LENGTH_MAX, "medidas no admitidas %ux%u", cinfo.image_width,
                  cinfo.image_height);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_start_decompress(&cinfo);
  // The output sizes are settled only by jpeg_start_decompress.
  width = static_cast<int>(cinfo.output_width);
  height = static_cast<int>(cinfo.output_height);
  rgb.resize(static_cast<size_t>(width) * height * 3);
  // jpeg_read_scanlines advances output_scanline. At width 10, row 2 is written from byte 60.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = rgb.data() + static_cast<size_t>(cinfo.output_scanline) * width * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

TPicture TPicture::LoadJPEG(std::string_view bytes) {
  if (bytes.size() < 4) throw Exception("JPEG: fichero vacío o truncado"_w);
  std::vector<unsigned char> rgb;
  int w = 0, h = 0;
  char message[JMSG_LENGTH_MAX] = {0};
  if (!Decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), rgb, w, h,
              message))
    throw Exception(std::string("JPEG: ") + message);
  TPicture pic;
  pic.Create(w, h);
  // cairo wants a flush before its pixels are touched directly and mark_dirty afterwards.
  cairo_surface_flush(pic.surface_);
  unsigned char* data = cairo_image_surface_get_data(pic.surface_);
  const int stride = cairo_image_surface_get_stride(pic.surface_);
  // Rows are found by stride, which may be wider than the pixels. Bytes 255, 128, 0 become
  // 0xFFFF8000, fully opaque.
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    const unsigned char* src = rgb.data() + static_cast<size_t>(y) * w * 3;
    for (int x = 0; x < w; ++x, src += 3)
      row[x] = 0xFF000000u | (src[0] << 16) | (src[1] << 8) | src[2];
  }
  cairo_surface_mark_dirty(pic.surface_);
  // cairo keeps the pointer without copying, so the surface needs a copy of its own. If attaching
  // fails, the unique_ptr still frees it.
  auto copy = std::make_unique<std::string>(bytes);
  const auto* p = reinterpret_cast<const unsigned char*>(copy->data());
  const unsigned long n = copy->size();
  if (cairo_surface_set_mime_data(pic.surface_, CAIRO_MIME_TYPE_JPEG, p, n, FreeBytes,
                                  copy.get()) == CAIRO_STATUS_SUCCESS)
    copy.release();  // cairo frees it with the surface
  return pic;
}
