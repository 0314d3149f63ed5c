// The germ texts of microbiology blocks, read from the antibiogram of the
// current result with the report's parameters and language texts.
#pragma once

#include <string>
#include <vector>

class TNucleus;
class tAntibiograma;
struct BloquesInforme;
struct TextosInforme;

namespace germenes {

// Germ i's name in the report language with its count ("- count", and the
// UFC text after a number), escaped for the template.
std::string TextoGermen(const TextosInforme& textos, const tAntibiograma& antibiograma, int i);
// The heading of germ i by its family (GERMEN-family, else GERMEN); leaves
// the germ's comment of XBACTERIA in bloques.ComentarioGermen.
std::string PonGermen(TNucleus& nucleo, const TextosInforme& textos, BloquesInforme& bloques, int i);
// The sensitivity title of germ i by its family (TITATB-family, else TITATB).
std::string PonAnti1(TNucleus& nucleo, const TextosInforme& textos, const tAntibiograma& antibiograma, int i);
// The common title of the marked germs, or TITATB when they differ or none is marked.
std::string PonAnti2(TNucleus& nucleo, const TextosInforme& textos, const tAntibiograma& antibiograma,
                     const std::vector<bool>& marcas);

}  // namespace germenes
