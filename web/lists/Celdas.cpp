/*
 * Builds the pieces of the list tables as HTML strings: the header, the cells of a row, and the
 * total, notice and legend rows below. Each function reads the page's TPagina for the settings,
 * the session user's rights and the state of the list, and returns text for the caller to join in
 * table order. The header, cells and total row must agree on the number of columns, so a cell with
 * nothing to show is still written, as a blank one. Labels pass through CambiaIdioma and data
 * through Html, while the CSV text is built apart with ValorCSV.
 */
#include "web/lists/Celdas.h"

#include "foundation/codes/Claves.h"
#include "foundation/Fechas.h"
#include "foundation/Tipos.h"
#include "foundation/codes/Tokens.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"
#include "web/Fila.h"
#include "web/lists/Listas.h"

namespace listas {

std::string Html(const std::string& text) { return Tipos::TrataPRE(text); }

namespace {

// Labels 0 to 9 come from the settings and the rest from the data core, or are empty without one.
// The second lookup does not check its index, so callers must keep n within 0 to 14.
std::string Etiqueta(const TPagina& pg, int n) {
  if (n >= 0 && n <= 9) return pg.ajustes.EtiquetasDemos[static_cast<std::size_t>(n)];
  // DEMO10 to DEMO14: the data core's labels of the analysis columns.
  return pg.nucleus ? pg.nucleus->DEMO[static_cast<std::size_t>(n)] : std::string();
}

// The documents stored with the analysis: one link each to the stored-document
// action, named by its test code. The link carries no session id: the page's
// script posts it with the session fields, and the action checks again that
// the user may see the analysis.
std::string CeldaDocumentos(const TPagina& pg, std::int64_t sid, int fecha) {
  if (!pg.nucleus || sid <= 0 || fecha <= 0) return "<TD>&nbsp;</TD>";
  TNucleus& n = *pg.nucleus;
  const std::string titulo = CambiaIdioma(pg.ajustes, "Documento ");
  std::vector<std::string> propias;
  // A null pointer means that the analysis was not preloaded, and only then is the database asked.
  // `propias` is declared outside that branch because `pruebas` may point to it until the loop
  // below ends.
  const std::vector<std::string>* pruebas = pg.listado.Precargados.Documentos(sid, fecha);
  if (!pruebas) {
    std::string sql = "SELECT PRUEBA FROM DOCUMENTOS WHERE SID=:SID AND FECHA=:FECHA";
    // The setting is a piece of SQL, so its brackets keep an OR inside it from loosening the SID
    // and FECHA conditions.
    if (!Trim(n.Seldocumento).empty()) sql += " AND (" + n.Seldocumento + ")";
    sql += " AND BAJA=" + n.T3000 + " ORDER BY PRUEBA";
    for (TFila f(n, sql, {Param("SID", sid), Param("FECHA", fecha)}); f.Existe(); f.Siguiente())
      propias.push_back(f.Texto("PRUEBA"));
    pruebas = &propias;
  }
  std::string enlaces;
  for (const std::string& leida : *pruebas) {
    const std::string prueba = Trim(leida);
    if (prueba.empty()) continue;
    // The break goes in only once a link exists, so a skipped blank code leaves no empty line.
    if (!enlaces.empty()) enlaces += "<br>";
    // The onclick hands the script's result back to the browser: when it is false, the plain link
    // is not followed.
    enlaces += "<a class=\"documento\" href=\"?accion=PDF&amp;XSID=" + IntToStr(sid) + "&amp;XFECHA=" +
               IntToStr(fecha) + "&amp;PRUEBA=" + Codifica(prueba) + "\" title=\"" + Html(titulo + prueba) +
               "\" onclick=\"return documento(this)\"><img src=\"../public/images/pdf.png\" border=0 alt=\"\">" +
               Html(prueba) + "</a>";
  }
  return enlaces.empty() ? "<TD>&nbsp;</TD>" : "<TD align=center>" + enlaces + "</TD>";
}

}  // namespace

std::string Cabecera(const TPagina& pg, const std::vector<int>& demos, bool pruebas, std::string* csv) {
  std::string r = CambiaIdioma(pg.ajustes, 
      "<TR class=\"cablistado\" align=center><TD>Nº Historia</TD><TD>Nombre</TD><TD>Estado</TD>"_w
      "<TD>Análisis</TD><TD>Fecha</TD>"_w);
  // The CSV labels stay untranslated whatever the page's language, and the assignment replaces
  // anything the string held. The CSV line ends with the tests: it has no report columns.
  if (csv) *csv = ValorCSV("Nº Historia"_w) + "," + ValorCSV("Nombre") + "," + ValorCSV("E") + "," +
                  ValorCSV("Análisis"_w) + "," + ValorCSV("Fecha");
  for (int d : demos) {
    const std::string label = Etiqueta(pg, d);
    r += "<TD>" + Html(label) + "</TD>";
    if (csv) *csv += "," + ValorCSV(label);
  }
  if (csv) *csv += "," + ValorCSV("Pruebas") + "\r\n";
  r += pruebas ? CambiaIdioma(pg.ajustes, "<TD>Pruebas</TD>") : std::string("<TD>&nbsp;</TD>");
  // The heads of the report columns, where the rows have their buttons.
  if (!pg.sesion.Usuario.VerInformes) r += "<TD></TD><TD></TD><TD></TD>";
  else if (pg.listado.ListaRemota) r += CambiaIdioma(pg.ajustes, "<TD>Informe</TD><TD></TD><TD></TD>");
  else r += CambiaIdioma(pg.ajustes, "<TD>Informe</TD><TD>Evolución</TD><TD>Documentos</TD>"_w);
  return r + "</TR>\r\n";
}

std::string CeldaDemo(const std::string& campo, std::string& descripcion) {
  // "code^description": the code is the text, the description (the
  // analysis's own, from its memo) its hint and the CSV's value; a code "*"
  // stands for a description without code, shown in its place.
  const std::size_t p = campo.find('^');
  // Without a "^", p is npos and substr takes the whole field as the value, with an empty
  // description. "*^Urgente" gives "Urgente" both as text and as hint; only the first "^" divides.
  std::string valor = campo.substr(0, p);
  descripcion = p == std::string::npos ? std::string() : campo.substr(p + 1);
  if (valor == "*") valor = descripcion;
  return "<TD><span title=\"" + Html(descripcion) + "\">" + Html(valor) + "</span></TD>";
}

std::string CeldaPruebas(const TPagina& pg, const std::string& pruebas) {
  const std::string etiquetas = pg.dm.HazPruebas(pruebas);
  const bool noPruebas = pg.nucleus && pg.nucleus->TipoWeb == "NoPruebas";
  return (noPruebas ? "<TD>" : "<TD width=\"40%\">") + etiquetas + "</TD>";
}

// Every path ends with the closing of the row, so these cells must be the last ones the caller
// adds.
std::string CeldasInforme(const TPagina& pg, std::int64_t sid, int fecha, const std::string& nombre) {
  if (!pg.sesion.Usuario.VerInformes) return "<TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD></TR>";
  if (pg.listado.ListaRemota) {
    // The report of the remote service, fetched by the program for this
    // session in the remote centre of the user's profile.
    if (sid <= 0 || fecha <= 0) return "<TD align=center>&nbsp;</TD></TR>";
    return "<TD align=center><a href=\"" + Html(pg.ajustes.PaginaPrincipal) + "?ACCION=INFORMEKEPLA&amp;KODE=" +
           esconde::Cifra(Claves().kode, sid, fecha) + "&amp;CENTRO=" + Codifica(pg.listado.CentroRemoto) +
           "&amp;SESSION=" + Codifica(pg.sesion.Usuario.SesionID) +
           "\" target=_BLANK><img src=\"../public/images/pdf.png\" border=0 alt=\"Informe de " + IntToStr(sid) + " del " +
           FechaToStr(fecha) + "\"></a></TD></TR>";
  }
  // Written out by hand: a thousand rows a page, and no pattern from data.
  const std::string numero = IntToStr(sid);
  // The call is left open inside its third argument, and each button closes it. For sid 1234 and
  // fecha 45000 the report runs HazParametros(1234,45000,'') and the evolution report
  // HazParametros(1234,45000,'E').
  const std::string llamada = "return HazParametros(" + numero + "," + IntToStr(fecha) + ",'";
  const std::string alt = Html(numero + " " + FechaToStr(fecha) + " " + nombre);
  // The translated text stops inside the open alt attribute; the number, date and name are added
  // afterwards, so patient data never passes through the translation.
  std::string r = CambiaIdioma(pg.ajustes, 
      "<TD align=center><input type=\"image\" src=\"../public/images/pdf.gif\" border=\"0\" alt=\"Informe ");
  r += alt + "\" onclick=\"" + llamada + "')\"></TD>";
  r += CambiaIdioma(pg.ajustes, 
      "<TD align=center><input type=\"image\" src=\"../public/images/pdf2.gif\" border=\"0\" "
      "alt=\"Informe de evolución "_w);
  r += alt + "\" onclick=\"" + llamada + "E')\"></TD>";
  return r + CeldaDocumentos(pg, sid, fecha) + "</TR>";
}

std::string Total(const TPagina& pg, const char* clase, std::size_t demos, std::size_t n) {
  const std::string formato = CambiaIdioma(pg.ajustes, "Total Análisis: %d"_w);
  std::string texto;
  // The pattern is a translated text, so its placeholder may not suit a number; the total then
  // falls back to the Spanish wording.
  try {
    texto = Format(formato, static_cast<long long>(n));
  } catch (const EConvertError&) {
    texto = "Total Análisis: "_w + IntToStr(static_cast<long long>(n));
  }
  // The 9 stands for the five fixed columns, the tests and the three report columns of Cabecera:
  // with 2 demographics the row spans 11.
  return std::string("<TR class=\"") + clase + "\" align=right><TD colspan=" +
         IntToStr(static_cast<long long>(demos + 9)) + ">" + Html(texto) + "</TD></TR>\r\n";
}

std::string Leyenda(const TPagina& pg, std::size_t columnas, bool marcas) {
  // The texts are kept in Spanish here and translated in the loop below, so a new icon needs only
  // its entry.
  std::vector<std::pair<const char*, std::string>> iconos = {
      {"rojo.gif", "Todos los resultados pendientes (o ninguno)"},
      {"naranja.gif", "Algunos resultados pendientes"},
      {"verde.gif", "Ninguno pendiente, no todos informados"},
      {"azul.gif", "Todos los resultados informados"}};
  // These are the same settings that CalculaWeb, CalculaBloqueo and CalculaIncidencia test before
  // they draw a mark, so the legend explains only marks that the site uses.
  if (marcas && pg.nucleus) {
    const TNucleus& n = *pg.nucleus;
    if (!Trim(n.WEB).empty() || !Trim(n.WEB1).empty()) iconos.emplace_back("web.gif", "Marca web del paciente");
    if (!Trim(n.BLOQUEO).empty()) iconos.emplace_back("Candado.png", "Análisis bloqueado"_w);
    if (!Trim(n.INCI).empty()) iconos.emplace_back("warning.png", "Incidencia (su comentario, al pasar el ratón)"_w);
  }
  // A remote list has no evolution button or stored documents, and uses pdf.png for the report
  // itself, so these meanings would not fit it.
  if (pg.sesion.Usuario.VerInformes && !pg.listado.ListaRemota) {
    iconos.emplace_back("pdf.gif", "Informe en PDF");
    iconos.emplace_back("pdf2.gif", "Informe de evolución"_w);
    iconos.emplace_back("pdf.png", "Documento guardado con el análisis"_w);
  }
  std::string r;
  for (const auto& [imagen, texto] : iconos)
    r += std::string("<span><img src=\"../public/images/") + imagen + "\" alt=\"\"> " + Html(CambiaIdioma(pg.ajustes, texto)) +
         "</span> ";
  return "<TR class=\"leyenda\"><TD colspan=" + IntToStr(static_cast<long long>(columnas)) + ">" +
         Html(CambiaIdioma(pg.ajustes, "Leyenda:")) + " " + r + "</TD></TR>\r\n";
}

std::string AvisoTope(const TPagina& pg, const char* clase, std::size_t columnas) {
  // PreparaListado sets the flag when it reads a row beyond kTope; a list of exactly kTope rows is
  // whole and gets no notice.
  if (!pg.listado.ListaCortada) return {};
  return std::string("<TR class=\"") + clase + "\" align=right><TD colspan=" +
         IntToStr(static_cast<long long>(columnas)) + ">" +
         Html(CambiaIdioma(pg.ajustes, "Solo se muestran las primeras "_w) + IntToStr(kTope) +
              CambiaIdioma(pg.ajustes, " filas: acote la búsqueda para ver las demás."_w)) +
         "</TD></TR>\r\n";
}

std::string ValorCSV(const std::string& v) {
  std::string r = "\"";
  for (char c : v) {
    // A quote is written twice, so a"b becomes "a""b"; commas and line breaks need no change
    // inside the quotes.
    if (c == '"') r += '"';
    r += c;
  }
  return r + "\"";
}

}  // namespace listas

std::string QuitaHtml(const std::string& text) {
  // "\+" becomes ",", then every other "\" and "+" goes: in one pass.
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The "+" is consumed together with its "\", or the next turn would look at it again. In
    // "+GLU\+UREA@S\" the first "+" is dropped, the pair becomes a comma, and the last "\", with
    // nothing after it, fails the bounds test and is dropped below.
    if (c == '\\' && i + 1 < text.size() && text[i + 1] == '+') {
      out += ',';
      ++i;
    } else if (c != '\\' && c != '+') {
      out += c;
    }
  }
  return out;
}
