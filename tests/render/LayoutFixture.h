// Lays a markup text out on the PDF canvas and shows its lines readably:
// code bytes as <n>, so that golden texts can be written by hand.
#pragma once

#include <string>
#include <vector>

#include "platform/draw/PdfBox.h"
#include "render/VelorHTML.h"

namespace fixtures {

// Code bytes and the operand bytes that follow codes 1, 2, 3 and 10 are shown
// as <n>; hexadecimal operands and text as they are.
inline std::string Legible(const std::string& contenido) {
  std::string out;
  auto num = [&](size_t i) { out += "<" + std::to_string(static_cast<unsigned char>(contenido[i])) + ">"; };
  for (size_t i = 0; i < contenido.size(); ++i) {
    const auto u = static_cast<unsigned char>(contenido[i]);
    if (u >= 32) {
      out += contenido[i];
      continue;
    }
    num(i);
    if ((u == 1 || u == 2 || u == 3 || u == 10) && i + 1 < contenido.size()) {
      num(++i);
      if (u == 2 && contenido[i] == 1 && i + 1 < contenido.size()) num(++i);
      if (u == 10 && (contenido[i] == 9 || contenido[i] == 10)) {  // name up to the closing 10
        while (++i < contenido.size() && contenido[i] != 10) out += contenido[i];
        if (i < contenido.size()) num(i);
      }
    }
  }
  return out;
}

struct Linea {
  std::string texto;  // Legible(Contenido)
  int rol;  // the role read, before pagination
  int marcas, x, ancho, alto, alineacion, nivel;
  int pagina, y;
};

inline void Recoge(const tHTMLParrafo* p, int nivel, std::vector<Linea>& out) {
  for (; p; p = p->Siguiente.get()) {
    out.push_back({Legible(p->Contenido), nivel == 0 ? p->RolOriginal : p->Pagina, p->Marcas, p->X,
                   p->Ancho, p->Alto, p->Alineacion, nivel, p->Pagina, p->Y});
    Recoge(p->Hijos.get(), nivel + 1, out);
  }
}

struct Maquetado {
  TPdfBox box;
  TVelorHTML html;
  std::string doc;
  std::vector<Linea> lineas;
  explicit Maquetado(const std::string& markup, int ancho = 1900, int alto = 2700) : doc(markup) {
    html.LienzoPDF = &box.Canvas();
    html.Margenes = {100, 100, 100 + ancho, 100 + alto};
    html.Documento = doc.c_str();
    html.Procesa();
    Recoge(html.Parrafos.get(), 0, lineas);
  }
  std::vector<std::string> Textos() const {
    std::vector<std::string> t;
    for (const auto& l : lineas) t.push_back(l.texto);
    return t;
  }
};

}  // namespace fixtures
