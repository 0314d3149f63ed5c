// Result tables and the per-line output of the driver, the evolution table of
// earlier results, and the line lookup.
#include "foundation/Fechas.h"
#include "foundation/FormatoImpresion.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"
#include "reports/builder/Imprime.h"
#include "reports/output/Tablas.h"
#include "reports/tokens/Valores.h"

namespace {

// Only a capital N counts. AbreTabla and CierraTabla both ask this, so the mark turned off before
// a table is turned on again after it.
bool SinCabecera(const std::string& hdr) { return !hdr.empty() && hdr[0] == 'N'; }

}  // namespace

namespace tablas {

// A width of 0 means that no table is open, which makes repeated calls harmless. HDR is read at
// closing time, so the table must be closed before another section's parameters are loaded.
void CierraTabla(SalidaInforme& salida, const TextosInforme& textos, CursorInforme& cursor) {
  if (cursor.AnchoTabla == 0) return;
  std::vector<std::string> lineas{"</TABLE>"};
  if (SinCabecera(textos.BuscaParam("HDR"))) lineas.push_back("<!--ZENTA TABLA CABECERA=\"1\"-->");
  salida::Expande(salida, lineas);
  cursor.AnchoTabla = 0;
}

}  // namespace tablas

void TDMImprime::Busca(const std::string& key) { Lineas.Busca(key, Cursor); }

// Opens a table from the section's columns, or from the root's when it has none, and keeps the row
// template in Cursor.FilaPlantilla for the lines that follow.
void TDMImprime::AbreTabla() {
  if (Cursor.AnchoTabla > 0) return;
  Salida.PARSER.Plantilla().Clear();
  TStringList columnas(Lineas.Sector.Impresion);
  Tipos::TrimStrings(columnas);
  if (columnas.Count() == 0) columnas = Cursor.IMP;
  std::string cabecera, fila;
  const int ancho = Tipos::HazFormatoImpresion(columnas, &Textos.Diccionario, cabecera, fila,
                                               Textos.BuscaParam("HDRTR"), Textos.BuscaParam("HDRTD"));
  Cursor.AnchoTabla = ancho;
  Cursor.FilaPlantilla = fila;
  // With no columns the width stays 0 and nothing is written; HazTextual then treats the line as
  // one outside a table.
  if (ancho <= 0) return;
  const bool sinCabecera = SinCabecera(Textos.BuscaParam("HDR"));
  TParserPlantilla& p = Salida.PARSER.Plantilla();
  if (sinCabecera) p.Add("<!--ZENTA TABLA CABECERA=\"0\"-->");
  p.Add(Textos.BuscaParam("TABLE") + Textos.BuscaParam("HDRLINE"));
  if (!sinCabecera) p.Add(cabecera);
  Salida.PARSER.Parse();
}

// Writes the line at the cursor in a fixed order: page or paragraph mark, table opening, row or
// template, comment, table closing, paragraph end, and last the graph or antibiogram of its type.
void TDMImprime::HazTextual(int estado, bool tabular) {
  Busca("");
  tItemPrueba* it = Lineas.ItemActual;
  if (it == nullptr || it->ModoImpresion == 'X') return;
  // Counted so that HazPieG knows whether the report has any content.
  ++Cursor.Escritos;
  TParserPlantilla& p = Salida.PARSER.Plantilla();
  p.Clear();
  bool envuelve;
  if (estado == 3) {
    envuelve = true;
  } else if (estado == 4) {
    p.Add("<!--ZENTA PAG-->");
    envuelve = false;
  } else {
    // In the other states only a text line outside a table gets a paragraph of its own.
    envuelve = Cursor.AnchoTabla == 0 && it->ModoImpresion == 'T' && !tabular;
  }
  if (envuelve) p.Add("<!--ZENTA PARRAFO-->");
  // The marks must be parsed now, because AbreTabla clears the template.
  Salida.PARSER.Parse();

  if (tabular) AbreTabla();
  TStringList lineas(it->Plantilla);
  const std::string plantilla = Textos.BuscaParam("PLANTILLA");
  auto filaComentario = [&]() {
    return Format("<TR><TD COLSPAN=\"%d\">%s</TD></TR>", Cursor.AnchoTabla, Textos.BuscaParam("FMTCOM"));
  };
  // In an open table, lines of mode C or N use the row template unless PLANTILLA replaces it.
  // After the row, the item's own template, if it has one, is still written by the block below.
  if (Cursor.AnchoTabla > 0 && (it->ModoImpresion == 'C' || it->ModoImpresion == 'N')) {
    if (!plantilla.empty()) {
      lineas.SetText(plantilla);
    } else {
      p.Clear();
      p.Add(Cursor.FilaPlantilla);
      Salida.PARSER.Parse();
      if (it->ConValor && it->Comentarios == 0 && !it->Comentario.empty()) {
        p.Clear();
        p.Add(filaComentario());
        Salida.PARSER.Parse();
      }
    }
  } else if (!it->Plantilla.empty() && !plantilla.empty()) {
    // PLANTILLA replaces a template but does not create one: an item without a template stays
    // without.
    lineas.SetText(plantilla);
  }

  if (lineas.Count() > 0) {
    // Text that does not start with a table row would break the open table, so it is put in one
    // cell across all columns, COLSPAN 4 in a table of width 4.
    const bool abarca = Cursor.AnchoTabla > 0 && !StartsText("<TR", UpperCase(Trim(lineas[0])));
    p.Clear();
    if (abarca) p.Add(Format("<TR><TD COLSPAN=\"%d\">", Cursor.AnchoTabla));
    for (const std::string& l : lineas) p.Add(l);
    Salida.PARSER.Parse();
    const bool comentario =
        it->ConValor && it->Comentarios == 0 && !it->Comentario.empty() && it->ModoImpresion == 'T';
    p.Clear();
    if (comentario && Cursor.AnchoTabla == 0) p.Add(Textos.BuscaParam("AUTOCOM"));
    // The spanning cell is closed before the comment row is added, since a row cannot stand inside
    // the cell.
    if (abarca) p.Add("</TD></TR>");
    if (comentario && Cursor.AnchoTabla > 0) p.Add(filaComentario());
    Salida.PARSER.Parse();
  }

  // In states 3, 4 and 5 each line has its own paragraph or page, so a table cannot run on to the
  // next line. It is closed before the paragraph end below.
  if (!tabular || estado == 3 || estado == 4 || estado == 5) CierraTabla();
  if (envuelve) {
    p.Clear();
    p.Add("<!--ZENTA /PARRAFO-->");
    Salida.PARSER.Parse();
  }

  Busca("");
  if (Lineas.ItemActual == nullptr) return;
  switch (Lineas.ItemActual->Tipo) {
    case 'C': HazCurva(); break;
    case 'G': HazGrafo(); break;
    case 'J': HazGrafoJPG(); break;
    case 'P': HazPlana(); break;
    case 'M':
      // A missing or non-numeric value becomes 0 and takes the default form.
      switch (StrToIntDef(Textos.BuscaParam("ANTIBIOGRAMA"), 0)) {
        case 1: HazMicro1(false); break;
        case 2: HazMicro1(true); break;
        case 3: HazMicro0(false, false); break;
        case 4: HazMicro2(); break;
        case 5: HazMicro0(true, true); break;
        default: HazMicro0(true, false); break;
      }
      break;
    default:
      break;
  }
}

// Opens the table of earlier results with its row of dates. HazEvolucion then adds one row for
// each call, and CierraEvolucion ends the table, the centring and the paragraph started here.
void TDMImprime::AbreEvolucion(bool informeEvolucion) {
  if (Cursor.AnchoTabla > 0) return;
  const int d0 = Nucleo.Adatos ? StrToIntDef(Trim(Nucleo.Adatos->FECHA), 0) : 0;
  std::string fila = informeEvolucion ? "<TR><TD WIDTH=\"40%\"><B><BIG>" + TituloEvol() + "</BIG></B></TD>"
                                      : "<TR><TD WIDTH=\"40%\" BGCOLOR=\"#DDDDDD\"><SMALL><XX>" +
                                            Tipos::TrataHTML(Textos.BuscaParam("FECHA")) + "</XX></SMALL></TD>";
  auto celda = [&](int fecha) {
    return "<TD ALIGN=\"RIGHT\" WIDTH=\"10%\" BGCOLOR=\"#DDDDDD\"><SMALL><XX>" +
           FechaToStrT(&Textos.Diccionario, fecha) + "</XX></SMALL></TD>";
  };
  fila += celda(d0);
  for (int f : Historia.FechasHistorial) {
    // An absent date leaves an empty cell only in the evolution report. HazEvolucion follows the
    // same rule; if one changed alone, values would stand under the wrong dates.
    if (f > 0)
      fila += celda(f);
    else if (informeEvolucion)
      fila += "<TD WIDTH=\"10%\"></TD>";
  }
  // One title column, the current date and five earlier dates make 7. The non-zero width is also
  // what lets HazEvolucion and CierraEvolucion act.
  Cursor.AnchoTabla = 7;
  fila += "</TR>";
  std::vector<std::string> lineas{"<BR>", "<!--ZENTA PARRAFO-->", "<CENTER>"};
  if (!informeEvolucion) lineas.push_back(Textos.BuscaParam("TITULO-HISTORIAL"));
  lineas.push_back("<TABLE>");
  lineas.push_back(fila);
  salida::Expande(Salida, lineas);
}

// Without an open table or a current item it writes nothing. Column 0 is the present value and
// columns 1 to 5 the earlier ones, and the tags carry the key with the column number, such as
// "GLU-2".
void TDMImprime::HazEvolucion(const std::string& valor, bool informeEvolucion) {
  if (Cursor.AnchoTabla == 0 || Lineas.ItemActual == nullptr) return;
  ++Cursor.Escritos;
  const tItemPrueba& it = *Lineas.ItemActual;
  const std::string& k = it.Clave;
  std::string primera = "<XT " + k + "-0>" + it.Titulo + "</XT>";
  if (!it.Unidades.empty()) primera += " <XU " + k + "-0>(" + TrataUnidades(it.Unidades) + ")</XU>";
  const int d0 = Nucleo.Adatos ? StrToIntDef(Trim(Nucleo.Adatos->FECHA), 0) : 0;
  std::string fila = "<TR VALIGN=\"TOP\"><TD>" + primera + "</TD><TD ALIGN=\"RIGHT\"><XR " + k +
                     "-0=" + std::to_string(d0) + ">" + Tipos::TrataHTML(Textos.MiraIdiomas(valor)) + "</XR></TD>";
  for (int i = 1; i <= 5; ++i) {
    const int di = Historia.FechasHistorial[static_cast<std::size_t>(i) - 1];
    if (di > 0) {
      // Earlier values are stored under key@column, so column 2 of "GLU@S1" is read from
      // "GLU@S1@2".
      const std::string v = Historia.Historico.Values(k + "@" + std::to_string(i));
      // Up to 8 bytes counts as a result: aligned right and tagged with its date. Anything longer
      // is set as small text without the tag.
      if (v.size() < 9)
        fila += "<TD ALIGN=\"RIGHT\"><XR " + k + "-" + std::to_string(i) + "=" + std::to_string(di) + ">" +
                Tipos::TrataHTML(Textos.MiraIdiomas(v)) + "</XR></TD>";
      else
        fila += "<TD ALIGN=\"LEFT\"><small>" + Tipos::TrataHTML(Textos.MiraIdiomas(v)) + "</small></TD>";
    } else if (informeEvolucion) {
      fila += "<TD></TD>";
    }
  }
  fila += "</TR>";
  Cursor.FilaPlantilla = fila;
  salida::Expande(Salida, {Cursor.FilaPlantilla});
}

void TDMImprime::CierraEvolucion() {
  if (Cursor.AnchoTabla == 0) return;
  salida::Expande(Salida, {"</TABLE></CENTER>", "<BR>", "<!--ZENTA /PARRAFO-->"});
  Cursor.AnchoTabla = 0;
}
