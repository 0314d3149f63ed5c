// The blocks written after a report line for results that carry a payload:
// a timed curve, a checklist, a graph picture (GIF or JPEG) and the germs and
// sensitivity tables of a microbiology result. Each takes the data core, the
// query it reads with and the builder's state it reads and writes; a block
// that draws closes the open results table first and writes through the
// document's expander.
#pragma once

#include <string>

class ImagenesInforme;
class TNucleus;
struct BloquesInforme;
struct CursorInforme;
struct LineasInforme;
struct SalidaInforme;
struct TextosInforme;
class tResultado;
namespace odbc {
class TQuery;
}

namespace bloques {

// The current line's result made the data core's current value, its payload
// read; null for no current line, a line without value or without result.
const tResultado* ResultadoDeLinea(TNucleus& nucleo, LineasInforme& lineas);

// The curve table: tests by the times that hold a shown value (tests as
// columns beyond 8 times), titles and units from the catalogue read with q.
void HazCurva(TNucleus& nucleo, odbc::TQuery& q, const TextosInforme& textos, LineasInforme& lineas,
              BloquesInforme& bloques, SalidaInforme& salida, CursorInforme& cursor);
// The checklist: the marked items, true ones with the CIERTO picture, false
// ones with the FALSO picture.
void HazPlana(TNucleus& nucleo, const TextosInforme& textos, LineasInforme& lineas, BloquesInforme& bloques,
              ImagenesInforme& imagenes, SalidaInforme& salida, CursorInforme& cursor);
// The graph picture stored with the result, written through imagenes: GIF
// (HazGrafo) or JPEG (HazGrafoJPG), printed at 95% when wider than 740.
void HazGrafo(TNucleus& nucleo, const TextosInforme& textos, LineasInforme& lineas, ImagenesInforme& imagenes,
              SalidaInforme& salida, CursorInforme& cursor);
void HazGrafoJPG(TNucleus& nucleo, const TextosInforme& textos, LineasInforme& lineas, ImagenesInforme& imagenes,
                 SalidaInforme& salida, CursorInforme& cursor);

// The current line's antibiogram read into bloques; false without a germ.
bool LeeAntibiograma(TNucleus& nucleo, LineasInforme& lineas, BloquesInforme& bloques);
// The germ list for the result text: each germ in italics, "&nbsp;" between
// two; empty without a germ.
std::string HazGermen(TNucleus& nucleo, const TextosInforme& textos, LineasInforme& lineas, BloquesInforme& bloques);
// One table germs x antibiotics, after the germ list (listaGermenes) and
// with a MIC column beside each germ (columnasCMI).
void HazMicro0(TNucleus& nucleo, const TextosInforme& textos, LineasInforme& lineas, BloquesInforme& bloques,
               SalidaInforme& salida, CursorInforme& cursor, bool listaGermenes, bool columnasCMI);
// The germ headings and one small table per germ, one below the other or two
// per row (dosPorFila).
void HazMicro1(TNucleus& nucleo, const TextosInforme& textos, LineasInforme& lineas, BloquesInforme& bloques,
               SalidaInforme& salida, CursorInforme& cursor, bool dosPorFila);
// HazMicro1 two per row when no antibiotic counts for two germs, else
// HazMicro0 with the germ list.
void HazMicro2(TNucleus& nucleo, const TextosInforme& textos, LineasInforme& lineas, BloquesInforme& bloques,
               SalidaInforme& salida, CursorInforme& cursor);

}  // namespace bloques
