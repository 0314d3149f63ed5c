// Fonts through fontconfig. The report markup names Windows fonts; the
// Liberation families stand in for them with the same advance widths
// (Arial -> Liberation Sans, Times New Roman -> Liberation Serif, Courier New
// -> Liberation Mono). A family that is neither installed nor a known twin
// falls back to FuenteReserva(), and the caller is told so.
#pragma once

#include <map>
#include <string>
#include <tuple>

typedef struct _cairo_font_face cairo_font_face_t;

namespace fonts {

// The family used when the one asked for is missing.
const char* FuenteReserva();

// The installed family that stands for `name` ("" when there is none).
std::string FamiliaInstalada(const std::string& name);

// Number of installed families of that name (all families for an empty
// name); a name with an installed metric twin counts as installed.
int NumFuentes(const std::string& name);

// The file of an installed face of the family with that style, for
// embedding; raises when that very family and style are not installed
// (fontconfig would answer another face).
std::string FicheroFuente(const std::string& family, bool bold, bool italic);

// cairo faces by family and style, kept for the life of the cache.
class TCacheFuentes {
 public:
  TCacheFuentes() = default;
  ~TCacheFuentes();
  TCacheFuentes(const TCacheFuentes&) = delete;
  TCacheFuentes& operator=(const TCacheFuentes&) = delete;

  // The face for the family; `missing` is set when the fallback was used.
  cairo_font_face_t* Face(const std::string& name, bool bold, bool italic, bool& missing);

 private:
  struct Entry {
    cairo_font_face_t* face;
    bool missing;
  };
  std::map<std::tuple<std::string, bool, bool>, Entry> faces_;
};

}  // namespace fonts
