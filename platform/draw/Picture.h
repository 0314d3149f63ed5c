// Pictures: GIF (first frame), JPEG and BMP decoded into an image that the
// canvas stretches onto a page; BMP also written. A JPEG keeps its original
// bytes so that a PDF embeds them unchanged. Every failure raises Exception.
#pragma once

#include <memory>
#include <string>
#include <string_view>

typedef struct _cairo_surface cairo_surface_t;

enum class TPictureKind { GIF, BMP, JPEG };

class TPicture {
 public:
  // A white picture of that size.
  TPicture(int width, int height);
  ~TPicture();
  TPicture(TPicture&&) noexcept;
  TPicture& operator=(TPicture&&) noexcept;
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;

  static TPicture Load(std::string_view bytes, TPictureKind kind);
  static TPicture LoadGIF(std::string_view bytes);
  static TPicture LoadJPEG(std::string_view bytes);
  static TPicture LoadBMP(std::string_view bytes);
  static TPicture LoadFromFile(const std::string& fileName, TPictureKind kind);

  int Width() const { return width_; }
  int Height() const { return height_; }
  cairo_surface_t* Surface() const { return surface_; }

  // Pixels as platform colours (red in the lowest byte).
  int Pixel(int x, int y) const;
  void SetPixel(int x, int y, int colour);

  // A 24-bit uncompressed BMP file.
  std::string SaveToBMP() const;

 private:
  TPicture() = default;
  void Create(int width, int height);
  cairo_surface_t* surface_ = nullptr;
  int width_ = 0, height_ = 0;
};

// The encoders behind the pictures' and the raster canvas's saving: the
// pixels of an image surface (RGB24 or opaque ARGB32) as a 24-bit BMP file or
// as a baseline JPEG file of that quality (1..100).
std::string EncodeBMP(cairo_surface_t* surface);
std::string EncodeJPEG(cairo_surface_t* surface, int quality);

// The size a picture file declares, read from its header (GIF logical
// screen, BMP header) or, for a JPEG, from its frame header. False when the
// bytes are not such a picture.
bool PictureSize(std::string_view bytes, TPictureKind kind, int& width, int& height);

// The largest side and area a picture may have.
constexpr int kMaxPictureSide = 16384;
constexpr long long kMaxPicturePixels = 40LL * 1000 * 1000;
