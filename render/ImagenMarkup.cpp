/*
 * Turns the name in an IMG SRC into picture bytes in two steps: ResuelveImagen only reads the name
 * and decides between an in-memory number and a file path, and LeeBytesImagen then fetches the
 * bytes. A name without a known extension stays invalid through both steps.
 */
#include "render/ImagenMarkup.h"

#include <algorithm>

#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"
#include "render/ImagenesMemoria.h"

TFuenteImagen ResuelveImagen(const std::string& src, const std::string& dir, bool modoPDF) {
  TFuenteImagen f;
  const std::string up = AnsiUpperCase(src);
  std::size_t at = std::string::npos;
  for (const auto& [ext, kind] : {std::pair{".GIF", TPictureKind::GIF},
                                  std::pair{".BMP", TPictureKind::BMP},
                                  std::pair{".JPG", TPictureKind::JPEG}}) {
    const std::size_t p = up.find(ext);
    // The earliest extension wins and whatever follows it is dropped: "foto.jpg?x=1" gives the
    // base "foto" and the extension ".jpg".
    if (p != std::string::npos && p < at) {
      at = p;
      f.tipo = kind;
    }
  }
  if (at == std::string::npos) return f;
  f.valida = true;
  const std::string base = src.substr(0, at);
  const std::string ext = src.substr(at, 4);
  std::int64_t n = 0;
  if (!base.empty() && base[0] == '$') {
    // "$0000001F" is read as hexadecimal, 31. Zero or a value beyond 32 bits leaves numero at 0,
    // and the name is then treated as a file.
    if (TryStrToInt64(base, n) && n > 0 && n <= 0xFFFFFFFFLL) f.numero = static_cast<std::uint32_t>(n);
  } else if (!base.empty() && base.find_first_not_of("0123456789") == std::string::npos) {
    if (TryStrToInt64(base, n) && n > 0 && n <= 0xFFFFFFFFLL) f.numero = static_cast<std::uint32_t>(n);
  }
  if (f.numero) return f;
  std::string name = base + ext;
  for (char& c : name)
    if (c == '\\') c = '/';
  const bool conDir = modoPDF || f.tipo == TPictureKind::GIF;
  f.fichero = conDir ? dir + name : name;
  return f;
}

std::optional<std::string> LeeBytesImagen(const TFuenteImagen& f) {
  if (!f.valida) return std::nullopt;
  if (f.numero) {
    auto bytes = BuscaImagenMemoria(f.numero);
    if (!bytes) return std::nullopt;
    return *bytes;
  }
  // Names in the markup are upper-cased; find the file whatever its case,
  // its folders too (the temporary folder of generated pictures).
  std::string path = f.fichero;
  if (!files::FileExists(path)) {
    // The path is rebuilt one part at a time from "/" or "./", each folder found being the place
    // where the next part is looked up.
    std::string hecho = !path.empty() && path[0] == '/' ? "/" : "./";
    std::size_t i = path.find_first_not_of('/');
    while (i != std::string::npos && i < path.size()) {
      const std::size_t fin = path.find('/', i);
      const std::string parte = path.substr(i, fin == std::string::npos ? std::string::npos : fin - i);
      hecho = files::FindIgnoreCase(hecho, parte);
      if (fin == std::string::npos) break;
      hecho += "/";
      i = path.find_first_not_of('/', fin);
    }
    path = hecho;
  }
  if (!files::FileExists(path)) return std::nullopt;
  try {
    // The file can still fail to open after the check above, so a read error counts as no picture.
    return files::ReadWhole(path);
  } catch (const Exception&) {
    return std::nullopt;
  }
}
