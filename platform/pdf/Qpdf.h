// The qpdf module (platform/pdf/qpdf/ModuloQpdf.h), opened from the folder of
// the running executable when a request first needs qpdf: a site copies it
// beside its yrweb. A missing module, or one of another version, raises
// Exception naming it.
#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "platform/base/SysUtils.h"
#include "platform/pdf/qpdf/ModuloQpdf.h"

namespace modqpdf {

// One call of the module, `f(fallo)`; its failure is raised here, on the
// program's side of the edge, as Exception with the module's message.
template <class F>
auto Llama(F&& f) {
  std::string fallo;
  if constexpr (std::is_void_v<decltype(f(fallo))>) {
    f(fallo);
    if (!fallo.empty()) throw Exception(fallo);
  } else {
    auto r = f(fallo);
    if (!fallo.empty()) throw Exception(fallo);
    return r;
  }
}

// The module's file: the folder of the executable's real file, and the
// module's name.
std::string RutaModulo();

const Funciones& Qpdf();

}  // namespace modqpdf
