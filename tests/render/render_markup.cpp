// render_markup: lays a markup file out and writes it as PDF and, with
// --png PREFIX, as one PNG image per page.
//   render_markup [--png PREFIX] [--images DIR] INPUT OUTPUT.pdf
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "platform/base/Files.h"
#include "tests/render/RenderMarkup.h"

int main(int argc, char** argv) {
  std::string png, entrada, salida;
  harness::TOpciones o;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--png") && i + 1 < argc) png = argv[++i];
    else if (!std::strcmp(argv[i], "--images") && i + 1 < argc) o.dirImagenes = argv[++i];
    else if (entrada.empty()) entrada = argv[i];
    else salida = argv[i];
  }
  if (entrada.empty() || salida.empty()) {
    std::fprintf(stderr, "usage: render_markup [--png PREFIX] [--images DIR] INPUT OUTPUT.pdf\n");
    return 2;
  }
  try {
    const std::string doc = files::ReadWhole(entrada);
    if (o.dirImagenes.empty()) o.dirImagenes = files::ExtractFilePath(entrada);
    const int paginas = harness::RenderizaPdf(doc, salida, o);
    if (!png.empty()) {
      // On a raster canvas BMP and JPEG pictures are named without the
      // picture folder: draw from inside it.
      const std::string prefijo = png[0] == '/' ? png : files::GetCurrentDir() + "/" + png;
      if (!o.dirImagenes.empty()) files::SetCurrentDir(o.dirImagenes);
      harness::RenderizaPng(doc, prefijo, o);
    }
    std::printf("%d\n", paginas);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "render_markup: %s\n", e.what());
    return 1;
  }
  return 0;
}
