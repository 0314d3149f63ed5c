// The texts of a result line: its value, units, pathological mark,
// reference values and title, the count of its printed values, the report's
// mail and PDF parameters expanded, and the text helpers they use (units with
// superscripts and subscripts, Greek letter names, a value in the line's unit
// factor).
#pragma once

#include <functional>
#include <string>

#include "languages/Parser.h"

class TNucleus;
struct CursorInforme;
struct EncargoInforme;
struct FirmantesInforme;
struct ImpresionesInforme;
struct LineasInforme;
struct SalidaInforme;
struct TextosInforme;

// Units with "^" and "_" turned into superscript and subscript.
std::string TrataUnidades(const std::string& text);

namespace valores {

// A text escaped for HTML with "[alfa]", "[beta]", "[gamma]", "[delta]" and
// "[micro]" as Symbol letters; other bracketed names lose their brackets.
std::string TrataAlfa(const std::string& text);
// A value times the current line's factor (of the UI units with ui), with
// its decimals; the value as it stands when no factor applies or it is no
// number. USADECIMAL keeps the factor 1 and the UI decimals.
std::string HazFactor(const TNucleus& nucleo, const LineasInforme& lineas, const std::string& valor, bool ui);

// Counts one printed value for the current line and lists the stored result
// that the key (test code "@" sample; only the first two "@" fields count)
// names as printed, unless it was reported already.
void MarcaImpresa(TNucleus& nucleo, ImpresionesInforme& impresas, LineasInforme& lineas, const std::string& key);
// The current line's value (of the UI units with ui) interpreted against its
// reference lines and in its unit factor; with completo also its comment
// where the value is empty, the per-test script, the dictionary, the germ
// list of an antibiogram line (germenes gives it), the pathological and
// external laboratory formats and the result mode, and the value counts as
// printed. The PENDIENTE text for a line without value.
std::string HazResultado(TNucleus& nucleo, const TextosInforme& textos, const EncargoInforme& encargo,
                         const CursorInforme& cursor, LineasInforme& lineas, ImpresionesInforme& impresas,
                         FirmantesInforme& firmantes, bool ui, bool completo,
                         const std::function<std::string()>& germenes);
// The current line's units (UI units with ui) with superscripts, when its
// value ends in a digit.
std::string HazUnidades(const TNucleus& nucleo, const TextosInforme& textos, LineasInforme& lineas, bool ui);
// The MARCAS field of the current line's result flag; a result without mark
// sets HayPatologicos.
std::string HazPatologico(const TNucleus& nucleo, const TextosInforme& textos, LineasInforme& lineas);
// The current line's reference values for the patient (of the UI units with
// ui), with the range bar of DESVIAMOS.
std::string HazValRef(const TNucleus& nucleo, const TextosInforme& textos, const LineasInforme& lineas, bool ui);
// The title of the current line with its accreditation, external laboratory
// and provisional marks and its note.
std::string HazTitulo(const TextosInforme& textos, LineasInforme& lineas, FirmantesInforme& firmantes,
                      const std::string& titulo);
// Email = parameter EMAIL, PDFs = parameters PDF0 to PDF9 each followed by
// "|", every one expanded by a short-lived expander whose tokens the handler
// answers.
void HazMail(const TextosInforme& textos, SalidaInforme& salida);
void HazPDF(const TextosInforme& textos, SalidaInforme& salida);

}  // namespace valores
