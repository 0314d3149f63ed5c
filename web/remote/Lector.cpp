/*
 * Finds tags in an upper-cased copy of the text and cuts values out of the original at the same
 * offsets. Inicio and Cierre locate one tag within a half-open range; Elementos builds records
 * from them, and Valor reads one field inside a record while passing over excluded parts. The
 * parts handed out are offsets, so they mean something only to the reader that made them.
 */
#include "web/remote/Lector.h"

#include <algorithm>
#include <string_view>

#include "platform/base/SysUtils.h"

namespace remoto {
namespace {

// What may follow a tag's name: its end, its attributes or an empty element's "/".
bool FinDeNombre(char c) { return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// texto_ must stay declared before mayus_: members are initialised in declaration order, and the
// copy is made from texto_ because the parameter has already been moved from. UpperCase must keep
// the length, or the offsets would no longer agree.
Lector::Lector(std::string texto) : texto_(std::move(texto)), mayus_(UpperCase(texto_)) {}

std::size_t Lector::Inicio(const std::string& nombre, std::size_t desde, std::size_t hasta) const {
  const std::string tag = "<" + nombre;
  const std::string_view t(mayus_);
  while (desde < hasta) {
    const std::size_t p = t.substr(0, hasta).find(tag, desde);
    if (p == std::string_view::npos) return std::string::npos;
    const std::size_t q = p + tag.size();
    // The character after the name must end it, so a search for NOMBRE passes over "<NOMBRES>" and
    // goes on one character later.
    if (q < hasta && FinDeNombre(t[q])) return p;
    desde = p + 1;
  }
  return std::string::npos;
}

std::size_t Lector::Cierre(const std::string& nombre, std::size_t desde, std::size_t hasta) const {
  const std::string tag = "</" + nombre;
  const std::string_view t(mayus_);
  while (desde < hasta) {
    const std::size_t p = t.substr(0, hasta).find(tag, desde);
    if (p == std::string_view::npos) return std::string::npos;
    const std::size_t q = p + tag.size();
    if (q < hasta && (t[q] == '>' || FinDeNombre(t[q]))) {
      // An end tag whose ">" lies beyond the range closes at `hasta`, so a record never grows past
      // its limit.
      const std::size_t gt = t.substr(0, hasta).find('>', q);
      return gt == std::string_view::npos ? hasta : gt + 1;
    }
    desde = p + 1;
  }
  return std::string::npos;
}

std::vector<Lector::Tramo> Lector::Elementos(const std::string& nombre, Tramo dentro, bool hastaElSiguiente) const {
  std::vector<Tramo> r;
  std::size_t p = Inicio(nombre, dentro.ini, dentro.fin);
  while (p != std::string::npos) {
    // The next start tag caps this record before its end tag is sought: "<A>1<A>2</A>" gives [0,4)
    // and [4,12), and the first record does not take the second one's end tag.
    const std::size_t siguiente = Inicio(nombre, p + 1, dentro.fin);
    const std::size_t limite = siguiente == std::string::npos ? dentro.fin : siguiente;
    std::size_t fin = limite;
    if (!hastaElSiguiente) {
      const std::size_t gt = mayus_.find('>', p);
      if (gt != std::string::npos && gt < limite && mayus_[gt - 1] == '/') {
        fin = gt + 1;  // an empty element
      } else {
        const std::size_t c = Cierre(nombre, p, limite);
        if (c != std::string::npos) fin = c;
      }
    }
    r.push_back({p, fin});
    p = siguiente;
  }
  return r;
}

bool Lector::Tiene(const std::string& nombre, Tramo dentro) const {
  return Inicio(nombre, dentro.ini, dentro.fin) != std::string::npos;
}

// With `dentro` [0,100) and `fuera` [20,40) and [50,100), the start tag is sought in [0,20), then
// in [40,50), and nowhere else.
std::string Lector::Valor(const std::string& nombre, Tramo dentro, const std::vector<Tramo>& fuera) const {
  // The parts of `dentro` between the parts of `fuera`, in order.
  std::size_t desde = dentro.ini, k = 0;
  while (desde < dentro.fin) {
    while (k < fuera.size() && fuera[k].fin <= desde) ++k;
    const bool corta = k < fuera.size() && fuera[k].ini < dentro.fin;
    const std::size_t hasta = corta ? std::max(fuera[k].ini, desde) : dentro.fin;
    const std::size_t p = Inicio(nombre, desde, hasta);
    if (p != std::string::npos) {
      const std::size_t gt = texto_.find('>', p);
      // The first start tag found decides: an empty element ends the search with an empty value,
      // even if a later element of the name has text.
      if (gt == std::string::npos || gt >= dentro.fin || texto_[gt - 1] == '/') return {};
      const std::size_t lt = texto_.find('<', gt + 1);
      const std::size_t fin = lt == std::string::npos || lt > dentro.fin ? dentro.fin : lt;
      return texto_.substr(gt + 1, fin - gt - 1);
    }
    if (!corta) break;
    desde = std::max(desde, fuera[k].fin);
    ++k;
  }
  return {};
}

}  // namespace remoto
