// The report driver: document head and foot, the walk over the report order
// with section headers and footers, paragraph and page directives, and the
// notes of an earlier print.
#include "foundation/text/Banderas.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"
#include "reports/builder/Imprime.h"

namespace {

// CheckParrafo writes the opening mark exactly when it sets estado to 1. The closing mark must
// follow at its next call or at the end of GeneraHTML, so the pair stays balanced.
const char* const kParrafo = "<!--ZENTA PARRAFO-->";
const char* const kFinParrafo = "<!--ZENTA /PARRAFO-->";
const char* const kPagina = "<!--ZENTA PAG-->";

// Keys of the last line walked. GeneraHTML compares them with the next line's keys to find where
// sections end. They start empty, so the first line closes no footer.
struct Claves {
  std::string s1, s2, s3, muestra;
};

// Template lines with the signature comment replaced, in any case.
TStringList ConFirma(const std::string& text, const std::string& firma) {
  // The signature goes into the whole text before it becomes a list of lines. An empty result is
  // what makes HazCabG and HazPieG fall back to the root section's text.
  TStringList l(StringReplace(text, "<!--FIRMAPDF-->", firma, rfReplaceAll | rfIgnoreCase));
  Tipos::TrimStrings(l);
  return l;
}

}  // namespace

// Goes once over Lineas.Orden. Each line's section keys and sample are compared with those of the
// line before, and a difference closes the old levels and opens the new ones. Every part is
// written through Salida.PARSER as it is reached, so the order of the calls is the order of the
// document.
void TDMImprime::GeneraHTML(bool soloValidadas, bool evolucion, bool completo, bool parcial,
                            bool marcaPatologicos) {
  // Reset before the blocked test, so a blocked analysis also returns with both marks false.
  Lineas.HayPatologicos = false;
  Lineas.HayAcreditadas = false;
  RegLOG().Registra("entra generahtml");
  Encargo.MarcaPatologicos = marcaPatologicos;

  // A blocked analysis gets one page instead of the report, taken from the local table or else the
  // built-in text. No result is loaded for it.
  if (Nucleo.Bloqueado) {
    std::string pagina = Nucleo.LeeDato("select libre from local where bloque='HOJAS' and items='BLOQUEO'");
    if (pagina.empty()) pagina = "<html><body><h2>Análisis Bloqueado</h2></body></html>"_w;
    Salida.PARSER.Inicializa();
    Salida.PARSER.Plantilla().SetText(pagina);
    Salida.PARSER.Parse();
    return;
  }

  Lineas.Orden.clear();
  Textos.CargaIdioma(Nucleo);
  Precarga(soloValidadas, completo, parcial);
  Adicionales();
  RevisaTextual();
  Salida.PARSER.Inicializa();

  Cursor.Escritos = 0;
  // estado is the paragraph state: 0 before the first section, 1 with a paragraph open, 3 with a
  // paragraph for each line, 4 with a page mark before each line, 5 like 4 but without the mark
  // for the first line. States 2 and 6 add nothing to a line; 2 also makes CheckParrafo put a page
  // mark before the next section.
  int estado = 0;
  Claves antes;
  Cursor.Posicion = 1;
  Cursor.Total = static_cast<int>(Lineas.Orden.size());

  HazCabG();
  RegLOG().Registra("Nimp: " + std::to_string(Impresas.Impresiones));

  // The notes compare the results with an earlier print, so a first print runs none of these
  // queries.
  if (Impresas.Impresiones > 0) {
    for (const auto& p : Lineas.Items) {
      tItemPrueba& it = *p;
      std::string nota = Textos.BuscaParam("ValorModificado");
      // Instante3000 works as the "no date" value. It drops the modified note here and the added
      // note below, so that instant is never printed.
      if (it.FHVAL == Instante3000) nota.clear();
      if (!nota.empty()) {
        // The key is test@sample: "GLU@S1" gives "GLU". Without "@" find returns npos and the
        // whole key is the test.
        const std::size_t at = it.Clave.find('@');
        const std::string prueba = it.Clave.substr(0, at);
        // Indice counts from 1 into Nucleo.Resultados; at 0 or below the item's own sample is
        // used.
        const std::string& stored =
            it.Indice > 0 ? Nucleo.Resultados[static_cast<std::size_t>(it.Indice) - 1].MUESTRA : it.Muestra;
        const bool informix = Nucleo.Tipo == "INFORMIX";
        const std::string sql =
            "SELECT SID FROM AVALOR WHERE SID=:SID AND FECHA=:FECHA AND PRUEBA=:PRUEBA AND MUESTRA=:MUESTRA AND "
            "(VALOR<>:VALOR" +
            std::string(informix ? "" : " OR COMENTARIO<>:COMENTARIO") + ") AND STATUS IN ('I','i','H')";
        // The statement carries the values as parameters: the log shows none of them.
        RegLOG().Registra(sql);
        ::Parametros params = {Param("SID", StrToInt64Def(Nucleo.Adatos->SID, 0)),
                               Param("FECHA", StrToInt64Def(Nucleo.Adatos->FECHA, 0)), Param("PRUEBA", prueba),
                               Param("MUESTRA", stored), Param("VALOR", it.Valor)};
        // Must follow the same condition as the SQL text above, which names :COMENTARIO only when
        // the database is not INFORMIX.
        if (!informix) params.push_back(Param("COMENTARIO", it.Comentario));
        // A row found means that AVALOR holds a differing value for the same test and sample. Only
        // then does the configured text become the note, with FHVAL filled in; otherwise the note
        // is dropped.
        if (!Nucleo.LeeDato(sql, params).empty())
          nota = Format(nota, FormatDateTime("dd/mm/yyyy hh:nn:ss", it.FHVAL));
        else
          nota.clear();
      }
      // The modified note wins. The added note is tried only for an item not yet reported that has
      // no other note.
      if (!it.Informado && nota.empty()) {
        if (it.FHVAL >= Instante3000) continue;
        nota = Textos.BuscaParam("VALORAÑADIDO"_w);
        if (!nota.empty()) nota = Format(nota, FormatDateTime("dd/mm/yyyy hh:nn:ss", it.FHVAL));
      }
      it.Nota = nota;
    }
  }

  HazMail();
  HazPDF();

  int m = 1;
  // NIVELMICRO places the sample header among the sections: 0 outside them all, 1 after the first
  // level, 2 after the second, 3 innermost. Text that is not a number counts as 1, and any other
  // number writes no sample header.
  if (!TryStrToInt(Textos.BuscaParam("NIVELMICRO"), m)) m = 1;

  int inicioSeccion = 1;
  char modoTabla = '0';
  for (int p = 1; p <= Cursor.Total; ++p) {
    Cursor.Posicion = p;
    Busca("");
    // Lines outside modes A to Z are passed over without touching antes, so they neither end a
    // section nor start one.
    if (Lineas.ItemActual == nullptr || Lineas.ItemActual->ModoImpresion < 'A' ||
        Lineas.ItemActual->ModoImpresion > 'Z')
      continue;
    // Copied now because Repesca, a few lines on, moves Lineas.ItemActual to older lines.
    const Claves nuevo{Lineas.ItemActual->Seccion1, Lineas.ItemActual->Seccion2, Lineas.ItemActual->Seccion3,
                       Lineas.ItemActual->Muestra};
    const bool c1 = antes.s1 != nuevo.s1, c2 = antes.s2 != nuevo.s2, c3 = antes.s3 != nuevo.s3,
               cm = antes.muestra != nuevo.muestra;
    if (c1 || c2 || c3 || cm) {
      // Repesca adds its rows while the old section is still loaded, so it comes before the table
      // is closed. The old keys are then loaded again for the history and the calendar, before any
      // new header changes them.
      if (modoTabla == '2') Repesca(inicioSeccion, estado);
      CierraTabla();
      CargaSector(antes.s1, antes.s2, antes.s3);
      HazHistorial();
      HazCalendario();
      inicioSeccion = p;
    }
    // Footers of the old section, innermost first.
    if (m == 3 && cm && !antes.muestra.empty()) HazPieMicro(antes.muestra);
    // A new sample closes and reopens every level in use, even when the section keys stay the
    // same. With m = 1 the footers run third level, second, sample, first, and the headers below
    // mirror them: first, sample, second, third.
    if ((c3 || cm) && !antes.s3.empty()) HazPie(antes.s1, antes.s2, antes.s3);
    if (m == 2 && cm && !antes.muestra.empty()) HazPieMicro(antes.muestra);
    if ((c2 || cm) && !antes.s2.empty()) HazPie(antes.s1, antes.s2, "");
    if (m == 1 && cm && !antes.muestra.empty()) HazPieMicro(antes.muestra);
    if ((c1 || cm) && !antes.s1.empty()) HazPie(antes.s1, "", "");
    if (m == 0 && cm && !antes.muestra.empty()) HazPieMicro(antes.muestra);
    // One paragraph check.
    if ((cm || c3) && !nuevo.s3.empty())
      CheckParrafo(estado, nuevo.s1, nuevo.s2, nuevo.s3);
    else if ((cm || c2) && !nuevo.s2.empty())
      CheckParrafo(estado, nuevo.s1, nuevo.s2, "");
    else if ((cm || c1) && !nuevo.s1.empty())
      CheckParrafo(estado, nuevo.s1, "", "");
    // Headers of the new section, outermost first.
    if (m == 0 && cm && !nuevo.muestra.empty()) HazCabMicro(nuevo.muestra);
    if ((c1 || cm) && !nuevo.s1.empty()) HazCab(nuevo.s1, "", "");
    if (m == 1 && cm && !nuevo.muestra.empty()) HazCabMicro(nuevo.muestra);
    if ((c2 || cm) && !nuevo.s2.empty()) HazCab(nuevo.s1, nuevo.s2, "");
    if (m == 2 && cm && !nuevo.muestra.empty()) HazCabMicro(nuevo.muestra);
    if ((c3 || cm) && !nuevo.s3.empty()) HazCab(nuevo.s1, nuevo.s2, nuevo.s3);
    if (m == 3 && cm && !nuevo.muestra.empty()) HazCabMicro(nuevo.muestra);
    antes = nuevo;
    const std::string mt = Textos.BuscaParam("MODOTABLA");
    // '0' writes lines as table rows at once, '1' writes them outside tables, and '2' does as '1'
    // but has Repesca add a table when the section ends.
    modoTabla = !mt.empty() && (mt[0] == '1' || mt[0] == '2') ? mt[0] : '0';
    HazTextual(estado, modoTabla == '0');
    // State 5 lasts for one line; from the next one on, each line gets its page mark.
    if (estado == 5) estado = 4;
  }

  if (modoTabla == '2') Repesca(inicioSeccion, estado);
  // No later line follows to close the last section, so its closing steps run here without
  // comparing keys, in the same order as in the walk.
  CierraTabla();
  CargaSector(antes.s1, antes.s2, antes.s3);
  HazHistorial();
  HazCalendario();
  if (m == 3 && !antes.muestra.empty()) HazPieMicro(antes.muestra);
  if (!antes.s3.empty()) HazPie(antes.s1, antes.s2, antes.s3);
  if (m == 2 && !antes.muestra.empty()) HazPieMicro(antes.muestra);
  if (!antes.s2.empty()) HazPie(antes.s1, antes.s2, "");
  if (m == 1 && !antes.muestra.empty()) HazPieMicro(antes.muestra);
  if (!antes.s1.empty()) HazPie(antes.s1, "", "");
  if (m == 0 && !antes.muestra.empty()) HazPieMicro(antes.muestra);
  if (estado == 1) salida::Expande(Salida, {kFinParrafo});

  if (evolucion && Historial({}) > 0) GeneraEvol();

  Impresas.ClavesImpresas.clear();
  // Gathered before Descarga, which empties both the order and the items.
  for (const auto& [clave, it] : Lineas.Orden)
    if (it != nullptr && it->Impreso == "1")
      Impresas.ClavesImpresas += (Impresas.ClavesImpresas.empty() ? "" : ",") + Tipos::PoneComas(clave);

  HazPieG();
  Descarga();
  Lineas.Orden.clear();
  HazExterno();
}

void TDMImprime::HazCabG() {
  Cursor.Saltos = 0;
  Cursor.AnchoTabla = 0;
  Lineas.ItemActual = nullptr;
  Lineas.Sector.S1 = Lineas.Sector.S2 = Lineas.Sector.S3 = "-";
  CargaSector("", "", "");
  // The recipient's parameters replace those of the root section before CHECK is read and the
  // defaults are built, so they govern both.
  if (!Encargo.ParametrosDestino.empty()) Textos.Parametros.SetText(Encargo.ParametrosDestino);
  const std::string check = Textos.Parametros.Values("CHECK");
  Salida.ConCheck = banderas::EmpiezaPorS(check);
  Textos.Defectos.Clear();
  Textos.PonDefectos();
  for (std::size_t i = 0; i < Textos.Parametros.Count(); ++i) {
    const std::string name = Textos.Parametros.Names(i);
    const std::string value = Textos.Parametros.ValueFromIndex(i);
    // Runs after PonDefectos so that root parameters override the defaults; one with an empty
    // value leaves the default in place.
    if (!name.empty() && !value.empty()) Textos.Defectos.SetValue(name, value);
  }
  TStringList columnas(Lineas.Sector.Impresion);
  Tipos::TrimStrings(columnas);
  // AbreTabla falls back on these columns for a section that has none. An empty root list keeps
  // the columns already there.
  if (columnas.Count() > 0) Cursor.IMP = columnas;

  TParserPlantilla& p = Salida.PARSER.Plantilla();
  p.Clear();
  p.Add("<HTML>");
  p.Add("<HEAD>");
  p.Add("<TITLE>Informe " + Nucleo.Adatos->SID + "</TITLE>");
  p.Add("</HEAD>");
  p.Add("<BODY>");
  TStringList cabecera = ConFirma(Encargo.CabeceraDestino, Nucleo.FIRMAPDF);
  if (cabecera.Count() == 0) cabecera = ConFirma(Lineas.Sector.Cabecera, Nucleo.FIRMAPDF);
  for (const std::string& l : cabecera) p.Add(l);
  Salida.PARSER.Parse();
}

// Closes the HTML and BODY tags that HazCabG opened. It must run after the walk, because
// Cursor.Escritos is final only then.
void TDMImprime::HazPieG() {
  TParserPlantilla& p = Salida.PARSER.Plantilla();
  p.Clear();
  const std::string moleculares = HazGenomicas();
  // MiraHayInforme searches the finished HTML for this very text, so both places must change
  // together.
  if (Cursor.Escritos == 0) p.Add("<CENTER><H1><XX>¡Nada que informar!</XX></H1></CENTER>"_w);
  // The walk left another section loaded; the root must be back before its foot is read.
  CargaSector("", "", "");
  TStringList pie = ConFirma(Encargo.PieDestino, Nucleo.FIRMAPDF);
  if (pie.Count() == 0) pie = ConFirma(Lineas.Sector.Pie, Nucleo.FIRMAPDF);
  for (const std::string& l : pie) p.Add(l);
  p.Add(moleculares);
  p.Add("</BODY>");
  p.Add("</HTML>");
  Salida.PARSER.Parse();
}

namespace {

// A section header or footer framed by the marker tag of its level.
void Marco(TParser& parser, const std::string& text, const std::string& s1, const std::string& s2,
           const std::string& s3, const char* niveles) {
  TStringList lineas(text);
  Tipos::TrimStrings(lineas);
  if (lineas.Count() == 0) return;
  // The deepest key in use picks the tag: with s1 and s2 set and s3 empty, a header is framed by
  // X2 and a footer by X7. With no key there is no frame.
  const char nivel = !s3.empty() ? niveles[2] : !s2.empty() ? niveles[1] : !s1.empty() ? niveles[0] : ' ';
  TParserPlantilla& p = parser.Plantilla();
  p.Clear();
  if (nivel != ' ') p.Add(std::string("<X") + nivel + ">");
  for (const std::string& l : lineas) p.Add(l);
  if (nivel != ' ') p.Add(std::string("</X") + nivel + ">");
  parser.Parse();
}

}  // namespace

void TDMImprime::HazCab(const std::string& s1, const std::string& s2, const std::string& s3) {
  CargaSector(s1, s2, s3);
  Marco(Salida.PARSER, Lineas.Sector.Cabecera, s1, s2, s3, "123");
}

void TDMImprime::HazPie(const std::string& s1, const std::string& s2, const std::string& s3) {
  CargaSector(s1, s2, s3);
  Marco(Salida.PARSER, Lineas.Sector.Pie, s1, s2, s3, "678");
}

// Builds the sample's heading from its catalogue entry, then lets the entry in the report's
// language override it.
void TDMImprime::HazCabMicro(const std::string& muestra) {
  TParserPlantilla& p = Salida.PARSER.Plantilla();
  p.Clear();
  p.Add("<X0>");
  // The sample code is data: escaped like the catalogue titles.
  std::string titulo = Tipos::TrataHTML(muestra), subtitulo;
  TStringList lineas;
  char marca = '1';
  std::string codigo = muestra;
  // Drops a one-character suffix after the colon for the catalogue lookup: "SANGRE:2" ends in a
  // digit, so its last two characters go and "SANGRE" is looked up.
  if (muestra.find(':') != std::string::npos && muestra.size() >= 2 && muestra.back() <= '9')
    codigo = muestra.substr(0, muestra.size() - 2);
  const FichaPrueba f = LeeFicha(codigo);
  if (f.Existe) {
    // '0' or '2' hides the title only; the entry's text lines are still written.
    marca = !f.IMPRESO.empty() && (f.IMPRESO[0] == '0' || f.IMPRESO[0] == '2') ? '0' : '1';
    if (marca == '1') {
      titulo = TrataAlfa(Tipos::ExtraeCampo(f.TITULO, 1, '|'));
      subtitulo = TrataAlfa(Tipos::ExtraeCampo(f.TITULO, 2, '|'));
      if (titulo.empty()) titulo = TrataAlfa(f.DESCRIPCION);
      if (titulo.empty()) titulo = Tipos::TrataHTML(muestra);
    }
    lineas.SetText(f.IMPRESION);
  }
  if (!Textos.Idioma.empty()) {
    const FichaIdioma fi = LeeFichaIdioma(codigo);
    if (fi.Existe) {
      // The language entry decides anew whether the title shows, but its empty fields keep the
      // title, subtitle and lines found so far.
      marca = !fi.IMPRESO.empty() && (fi.IMPRESO[0] == '0' || fi.IMPRESO[0] == '2') ? '0' : '1';
      if (marca == '1') {
        const std::string t1 = TrataAlfa(Tipos::ExtraeCampo(fi.TITULO, 1, '|'));
        const std::string t2 = TrataAlfa(Tipos::ExtraeCampo(fi.TITULO, 2, '|'));
        if (!t1.empty()) titulo = t1;
        if (!t2.empty()) subtitulo = t2;
      }
      if (!fi.TEXTO.empty()) lineas.SetText(fi.TEXTO);
    }
  }
  if (marca == '1') {
    auto linea = [&](const std::string& param, const char* defecto, const std::string& text) {
      const std::string fmt = Textos.BuscaParam(param);
      if (!fmt.empty()) {
        try {
          return Format(fmt, text);
        } catch (const EConvertError&) {
          // A configured format the formatter refuses: the built-in one.
        }
      }
      return Format(defecto, text);
    };
    p.Add(linea("FMT_TM", "<CENTER><H5>%s</H5></CENTER>", titulo));
    if (!subtitulo.empty()) p.Add(linea("FMTSTM", "<CENTER><H6>%s</H6></CENTER>", subtitulo));
  }
  Tipos::TrimStrings(lineas);
  for (const std::string& l : lineas) p.Add(l);
  p.Add("</X0>");
  Salida.PARSER.Parse();
}

void TDMImprime::HazPieMicro(const std::string&) {
  // The sample footer writes nothing.
}

// Moves estado on for a new section, according to its PAGINA parameter. From state 1 with PAGINA
// 1, for example, it closes the paragraph, writes a page mark and goes to 6.
void TDMImprime::CheckParrafo(int& estado, const std::string& s1, const std::string& s2, const std::string& s3) {
  CargaSector(s1, s2, s3);
  const std::string pagina = Textos.BuscaParam("PAGINA");
  const char P = !pagina.empty() && pagina[0] >= '1' && pagina[0] <= '4' ? pagina[0] : '0';
  TParserPlantilla& p = Salida.PARSER.Plantilla();
  p.Clear();
  if (estado == 0) {
    // The first section needs no mark before it, so only the state is set.
    estado = P == '2' ? 2 : P == '3' ? 3 : P == '4' ? 5 : 6;
  } else {
    if (estado == 1) p.Add(kFinParrafo);
    // Leaves the separate pages of state 2 or 4. PAGINA 1 and 2 are not tested because the switch
    // writes their page mark, and for 4 HazTextual writes it; testing them here would double it.
    if ((estado == 2 || estado == 4) && (P == '0' || P == '3')) p.Add(kPagina);
    switch (P) {
      case '0':
        p.Add(kParrafo);
        estado = 1;
        break;
      case '1':
        p.Add(kPagina);
        estado = 6;
        break;
      case '2':
        p.Add(kPagina);
        estado = 2;
        break;
      case '3':
        estado = 3;
        break;
      default:
        estado = 4;
        break;
    }
  }
  Salida.PARSER.Parse();
}

// Goes back over the lines from inicioSeccion up to, but not including, the cursor and writes
// those with a value and Veces at 0 as table rows. estado comes by value, so the walk's state is
// not changed.
void TDMImprime::Repesca(int inicioSeccion, int estado) {
  const int guardada = Cursor.Posicion;
  for (int p = inicioSeccion; p < guardada; ++p) {
    Cursor.Posicion = p;
    Busca("");
    tItemPrueba* it = Lineas.ItemActual;
    if (it == nullptr || it->ModoImpresion < 'A' || it->ModoImpresion > 'Z') continue;
    if (it->Veces == 0 && it->ConValor) HazTextual(estado, true);
  }
  // Only the position is restored; Lineas.ItemActual stays on an older line until the next Busca.
  Cursor.Posicion = guardada;
}

void TDMImprime::Descarga() {
  // The order and ItemActual point at the items, so they are emptied before the items go.
  Lineas.Orden.clear();
  Lineas.ItemActual = nullptr;
  Lineas.Items.clear();
}
