// Report texts beside the results: the signatures of the validating staff,
// pictures of table ANAGRAMAS, cleaned comments and the fields of
// anticoagulation control results.
#pragma once

#include <string>

class ImagenesInforme;
class TNucleus;
struct CursorInforme;
struct EncargoInforme;
struct FirmantesInforme;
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
// The signature of the current section: 'N' the signers' names, 'I' their
// initials, 'R' their signature pictures (written through imagenes). The
// signers are the validators of highest rank among the section's results,
// else the analysis's signer field, else the RESPONSABLE parameter; after
// the double validation date the analysis's validator, or the process's
// double validation text for 'N' and 'I'. Empty while a molecular result
// is held back as too recent (genomicas::HazGenomicas, which runs first).
std::string HazFirma(TNucleus& nucleo, const EncargoInforme& encargo, CursorInforme& cursor,
                     const TextosInforme& textos, const LineasInforme& lineas, const FirmantesInforme& firmantes,
                     ImagenesInforme& imagenes, char clase);

}  // namespace firmas
