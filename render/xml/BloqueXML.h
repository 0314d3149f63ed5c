// XML page blocks: absolutely placed pictures, black rectangles and rich
// texts that lay out one page from a stored page model, in four groups (top
// items under the page header, middle items under the top items, result
// items where they are, bottom items against the page end). A page is 1200
// block units high.
#pragma once

#include <string>

#include "platform/draw/Canvas.h"
#include "platform/base/SysUtils.h"

class TVelorHTML;
class tHTMLParrafo;

// A rich-text item that does not read: the page would go out without a
// part of its content, so the drawing stops and the caller decides.
class ETextoXML : public Exception {
 public:
  using Exception::Exception;
};

// A picture item whose picture is named but cannot be loaded (a missing or
// damaged file, a name that is not a bare file name): likewise.
class EImagenXML : public Exception {
 public:
  using Exception::Exception;
};

// Draws the block of a TextoXML line; a picture that cannot be loaded raises
// EImagenXML, a rich text that does not read ETextoXML (both logged); `arriba`
// is the header height plus the top margin in canvas units. The layout
// component's drawer.
void DibujaBloqueXML(TVelorHTML& html, TCanvas& canvas, const tHTMLParrafo& bloque, int arriba);

// The largest y + h over the CR LF-separated items (0 without items).
int XmlAlturaMaxima(const std::string& texto);
// Every item rewritten as prefix + field 1 + "|" + x,(y + dy),w,h + "|" + the rest.
std::string xmlSumata(const std::string& texto, const std::string& prefijo, int dy);
// The y of the first item; 10000 when there is none or it is not a number.
int Inicial(const std::string& texto);
// The top items re-stacked under the top position `t` when they start above it.
std::string AjustaCabecera(const std::string& items, int t);
// A rich text with its empty elements removed (empty when nothing is left).
std::string LimpiaTexto(const std::string& texto);
