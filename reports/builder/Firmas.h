// Report texts that need no report line: pictures of table ANAGRAMAS and
// cleaned comments.
#pragma once

#include <string>

class ImagenesInforme;
class TNucleus;

namespace firmas {

// The picture of table ANAGRAMAS with that code as an image element, scaled
// to escala percent (0: the stored scale) and written through imagenes; the
// code itself when there is none.
std::string HazAnagrama(TNucleus& nucleo, ImagenesInforme& imagenes, const std::string& code, int escala);
// A comment without its lines beginning with "*", escaped as preformatted
// text or as HTML.
std::string HazComentario(const std::string& text, bool preformateado);

}  // namespace firmas
