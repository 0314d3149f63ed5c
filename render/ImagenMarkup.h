// The picture that an IMG SRC names: an in-memory picture by number, or a
// file with the extension ".GIF", ".BMP" or ".JPG".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/draw/Picture.h"

struct TFuenteImagen {
  bool valida = false;  // the name holds one of the three extensions
  TPictureKind tipo = TPictureKind::GIF;
  std::uint32_t numero = 0;  // above 0: an in-memory picture
  std::string fichero;       // otherwise the file
};

// `dir` goes before file names of GIF pictures on a raster canvas and of
// every picture on the PDF canvas.
TFuenteImagen ResuelveImagen(const std::string& src, const std::string& dir, bool modoPDF);

// The picture's bytes; nothing when the stream or file cannot be read.
std::optional<std::string> LeeBytesImagen(const TFuenteImagen& f);
