// JPEG through libjpeg. Its error handler jumps back here and the error is
// raised as an exception; the process is never ended by the library. The
// original bytes go with the picture, so a PDF embeds them as they are.
#include <cairo.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "platform/draw/DibujoApi.h"
#include "platform/text/Cp1252.h"
#include "platform/draw/Picture.h"
#include "platform/base/SysUtils.h"

namespace {

// pub must stay the first member: libjpeg is given its address, and ErrorExit casts that address
// back to the whole struct.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg calls this on a fatal error and relies on it not returning. The text is formatted first,
// while cinfo is intact; the jump then lands at the setjmp in Decode or Encode, whose frame must
// still be active.
void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Replaces the default that prints the library's messages to stderr.
void NoOutput(j_common_ptr) {}

// The library's error manager that jumps back instead of ending the process.
jpeg_error_mgr* Prepare(ErrorManager& err) {
  // jpeg_std_error fills the struct with defaults, so the two overrides have to follow it.
  jpeg_error_mgr* pub = dibujoapi::Dibujo().jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.output_message = NoOutput;
  err.message[0] = 0;
  return pub;
}

// Carries the text out of the frame that owns err. message must have room for JMSG_LENGTH_MAX
// characters; strncpy leaves a cut text unterminated, hence the explicit zero.
void CopyMessage(const ErrorManager& err, char* message) {
  std::strncpy(message, err.message, JMSG_LENGTH_MAX - 1);
  message[JMSG_LENGTH_MAX - 1] = 0;
}

// Destroy callback for the MIME data: p is the heap string that LoadJPEG released, deleted when
// owned goes out of scope.
void FreeBytes(void* p) { std::unique_ptr<std::string> owned(static_cast<std::string*>(p)); }

// Decodes into rgb (3 bytes a pixel). Only trivially destructible objects
// live in this frame across the jump.
bool Decode(const unsigned char* bytes, unsigned long size, std::vector<unsigned char>& rgb,
            int& width, int& height, char* message) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  // Installed before jpeg_CreateDecompress, which can already report an error through it.
  cinfo.err = Prepare(err);
  // The first pass returns 0 and goes on; after a library error control reappears here with 1, and
  // the destroy call frees what libjpeg had allocated.
  if (setjmp(err.jump)) {
    dibujoapi::Dibujo().jpeg_destroy_decompress(&cinfo);
    CopyMessage(err, message);
    return false;
  }
  dibujoapi::Dibujo().jpeg_CreateDecompress(&cinfo, JPEG_LIB_VERSION, sizeof(cinfo));
  dibujoapi::Dibujo().jpeg_mem_src(&cinfo, bytes, size);
  dibujoapi::Dibujo().jpeg_read_header(&cinfo, TRUE);
  // Set after jpeg_read_header, which chooses its own default, and before jpeg_start_decompress,
  // which fixes the conversion. Greyscale files thus also yield three bytes a pixel.
  cinfo.out_color_space = JCS_RGB;
  // Checked before rgb is sized from the header. Both limits matter: 16384 x 16384 passes the side
  // test, but its 268435456 pixels exceed the area limit.
  if (cinfo.image_width == 0 || cinfo.image_height == 0 ||
      cinfo.image_width > static_cast<unsigned>(kMaxPictureSide) ||
      cinfo.image_height > static_cast<unsigned>(kMaxPictureSide) ||
      static_cast<long long>(cinfo.image_width) * cinfo.image_height > kMaxPicturePixels) {
    std::snprintf(message, JMSG_LENGTH_MAX, "medidas no admitidas %ux%u", cinfo.image_width,
                  cinfo.image_height);
    dibujoapi::Dibujo().jpeg_destroy_decompress(&cinfo);
    return false;
  }
  dibujoapi::Dibujo().jpeg_start_decompress(&cinfo);
  width = static_cast<int>(cinfo.output_width);
  height = static_cast<int>(cinfo.output_height);
  rgb.resize(static_cast<size_t>(width) * height * 3);
  // libjpeg advances output_scanline by the rows it delivers, so it serves as both loop condition
  // and row index.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = rgb.data() + static_cast<size_t>(cinfo.output_scanline) * width * 3;
    dibujoapi::Dibujo().jpeg_read_scanlines(&cinfo, &row, 1);
  }
  dibujoapi::Dibujo().jpeg_finish_decompress(&cinfo);
  dibujoapi::Dibujo().jpeg_destroy_decompress(&cinfo);
  return true;
}

// Encodes rgb (3 bytes a pixel) as a baseline JPEG into a buffer that
// libjpeg allocates with malloc; the caller frees it. Same jump rule as Decode.
bool Encode(const unsigned char* rgb, int width, int height, int quality, unsigned char** out,
            unsigned long* size, char* message) {
  jpeg_compress_struct cinfo;
  ErrorManager err;
  cinfo.err = Prepare(err);
  if (setjmp(err.jump)) {
    dibujoapi::Dibujo().jpeg_destroy_compress(&cinfo);
    CopyMessage(err, message);
    return false;
  }
  dibujoapi::Dibujo().jpeg_CreateCompress(&cinfo, JPEG_LIB_VERSION, sizeof(cinfo));
  // The final buffer address and length are stored through out and size by jpeg_finish_compress.
  dibujoapi::Dibujo().jpeg_mem_dest(&cinfo, out, size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so the input fields come first; the quality comes
  // after, or the defaults would replace it.
  dibujoapi::Dibujo().jpeg_set_defaults(&cinfo);
  // TRUE holds the quantisation entries to 255, as a baseline file requires.
  dibujoapi::Dibujo().jpeg_set_quality(&cinfo, quality, TRUE);
  dibujoapi::Dibujo().jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<unsigned char*>(rgb) + static_cast<size_t>(cinfo.next_scanline) * width * 3;
    dibujoapi::Dibujo().jpeg_write_scanlines(&cinfo, &row, 1);
  }
  dibujoapi::Dibujo().jpeg_finish_compress(&cinfo);
  dibujoapi::Dibujo().jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

// Repacks the 32-bit pixels into RGB rows without gaps, since the surface's stride may exceed the
// row's own bytes, and passes them to Encode. An empty surface or a library error raises
// Exception.
std::string EncodeJPEG(cairo_surface_t* surface, int quality) {
  dibujoapi::Dibujo().cairo_surface_flush(surface);
  const int w = dibujoapi::Dibujo().cairo_image_surface_get_width(surface);
  const int h = dibujoapi::Dibujo().cairo_image_surface_get_height(surface);
  if (w <= 0 || h <= 0) throw Exception("JPEG: imagen sin medidas");
  const unsigned char* data = dibujoapi::Dibujo().cairo_image_surface_get_data(surface);
  const int stride = dibujoapi::Dibujo().cairo_image_surface_get_stride(surface);
  std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    unsigned char* dst = rgb.data() + static_cast<size_t>(y) * w * 3;
    for (int x = 0; x < w; ++x, dst += 3) {
      dst[0] = (row[x] >> 16) & 0xFF;
      dst[1] = (row[x] >> 8) & 0xFF;
      dst[2] = row[x] & 0xFF;
    }
  }
  // Starting from null and 0 makes libjpeg allocate the output buffer itself.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  char message[JMSG_LENGTH_MAX] = {0};
  // A quality outside the range is moved to its nearest end: 0 becomes 1 and 150 becomes 100.
  const bool ok = Encode(rgb.data(), w, h, std::clamp(quality, 1, 100), &buffer, &size, message);
  std::unique_ptr<unsigned char, void (*)(void*)> owned(buffer, std::free);
  if (!ok) throw Exception(std::string("JPEG: ") + message);
  // The string copies the bytes before owned frees the block.
  return std::string(reinterpret_cast<const char*>(buffer), size);
}

// Decode reports failure by its result and the exception is raised here, because rgb and pic have
// destructors that a longjmp across them would skip.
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
  dibujoapi::Dibujo().cairo_surface_flush(pic.surface_);
  unsigned char* data = dibujoapi::Dibujo().cairo_image_surface_get_data(pic.surface_);
  const int stride = dibujoapi::Dibujo().cairo_image_surface_get_stride(pic.surface_);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    const unsigned char* src = rgb.data() + static_cast<size_t>(y) * w * 3;
    for (int x = 0; x < w; ++x, src += 3)
      row[x] = 0xFF000000u | (src[0] << 16) | (src[1] << 8) | src[2];
  }
  dibujoapi::Dibujo().cairo_surface_mark_dirty(pic.surface_);
  // bytes is only a view, so the surface needs its own copy. The string object itself is on the
  // heap, so p stays valid when ownership moves from the unique_ptr to cairo.
  auto copy = std::make_unique<std::string>(bytes);
  const auto* p = reinterpret_cast<const unsigned char*>(copy->data());
  const unsigned long n = copy->size();
  // If cairo does not accept the data, copy still owns the string and frees it, and the picture is
  // returned without its original bytes.
  if (dibujoapi::Dibujo().cairo_surface_set_mime_data(pic.surface_, CAIRO_MIME_TYPE_JPEG, p, n, FreeBytes,
                                  copy.get()) == CAIRO_STATUS_SUCCESS)
    copy.release();  // cairo frees it with the surface
  return pic;
}
