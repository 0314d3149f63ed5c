// Small pictures made in memory for the tests: JPEG and GIF encoded with the
// same libraries the program decodes them with, BMP bytes written by hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <jpeglib.h>

namespace fixtures {

// Owns a new directory for as long as the object lives and deletes it with all its contents at the
// end. Copying is disabled because the first copy destroyed would remove the directory the other
// still uses.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path;  // with a final "/"
};


// The left w / 2 columns are red and the rest blue; with w = 5 that is 2 red and 3 blue. JPEG is
// lossy, so decoded colours are close to these values, not equal.
inline std::string MakeJpeg(int w, int h) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // The library allocates the buffer, and out and size are final only after jpeg_finish_compress.
  // The caller must release it with free.
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so it is set first; the quality comes after, or the
  // defaults would replace it.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
  for (int x = 0; x < w; ++x) {
    row[x * 3] = x < w / 2 ? 255 : 0;
    row[x * 3 + 1] = 0;
    row[x * 3 + 2] = x < w / 2 ? 0 : 255;
  }
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string bytes(reinterpret_cast<char*>(out), size);
  std::free(out);
  return bytes;
}

namespace detail {
// giflib's write callback. Returning n reports that all bytes were taken; a smaller count would be
// a write error.
inline int Collect(GifFileType* gif, const GifByteType* data, int n) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), n);
  return n;
}
}  // namespace

// Columns repeat white, red, green, blue. With transparent set, the white ones (index 0) become
// transparent.
inline std::string MakeGif(int w, int h, bool transparent = false) {
  std::string out;
  int err = 0;
  GifFileType* gif = EGifOpen(&out, detail::Collect, &err);
  if (!gif) throw std::runtime_error("EGifOpen");
  GifColorType colours[4] = {{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  EGifPutScreenDesc(gif, w, h, 2, 0, map);
  // The control block applies to the image that follows it, so it must be written before the image
  // descriptor.
  if (transparent) {
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = 0;
    GifByteType ext[4];
    const size_t n = EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext);
  }
  EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
  std::vector<GifPixelType> line(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) line[x] = static_cast<GifPixelType>(x % 4);
    EGifPutLine(gif, line.data(), w);
  }
  // Closing writes the GIF trailer, so out is complete only after this call.
  EGifCloseFile(gif, &err);
  GifFreeMapObject(map);
  return out;
}

namespace detail {
// Appends the low n bytes of v, lowest first: 0x112233 with n = 4 gives 33 22 11 00.
inline void Put(std::string& s, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
}  // namespace

// Draws a checkerboard whose top left pixel is c0.
inline std::string MakeBmp8(int w, int h, std::uint32_t c0, std::uint32_t c1) {
  // BMP rows are padded to a multiple of 4 bytes: w = 5 takes 8.
  const int rowBytes = (w + 3) / 4 * 4;
  std::string s = "BM";
  const std::uint32_t off = 14 + 40 + 256 * 4;
  detail::Put(s, off + rowBytes * h, 4);
  detail::Put(s, 0, 4);
  detail::Put(s, off, 4);
  detail::Put(s, 40, 4);
  detail::Put(s, w, 4);
  detail::Put(s, h, 4);
  detail::Put(s, 1, 2);
  detail::Put(s, 8, 2);
  detail::Put(s, 0, 4);
  detail::Put(s, rowBytes * h, 4);
  detail::Put(s, 0, 4);
  detail::Put(s, 0, 4);
  detail::Put(s, 256, 4);
  detail::Put(s, 0, 4);
  // palette entries are B, G, R, 0; colours are given as 0xRRGGBB
  detail::Put(s, c0, 4);
  detail::Put(s, c1, 4);
  // The pixel offset counts 256 palette entries, so the unused ones must be written too.
  for (int i = 2; i < 256; ++i) detail::Put(s, 0, 4);
  for (int row = h - 1; row >= 0; --row) {  // bottom-up: the first stored row is y = h - 1
    for (int x = 0; x < rowBytes; ++x) s += static_cast<char>(x < w ? (x + row) % 2 : 0);
  }
  return s;
}

inline TempDir::TempDir() {
  // mkdtemp fills in the X's in place, so this has to be a writable array.
  char tmpl[] = "/tmp/yr_render_XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
  path = std::string(tmpl) + "/";
}

inline TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form reports a failure without throwing, which a destructor must not do.
  std::filesystem::remove_all(path, ec);
}

}  // namespace fixtures
