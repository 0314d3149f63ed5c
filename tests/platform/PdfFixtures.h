// Small PDF files written byte by byte for the tests of the PDF toolkit, and
// the command-line readers that check them.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <algorithm>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

namespace fixtures {

inline std::string Run(const std::string& cmd, int* status = nullptr) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int st = pclose(p);
  if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

// A PDF of the given objects (object i+1 is objetos[i]) with a correct xref.
inline std::string PdfDeObjetos(const std::vector<std::string>& objetos) {
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objetos.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objetos[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objetos.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t o : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objetos.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

inline std::string Stream(const std::string& data, const std::string& extra = "") {
  return "<< /Length " + std::to_string(data.size()) + extra + " >>\nstream\n" + data + "\nendstream";
}

// Four pages that test the stamps' placement: page 1 upright, its content
// leaving a scaling q open; page 2 turned 90 degrees with a crop box off the
// origin; page 3 turned 270 degrees by its parent node; page 4 turned 180.
// Each page shows one word ("Uno" .. "Cuatro").
inline std::string PdfGirado() {
  return PdfDeObjetos({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 11 0 R] /Count 4 /MediaBox [0 0 595 842] "
      "/Resources << /Font << /F1 6 0 R >> >> >>",
      "<< /Type /Page /Parent 2 0 R /Contents 7 0 R >>",
      "<< /Type /Page /Parent 2 0 R /Rotate 90 /CropBox [20 30 575 812] /Contents 8 0 R >>",
      "<< /Type /Pages /Parent 2 0 R /Kids [9 0 R] /Count 1 /Rotate 270 >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      Stream("q 0.5 0 0 0.5 0 0 cm BT /F1 24 Tf 72 720 Td (Uno) Tj ET"),
      Stream("BT /F1 12 Tf 72 500 Td (Dos) Tj ET"),
      "<< /Type /Page /Parent 5 0 R /Contents 10 0 R >>",
      Stream("BT /F1 12 Tf 72 500 Td (Tres) Tj ET"),
      "<< /Type /Page /Parent 2 0 R /Rotate 180 /Contents 12 0 R >>",
      Stream("BT /F1 12 Tf 72 500 Td (Cuatro) Tj ET"),
  });
}

// One A4 page whose content leaves two scaling q open (one more than the
// stamps' own wrapping q closes), showing the word "Abierto".
inline std::string PdfDosQAbiertos() {
  return PdfDeObjetos({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
      "/Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      Stream("q 0.5 0 0 0.5 0 0 cm q 0.8 0 0 0.8 0 0 cm BT /F1 24 Tf 72 720 Td (Abierto) Tj ET"),
  });
}

// One word of `pdftotext -bbox` output: its page (1-based), box and page size.
struct Palabra {
  int pagina = 0;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0, ancho = 0, alto = 0;
  std::string texto;
};

inline double Atributo(const std::string& s, const std::string& name) {
  const size_t p = s.find(name + "=\"");
  return p == std::string::npos ? -1 : std::stod(s.substr(p + name.size() + 2));
}

inline std::vector<Palabra> Palabras(const std::string& pdf, const std::string& extra = "") {
  const std::string html = Run("pdftotext " + extra + " -bbox '" + pdf + "' - 2>/dev/null");
  std::vector<Palabra> out;
  int pagina = 0;
  double ancho = 0, alto = 0;
  for (size_t p = 0; (p = html.find('<', p)) != std::string::npos; ++p) {
    const size_t e = html.find('>', p);
    const std::string tag = html.substr(p, e - p);
    if (tag.rfind("<page ", 0) == 0) {
      ++pagina;
      ancho = Atributo(tag, "width");
      alto = Atributo(tag, "height");
    } else if (tag.rfind("<word ", 0) == 0) {
      Palabra w;
      w.pagina = pagina;
      w.xMin = Atributo(tag, "xMin");
      w.yMin = Atributo(tag, "yMin");
      w.xMax = Atributo(tag, "xMax");
      w.yMax = Atributo(tag, "yMax");
      w.ancho = ancho;
      w.alto = alto;
      const size_t end = html.find("</word>", e);
      w.texto = html.substr(e + 1, end - e - 1);
      out.push_back(w);
    }
  }
  return out;
}

// The fonts that pdffonts lists in a file: name, type, encoding, embedded,
// subset (read by the columns of its dashed header line).
struct FuenteListada {
  std::string nombre, tipo, codificacion, incrustada, subconjunto;
};
inline std::vector<FuenteListada> Fuentes(const std::string& file, const std::string& extra = "") {
  std::istringstream out(Run("pdffonts " + extra + " '" + file + "' 2>&1"));
  std::vector<FuenteListada> fuentes;
  std::vector<std::pair<size_t, size_t>> columnas;
  const auto columna = [&](const std::string& linea, size_t i) {
    std::string c = linea.size() > columnas[i].first ? linea.substr(columnas[i].first, columnas[i].second) : "";
    while (!c.empty() && c.back() == ' ') c.pop_back();
    return c;
  };
  for (std::string linea; std::getline(out, linea);) {
    if (columnas.empty()) {
      if (linea.rfind("---", 0) != 0) continue;
      for (size_t b = 0; b < linea.size();) {
        const size_t e = std::min(linea.find(' ', b), linea.size());
        columnas.emplace_back(b, e - b);
        b = e + 1;
      }
      if (columnas.size() < 5) return fuentes;
      continue;
    }
    fuentes.push_back({columna(linea, 0), columna(linea, 1), columna(linea, 2), columna(linea, 3), columna(linea, 4)});
  }
  return fuentes;
}

// The QR codes that zbarimg reads on page n rendered at 300 dpi.
inline std::string LeeQR(const std::string& pdf, int n, const std::string& dir, const std::string& extra = "") {
  const std::string png = dir + "qr-" + std::to_string(n);
  Run("pdftoppm " + extra + " -r 300 -png -singlefile -f " + std::to_string(n) + " -l " + std::to_string(n) +
      " '" + pdf + "' '" + png + "'");
  std::string out = Run("zbarimg -q --raw '" + png + ".png' 2>/dev/null");
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// A self-signed certificate in a PKCS#12 file made by the openssl command;
// `opciones` chooses the file's ciphers.
inline std::string Certificado(const std::string& dir, const std::string& nombre, const std::string& opciones,
                               const std::string& clave) {
  const std::string key = dir + nombre + ".key", crt = dir + nombre + ".crt", pfx = dir + nombre + ".pfx";
  Run("openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj '/CN=Laboratorio de prueba' -keyout '" + key +
      "' -out '" + crt + "' 2>/dev/null");
  Run("openssl pkcs12 -export " + opciones + " -inkey '" + key + "' -in '" + crt + "' -out '" + pfx +
      "' -passout pass:" + clave + " 2>/dev/null");
  return pfx;
}

}  // namespace fixtures
