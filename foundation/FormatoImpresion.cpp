/*
 * Turns column descriptions into two parallel table rows, one of captions and one of cells holding
 * bracket tokens. One pass over the lines extends both rows together, and each pair of cells
 * shares the same attributes, so header and body stay aligned. Lines of unknown kind add to
 * neither row.
 */
#include "foundation/FormatoImpresion.h"

#include "foundation/Tipos.h"
#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"

namespace Tipos {

namespace {

// Token name of a column kind; null for a kind that makes no column.
const char* NombreColumna(char kind) {
  // Case matters: 'R' and 'r' give different tokens.
  switch (kind) {
    case 'C': return "COMENTARIO";
    case 'D': return "DESCRIPCION";
    case 'G': return "BMP";
    case 'P': return "PATOLOGICO";
    case 'R': return "RESULTADO";
    case 'U': return "UNIDADES";
    case 'V': return "VALREF";
    case 'r': return "UI_RESULTADO";
    case 'u': return "UI_UNIDADES";
    case 'v': return "UI_VALREF";
    default: return nullptr;
  }
}

}  // namespace

int HazFormatoImpresion(const TStringList& lineas, const TStringList* diccionario,
                        std::string& cabecera, std::string& formato,
                        std::string_view inicioCabecera, std::string_view formatoCelda) {
  formato = "<TR VALIGN=\"TOP\">";
  cabecera = std::string(inicioCabecera);
  int columnas = 0;
  for (const std::string& linea : lineas) {
    // An empty line yields '\0' here, which has no name and is skipped.
    const char kind = PrimoChar(ExtraeCampo(linea, 1, '\\'));
    const char* nombre = NombreColumna(kind);
    if (!nombre) continue;

    // An 'A' in the second field puts a colon in the token, as in "[:RESULTADO]".
    std::string contenido = PrimoChar(ExtraeCampo(linea, 2, '\\')) == 'A' ? "[:" : "[";
    contenido += nombre;
    contenido += "]";

    switch (PrimoChar(ExtraeCampo(linea, 4, '\\'))) {
      case 'N': contenido = "<B>" + contenido + "</B>"; break;
      case 'C': contenido = "<I>" + contenido + "</I>"; break;
      case 'R': contenido = "<I><B>" + contenido + "</B></I>"; break;
      default: break;
    }

    const int size = StrToIntDef(Trim(ExtraeCampo(linea, 5, '\\')), 0);
    if (size != 0) {
      // Widened before the sign is dropped, because the lowest int has no positive counterpart.
      const long long magnitude = size > 0 ? size : -static_cast<long long>(size);
      const std::string attr = Format(" SIZE=\"%s%d\"", size > 0 ? "+" : "-", magnitude);
      contenido = Format("<FONT%s>%s</FONT>", attr, contenido);
    }

    std::string atributos;
    switch (PrimoChar(ExtraeCampo(linea, 6, '\\'))) {
      case 'C': atributos = " ALIGN=\"CENTER\""; break;
      case 'D': atributos = " ALIGN=\"RIGHT\""; break;
      case 'I': atributos = " ALIGN=\"LEFT\""; break;
      default: break;
    }
    // Widths 1 and 2 become 3 and those above 80 become 80; zero or less writes no width.
    int ancho = StrToIntDef(Trim(ExtraeCampo(linea, 7, '\\')), 0);
    if (ancho == 1 || ancho == 2) ancho = 3;
    if (ancho > 80) ancho = 80;
    if (ancho > 0) atributos += Format(" WIDTH=%d%%", ancho);

    if (kind != 'V' && kind != 'v') contenido = "&nbsp;" + contenido + "&nbsp;";
    formato += Format("<TD%s>%s</TD>", atributos, contenido);

    std::string titulo = ExtraeCampo(linea, 3, '\\');
    // Translated before wrapping, so the key is the plain caption; an empty one stays without
    // tags.
    Traduce(diccionario, titulo);
    if (!titulo.empty()) titulo = "<xx>" + titulo + "</xx>";
    cabecera += Format(formatoCelda, atributos, titulo);
    ++columnas;
  }
  formato += "</TR>";
  cabecera += "</TR>";
  return columnas;
}

}  // namespace Tipos
