// The qpdf module (platform/pdf/qpdf/ModuloQpdf.h), opened from the folder of
// the running executable when a request first needs qpdf: a site copies it
// beside its yrweb. A missing module, or one of another version, raises
// Exception naming it.
#pragma once

#include <string>

#include "platform/pdf/qpdf/ModuloQpdf.h"

namespace modqpdf {

// The module's file: the folder of the executable's real file, and the
// module's name.
std::string RutaModulo();

const Funciones& Qpdf();

}  // namespace modqpdf
