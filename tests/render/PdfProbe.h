// Reading back a produced PDF with the poppler and qpdf command-line tools:
// words with their boxes, named destinations, page pixels.
#pragma once

#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace probe {

// Returns the command's standard output byte for byte, zero bytes included, so binary pictures
// come through whole. The exit status is dropped: a command that cannot start or prints nothing
// gives an empty string.
inline std::string Ejecuta(const std::string& cmd) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p.get())) > 0) out.append(buf, n);
  return out;
}

struct Palabra {
  int pagina;
  double x0, y0, x1, y1;  // PDF points from the top left
  std::string texto;      // UTF-8
};

// Pages are numbered from 1, by counting the page tags met before each word.
inline std::vector<Palabra> Palabras(const std::string& pdf) {
  const std::string html = Ejecuta("pdftotext -bbox '" + pdf + "' - 2>/dev/null");
  std::vector<Palabra> out;
  int pagina = 0;
  static const std::regex word(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  size_t pos = 0;
  while (pos < html.size()) {
    const size_t pg = html.find("<page ", pos), wd = html.find("<word ", pos);
    if (wd == std::string::npos) break;
    // A page tag ahead of the next word is counted first, so pages without words still advance the
    // number.
    if (pg != std::string::npos && pg < wd) {
      ++pagina;
      pos = pg + 1;
      continue;
    }
    const size_t end = html.find("</word>", wd);
    std::smatch m;
    // 7 is the length of the closing tag, which the pattern must match too.
    const std::string one = html.substr(wd, end + 7 - wd);
    if (std::regex_match(one, m, word))
      out.push_back({pagina, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]),
                     m[5]});
    pos = end + 7;
  }
  return out;
}

inline std::string TextoPagina(const std::string& pdf, int pagina) {
  const std::string n = std::to_string(pagina);
  return Ejecuta("pdftotext -f " + n + " -l " + n + " '" + pdf + "' - 2>/dev/null");
}

// One page at 72 pixels to the inch: RGB of pixel (x, y) in PDF points.
struct Imagen {
  int ancho = 0, alto = 0;
  std::string rgb;
  unsigned Pixel(int x, int y) const {
    // No real pixel equals this value, since colours fill only the low 24 bits.
    if (x < 0 || y < 0 || x >= ancho || y >= alto) return 0xFFFFFFFF;
    // Rows run from the top without padding, 3 bytes a pixel: at width 595, pixel (2, 1) starts at
    // (595 + 2) * 3 = 1791.
    const size_t i = (static_cast<size_t>(y) * ancho + x) * 3;
    return (static_cast<unsigned char>(rgb[i]) << 16) | (static_cast<unsigned char>(rgb[i + 1]) << 8) |
           static_cast<unsigned char>(rgb[i + 2]);
  }
};

inline Imagen Pinta(const std::string& pdf, int pagina) {
  const std::string n = std::to_string(pagina);
  const std::string ppm = Ejecuta("pdftoppm -r 72 -f " + n + " -l " + n + " '" + pdf + "' 2>/dev/null");
  Imagen im;
  int maxv = 0, consumed = 0;
  // %n stores the header's length and is not counted in the result, hence 3.
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &im.ancho, &im.alto, &maxv, &consumed) != 3) return im;
  // Exactly one whitespace byte ends the header; skipping more could swallow samples.
  im.rgb = ppm.substr(static_cast<size_t>(consumed) + 1);
  return im;
}

}  // namespace probe
