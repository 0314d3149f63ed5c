// The results table of a report section: closing it onto the document.
#pragma once

struct CursorInforme;
struct SalidaInforme;
struct TextosInforme;

namespace tablas {

// Closes the open results table (none open: nothing): "</TABLE>", and the
// heading mark back on when the HDR parameter turned it off; the table's
// width becomes 0.
void CierraTabla(SalidaInforme& salida, const TextosInforme& textos, CursorInforme& cursor);

}  // namespace tablas
