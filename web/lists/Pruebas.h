// The requested tests of an analysis as labels with their descriptions, and
// the descriptions of tests and of demographic codes, each read once per
// request into the request's table of those already read.
#pragma once

#include <map>
#include <string>

class TNucleus;

namespace listas {

// Descriptions already read in a request, by their key.
using Descripciones = std::map<std::string, std::string>;

// The description of a requested test ("CODE" or "CODE@SAMPLE").
std::string LeeDescPRU(TNucleus& n, Descripciones& leidas, const std::string& clave);
// The "\\"-separated requested tests as labels with their descriptions as
// hint; with `ayuda`, each code opens its catalogue entry.
std::string HazPruebas(TNucleus& n, Descripciones& leidas, bool ayuda, const std::string& pruebas);

}  // namespace listas
