#include "render/ImagenesMemoria.h"

#include <map>

#include "platform/base/SysUtils.h"

namespace {

// The process-wide registry: markup is text, so the number written by report
// production must resolve in whichever layout component reads it.
struct Registro {
  std::map<std::uint32_t, std::shared_ptr<const std::string>> imagenes;
  std::uint32_t ultimo = 0;
};

Registro& Imagenes() {
  static Registro r;
  return r;
}

}  // namespace

TImagenMemoria::TImagenMemoria(std::string bytes) {
  Registro& r = Imagenes();
  do {
    numero_ = ++r.ultimo;
  } while (numero_ == 0 || r.imagenes.count(numero_));
  r.imagenes[numero_] = std::make_shared<const std::string>(std::move(bytes));
}

TImagenMemoria::~TImagenMemoria() { Imagenes().imagenes.erase(numero_); }

std::string TImagenMemoria::Nombre(std::string_view extension) const {
  return "$" + IntToHex(numero_, 8) + std::string(extension);
}

std::shared_ptr<const std::string> BuscaImagenMemoria(std::uint32_t numero) {
  const auto& m = Imagenes().imagenes;
  const auto it = m.find(numero);
  return it == m.end() ? nullptr : it->second;
}
