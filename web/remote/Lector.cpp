#include "web/remote/Lector.h"

#include "platform/base/SysUtils.h"

namespace remoto {

Lector::Lector(std::string texto) : texto_(std::move(texto)), mayus_(UpperCase(texto_)) {
  if (texto_.empty()) pos_ = std::string::npos;
}

Lector::Hallazgo& Lector::Encuentra(const std::string& tag, std::size_t desde) {
  auto [it, nuevo] = hallazgos_.try_emplace(tag);
  Hallazgo& h = it->second;
  // The position only moves forward: a remembered occurrence at or after
  // `desde` is still the next one, and none found from an earlier point
  // means none from here either.
  if (nuevo || desde < h.desde || (h.pos != std::string::npos && h.pos < desde)) {
    h.desde = desde;
    const std::size_t p = mayus_.find(tag, desde);
    if (p != h.pos || nuevo) {
      h.pos = p;
      h.leido = false;
      h.valor.clear();
    }
  } else if (desde > h.desde) {
    h.desde = desde;
  }
  return h;
}

std::size_t Lector::Busca(const std::string& tag, std::size_t desde) {
  if (desde >= texto_.size()) return std::string::npos;
  return Encuentra(tag, desde).pos;
}

void Lector::AvanzaA(const std::string& tag, std::size_t desde) { pos_ = Busca(tag, desde); }

void Lector::Salta(std::size_t desde) { pos_ = desde < texto_.size() ? desde : std::string::npos; }

bool Lector::EmpiezaCon(const std::string& tag) const {
  return !Fin() && mayus_.compare(pos_, tag.size(), tag) == 0;
}

const std::string& Lector::Saca(const std::string& tag) {
  if (Fin()) return vacio_;
  Hallazgo& h = Encuentra(tag, pos_);
  if (h.pos == std::string::npos) return vacio_;
  std::string vacia = tag;
  if (!vacia.empty() && vacia.back() == '>') vacia.replace(vacia.size() - 1, 1, "/>");
  const std::size_t v = Busca(vacia, pos_);
  if (v != std::string::npos && v < h.pos) return vacio_;
  // Several readings may meet the same occurrence: its value is cut once.
  Hallazgo& t = hallazgos_.at(tag);
  if (!t.leido) {
    t.leido = true;
    const std::size_t ini = texto_.find('>', t.pos);
    if (ini != std::string::npos) {
      const std::size_t fin = texto_.find('<', ini + 1);
      t.valor = texto_.substr(ini + 1, fin == std::string::npos ? std::string::npos : fin - ini - 1);
    }
  }
  return t.valor;
}

}  // namespace remoto
