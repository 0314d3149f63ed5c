// Report texts beside the results: pictures of table ANAGRAMAS, cleaned
// comments and the fields of anticoagulation control results.
#pragma once

#include <string>

class ImagenesInforme;
class TNucleus;
struct CursorInforme;
struct LineasInforme;
struct TextosInforme;

namespace firmas {

// The picture of table ANAGRAMAS with that code as an image element, scaled
// to escala percent (0: the stored scale) and written through imagenes; the
// code itself when there is none.
std::string HazAnagrama(TNucleus& nucleo, ImagenesInforme& imagenes, const std::string& code, int escala);
// A comment without its lines beginning with "*", escaped as preformatted
// text or as HTML.
std::string HazComentario(const std::string& text, bool preformateado);
// A field of the current line's anticoagulation control (its comment's
// name=value lines): 'A' the anticoagulant (its CONSTS description), 'C' the
// day after the last dosing date, 'D' the diagnosis, 'R' the INR range; the
// PENDIENTE text for a line without value. A field given counts as written.
std::string HazSintrom(TNucleus& nucleo, const TextosInforme& textos, const LineasInforme& lineas,
                       CursorInforme& cursor, char campo);

}  // namespace firmas
