#include "render/Parrafo.h"

#include "render/VelorHTML.h"

tHTMLParrafo::tHTMLParrafo(TVelorHTML* html) : Html(html) {
  if (html)
    OnEnlace = [html](int x, int y, int tipo, int pagina, int indice, int alto) {
      html->MiraEnlace(x, y, tipo, pagina, indice, alto);
    };
}

tHTMLParrafo::~tHTMLParrafo() {
  // Documents reach thousands of lines: unlink the chain one line at a time.
  std::unique_ptr<tHTMLParrafo> next = std::move(Siguiente);
  while (next) next = std::move(next->Siguiente);
}
