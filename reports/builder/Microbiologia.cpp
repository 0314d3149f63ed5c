// Microbiology blocks of a report line: the germs isolated and the
// sensitivity tables of its antibiogram, in the layout that the section's
// ANTIBIOGRAMA parameter chooses, and the germ list of the result text.
#include <vector>

#include "foundation/text/Escapado.h"
#include "foundation/Tipos.h"
#include "labcore/Nucleus.h"
#include "platform/text/Format.h"
#include "reports/builder/Bloques.h"
#include "reports/builder/Germenes.h"
#include "reports/builder/state/BloquesInforme.h"
#include "reports/builder/state/CursorInforme.h"
#include "reports/builder/state/LineasInforme.h"
#include "reports/builder/state/SalidaInforme.h"
#include "reports/builder/state/TextosInforme.h"
#include "reports/output/Tablas.h"
#include "reports/tokens/Textos.h"

namespace {

// A sensitivity letter that counts: an upper-case letter.
bool Cuenta(char c) { return c >= 'A' && c <= 'Z'; }

// The report parameter that holds the text of a sensitivity letter. Cuenta accepts every letter
// from A to Z, so one outside this list, such as 'C', counts as a result but gives nullptr:
// HazMicro0 then prints a blank cell and HazMicro1 drops the row.
const char* ParametroLetra(char c) {
  switch (c) {
    case 'A': return "ALTERNATIVO";
    case 'B': return "LACTAMASA";
    case 'E': return "ELECCION";
    case 'I': return "INTERMEDIO";
    case 'M': return "MODERADO";
    case 'N': return "NEGATIVO";
    case 'P': return "POSITIVO";
    case 'R': return "RESISTENTE";
    case 'S': return "SENSIBLE";
    case 'T': return "TFG";
    default: return nullptr;
  }
}

// The two markers are used as a pair: kSinCabecera before the tables and kConCabecera after them,
// to restore the setting for what follows.
const char* const kSinCabecera = "<!--ZENTA TABLA CABECERA=\"0\"-->";
const char* const kConCabecera = "<!--ZENTA TABLA CABECERA=\"1\"-->";

}  // namespace

namespace bloques {

// Fills the shared bloques.Antibiograma from the current line's result. The block functions here
// call it first and write nothing on false, which means no result or no germs. Without a result
// the earlier antibiogram stays in place, so the content may be used only after true.
bool LeeAntibiograma(TNucleus& nucleo, LineasInforme& lineas, BloquesInforme& bloques) {
  const tResultado* r = ResultadoDeLinea(nucleo, lineas);
  if (r == nullptr) return false;
  bloques.Antibiograma.LeeString(r->BINARIO);
  return bloques.Antibiograma.getNG() > 0;
}

// Reloads the antibiogram and joins the germs in italics, one per line. From the second germ on,
// each is preceded by a hard space.
std::string HazGermen(TNucleus& nucleo, const TextosInforme& textos, LineasInforme& lineas, BloquesInforme& bloques) {
  if (!LeeAntibiograma(nucleo, lineas, bloques)) return "";
  std::string r;
  for (int g = 1; g <= bloques.Antibiograma.getNG(); ++g) {
    if (g > 1) r += "&nbsp;";
    r += Format("<i>%s</i><BR>", germenes::TextoGermen(textos, bloques.Antibiograma, g));
  }
  return r;
}

// Writes an optional germ list and then one table with a row per antibiotic and a column per germ,
// plus a CMI column beside each germ when columnasCMI is set. Germs and antibiotics without any
// counting letter are left out of the table, though the list names every germ.
void HazMicro0(TNucleus& nucleo, const TextosInforme& textos, LineasInforme& lineas, BloquesInforme& bloques,
               SalidaInforme& salida, CursorInforme& cursor, bool listaGermenes, bool columnasCMI) {
  if (!LeeAntibiograma(nucleo, lineas, bloques)) return;
  const tAntibiograma& ab = bloques.Antibiograma;
  const int ng = ab.getNG(), na = ab.getNA();
  const bool multi = ng > 1;
  // The line's key goes into each X mark with the germ and antibiotic numbers: XJ with key:2:3 is
  // germ 2, antibiotic 3. The numbers are positions in the antibiogram, so they do not shift when
  // rows or columns are left out.
  const std::string clave = escapa::Marca(lineas.ItemActual->Clave);
  auto descripcion = [&](const std::string& d) { return SinTokens(Tipos::TrataHTML(textos.MiraIdiomas(d))); };
  std::vector<std::string> p;
  if (listaGermenes) {
    tablas::CierraTabla(salida, textos, cursor);
    for (int i = 1; i <= ng; ++i) {
      std::string etiqueta = Format("<XG %s:%d=%s>%s</XG>", clave, i, escapa::Marca(ab.getCG(i)), descripcion(ab.getDG(i)));
      const std::string col = ab.getCOL(i);
      if (!col.empty()) {
        std::string cuenta = SinTokens(Tipos::TrataHTML(col));
        if (col.back() >= '0' && col.back() <= '9') cuenta += " " + textos.BuscaParam("UFC");
        etiqueta += Format(" - <XH %s:%d>%s</XH>", clave, i, cuenta);
      }
      // This call also refills bloques.ComentarioGermen, which is read a few lines below, so it
      // must run for each germ before that test.
      const std::string cabecera = germenes::PonGermen(nucleo, textos, bloques, i);
      if (multi)
        p.push_back(Format("<BLOCKQUOTE><xx>%s %d:</xx> <b>%s</b></BLOCKQUOTE><BR>", cabecera, i, etiqueta));
      else
        p.push_back(Format("<BLOCKQUOTE><xx>%s:</xx> <b>%s</b></BLOCKQUOTE><BR>", cabecera, etiqueta));
      // An empty comment and a single blank both fail this comparison and give a plain line break.
      if (bloques.ComentarioGermen > " ")
        p.push_back("<BLOCKQUOTE><BLOCKQUOTE><BLOCKQUOTE>- " + SinTokens(Tipos::TrataHTML(bloques.ComentarioGermen)) +
              "</BLOCKQUOTE></BLOCKQUOTE></BLOCKQUOTE><BR>");
      else
        p.push_back("<br>");
    }
    // The list is written before the sensitivities are looked at, so it appears even when no table
    // follows.
    salida::Expande(salida, p);
  }
  // Germs and antibiotics with at least one counting letter.
  std::vector<bool> marcados(static_cast<std::size_t>(ng), false), antibioticos(static_cast<std::size_t>(na), false);
  bool alguno = false;
  for (int k = 1; k <= ng; ++k)
    for (int j = 1; j <= na; ++j)
      if (Cuenta(ab.getSEN(k, j))) {
        // One counting letter marks its germ, its antibiotic and the table as a whole.
        marcados[static_cast<std::size_t>(k) - 1] = antibioticos[static_cast<std::size_t>(j) - 1] = alguno = true;
      }
  if (!alguno) return;
  // With a germ list the results table was already closed above. Without one it is closed only
  // here, after the early return, so that a line with nothing to show leaves it open.
  if (!listaGermenes) tablas::CierraTabla(salida, textos, cursor);
  const int borde = StrToIntDef(textos.BuscaParam("ANTIBIOGRAMA.BORDE"), 0);
  const int celda = StrToIntDef(textos.BuscaParam("ANTIBIOGRAMA.CELDA"), 2);
  p.clear();
  if (ng == 1) p.push_back(kSinCabecera);
  p.push_back(Format("<CENTER><TABLE CELLPADDING=\"3\" BORDER=\"%d\" CELLSPACING=\"%d\">", borde, celda));
  p.push_back("<CAPTION><xx>" + germenes::PonAnti2(nucleo, textos, ab, marcados) + "</xx></CAPTION>");
  // A single germ without CMI needs no heading row, since there is just one column of results.
  if (multi || columnasCMI) {
    std::string fila = "<TR BGCOLOR=\"#DDDDDD\"><TD>&nbsp;</TD>";
    // This heading is used only when there is one germ; with several, each column carries its
    // germ's own name.
    std::string unico = textos.BuscaParam("TITULOSENSIBILIDAD");
    if (unico.empty()) unico = descripcion(ab.getDG(1));
    for (int k = 1; k <= ng; ++k) {
      if (!marcados[static_cast<std::size_t>(k) - 1]) continue;
      fila += Format("<TD ALIGN=\"CENTER\"><xx><B>%s</B></xx></TD>", multi ? descripcion(ab.getDG(k)) : unico);
      if (columnasCMI) fila += Format("<TD ALIGN=\"CENTER\"><xx><B>%s</B></xx></TD>", textos.BuscaParam("CMI"));
    }
    p.push_back(fila + "</TR>");
  }
  for (int j = 1; j <= na; ++j) {
    if (!antibioticos[static_cast<std::size_t>(j) - 1]) continue;
    std::string fila = "<TR>" + Format("<TD BGCOLOR=\"#DDDDDD\"><XI %s:%d=%s>%s</XI></TD>", clave, j,
                                       escapa::Marca(ab.getCA(j)), descripcion(ab.getDA(j)));
    for (int k = 1; k <= ng; ++k) {
      // The same test as in the heading row keeps the columns aligned. With germs 1 and 3 of three
      // marked and CMI on, both kinds of row have 1 + 2 x 2 = 5 cells.
      if (!marcados[static_cast<std::size_t>(k) - 1]) continue;
      const char* param = Cuenta(ab.getSEN(k, j)) ? ParametroLetra(ab.getSEN(k, j)) : nullptr;
      const std::string texto = param ? textos.BuscaParam(param) : "";
      if (texto.empty())
        fila += "<TD ALIGN=\"CENTER\">&nbsp;</TD>";
      else
        fila += Format("<TD ALIGN=\"CENTER\"><XJ %s:%d:%d>%s</XJ></TD>", clave, k, j, texto);
      // The CMI cell is added even beside a blank sensitivity, otherwise the rest of the row would
      // move left.
      if (columnasCMI)
        fila += Format("<TD ALIGN=\"CENTER\"><XK %s:%d:%d>%s</XK></TD>", clave, k, j,
                       SinTokens(Tipos::TrataHTML(ab.getCMI(k, j))));
    }
    p.push_back(fila + "</TR>");
  }
  p.push_back("</TABLE></CENTER><BR>");
  if (ng == 1) p.push_back(kConCabecera);
  salida::Expande(salida, p);
}

// Writes the heading of every germ, then a separate table for each germ that has a counting
// letter. With dosPorFila and at least two such germs, the tables are laid out in pairs inside an
// outer table.
void HazMicro1(TNucleus& nucleo, const TextosInforme& textos, LineasInforme& lineas, BloquesInforme& bloques,
               SalidaInforme& salida, CursorInforme& cursor, bool dosPorFila) {
  if (!LeeAntibiograma(nucleo, lineas, bloques)) return;
  const tAntibiograma& ab = bloques.Antibiograma;
  const int ng = ab.getNG(), na = ab.getNA();
  tablas::CierraTabla(salida, textos, cursor);
  std::vector<std::string> p;
  p.clear();
  std::vector<int> mostrados;
  for (int i = 1; i <= ng; ++i) {
    const std::string cabecera = germenes::PonGermen(nucleo, textos, bloques, i);
    if (ng == 1)
      p.push_back(Format("<BLOCKQUOTE>%s: <b>%s</b></BLOCKQUOTE><BR>", cabecera, germenes::TextoGermen(textos, bloques.Antibiograma, i)));
    else
      p.push_back(Format("<BLOCKQUOTE>%s %d: <b>%s</b></BLOCKQUOTE><BR>", cabecera, i, germenes::TextoGermen(textos, bloques.Antibiograma, i)));
    for (int j = 1; j <= na; ++j)
      if (Cuenta(ab.getSEN(i, j))) {
        // Holds germ numbers, not positions: if germs 1 and 3 have letters, the list is {1, 3}.
        // The break keeps a germ from being added twice.
        mostrados.push_back(i);
        break;
      }
  }
  const int c = static_cast<int>(mostrados.size());
  p.push_back(kSinCabecera);
  if (c > 0) p.push_back("<CENTER>");
  const bool pares = c >= 2 && dosPorFila;
  if (pares) p.push_back("<TABLE CELLPADDING=\"10\">");
  const int borde = StrToIntDef(textos.BuscaParam("ANTIBIOGRAMA.BORDE"), 0);
  const int celda = StrToIntDef(textos.BuscaParam("ANTIBIOGRAMA.CELDA"), 2);
  for (int idx = 0; idx < c; ++idx) {
    const int g = mostrados[static_cast<std::size_t>(idx)];
    if (!pares) {
      p.push_back("<!--ZENTA PARRAFO-->");
    } else {
      // Even positions open a row and odd ones close it, so tables 0 and 1 share the first row and
      // 2 and 3 the second.
      if (idx % 2 == 0) p.push_back("<TR>");
      p.push_back("<TD>");
    }
    p.push_back(Format("<TABLE CELLPADDING=\"3\" BORDER=\"%d\" CELLSPACING=\"%d\">", borde, celda));
    // The choice depends on all germs, not on the tables shown: when only one of three germs has
    // letters, its table still carries the germ's name.
    if (ng == 1)
      p.push_back("<CAPTION>" + germenes::PonAnti1(nucleo, textos, ab, g) + "</CAPTION>");
    else
      p.push_back(Format("<CAPTION><B>%s</B></CAPTION>", SinTokens(Tipos::TrataHTML(textos.MiraIdiomas(ab.getDG(g))))));
    for (int j = 1; j <= na; ++j) {
      const char letra = ab.getSEN(g, j);
      const char* param = Cuenta(letra) ? ParametroLetra(letra) : nullptr;
      const std::string texto = param ? textos.BuscaParam(param) : "";
      // Unlike HazMicro0, which must keep its columns, this table simply skips an antibiotic that
      // has no text.
      if (texto.empty()) continue;
      p.push_back(Format("<TR><TD BGCOLOR=\"#DDDDDD\">%s</TD><TD ALIGN=\"CENTER\">%s</TD></TR>",
                   SinTokens(Tipos::TrataHTML(textos.MiraIdiomas(ab.getDA(j)))), texto));
    }
    p.push_back("</TABLE>");
    if (!pares) {
      if (idx + 1 < c) p.push_back("<BR>");
      p.push_back("<!--ZENTA /PARRAFO-->");
    } else {
      p.push_back("</TD>");
      if (idx % 2 == 1) p.push_back("</TR>");
    }
  }
  if (pares) {
    // An odd count leaves the last row open: with 3 tables, position 2 opened a row that no odd
    // position closes, so an empty cell fills it.
    if (c % 2 == 1) p.push_back("<TD></TD></TR>");
    p.push_back("</TABLE>");
  }
  if (c > 0) p.push_back("</CENTER>");
  p.push_back(kConCabecera);
  salida::Expande(salida, p);
}

// Chooses the layout by overlap. If germ 1 has letters for antibiotics 1 and 2 and germ 2 for 3
// and 4, nothing is shared and HazMicro1 writes separate tables; one antibiotic with letters for
// both germs is enough for the combined table of HazMicro0. A single germ can share nothing, so it
// goes to HazMicro1.
void HazMicro2(TNucleus& nucleo, const TextosInforme& textos, LineasInforme& lineas, BloquesInforme& bloques,
               SalidaInforme& salida, CursorInforme& cursor) {
  if (!LeeAntibiograma(nucleo, lineas, bloques)) return;
  const tAntibiograma& ab = bloques.Antibiograma;
  int compartidos = 0;
  for (int j = 1; j <= ab.getNA(); ++j) {
    int germenes = 0;
    for (int k = 1; k <= ab.getNG(); ++k)
      if (Cuenta(ab.getSEN(k, j))) ++germenes;
    if (germenes > 1) ++compartidos;
  }
  if (compartidos == 0)
    HazMicro1(nucleo, textos, lineas, bloques, salida, cursor, true);
  else
    HazMicro0(nucleo, textos, lineas, bloques, salida, cursor, true, false);
}

}  // namespace bloques
