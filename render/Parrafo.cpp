#include "render/Parrafo.h"

tHTMLParrafo::~tHTMLParrafo() {
  // Documents reach thousands of lines: unlink the chain one line at a time.
  std::unique_ptr<tHTMLParrafo> next = std::move(Siguiente);
  while (next) next = std::move(next->Siguiente);
}
