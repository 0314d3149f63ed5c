// The analysis table of the consultation pages: one row per analysis, or per
// patient with that patient's analyses beneath, the paging links and the CSV
// file of the rows shown.
#include "foundation/Fechas.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "labcore/Nucleus.h"
#include "labcore/NucleusConsulta.h"
#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"
#include "web/lists/Celdas.h"
#include "web/lists/Estado.h"
#include "web/lists/Listas.h"
#include "web/lists/Tablas.h"

namespace {

// Row limit of one patient's statement when the request's MAXANALISIS is missing, not a number or
// below 1.
constexpr int kMaxAnalisis = 25000;

// One analysis of a patient as its table row needs it.
struct FilaPaciente {
  std::int64_t sid = 0;
  int fecha = 0;
  // bloqueo stays empty unless the statement selects the lock column.
  std::string pruebas, bloqueo;
  std::vector<std::string> demos;  // each listing demographic as "value^description"
};

// Runs the statement for one patient, with the id bound as :PID, and copies the rows out in full,
// so that the caller can run further statements for them once the reading is over. The SQL text is
// the same for every patient; only the parameter changes.
std::vector<FilaPaciente> FilasDelPaciente(odbc::TQuery& q, const std::string& sql, const std::string& pid,
                                           bool bloqueo, const std::vector<int>& demos) {
  consulta::Prepara(q, sql, {Param("PID", pid)});
  consulta::Cierra cierra{q};
  std::vector<FilaPaciente> filas;
  for (q.Open(); !q.Eof(); q.Next()) {
    // A column that the statement did not select, or a NULL, reads as an empty string, so that SID
    // and date fall back to 0.
    auto valor = [&q](const std::string& c) {
      const odbc::TField* f = q.FindField(c);
      return f && !f->IsNull() ? f->AsString() : std::string();
    };
    FilaPaciente a;
    a.sid = StrToInt64Def(valor("SID"), 0);
    a.fecha = StrToIntDef(valor("FECHA"), 0);
    a.pruebas = valor("PRUEBAS");
    if (bloqueo) a.bloqueo = valor("BLOQUEOLISTA");
    const TStringList memo(valor("DEMOS"));
    // The value comes from the column DEMOn and the description from the line of DEMOS named n:
    // with d = 3, a DEMO3 of "M" and a line "3=Madrid" give "M^Madrid".
    for (int d : demos) a.demos.push_back(valor("DEMO" + IntToStr(d)) + "^" + memo.Values(IntToStr(d)));
    filas.push_back(std::move(a));
  }
  return filas;
}

// The link carries the list's criteria but not the session id: the page's
// script posts it with the session fields, so that the bearer credential
// never lands in a URL (history, Referer, access logs).
std::string EnlacePagina(const TListado& listado, const std::string& filtro, int desde, bool siguiente) {
  // The separators are written as &amp; because the address stands inside an HTML attribute; the
  // text values pass through Codifica so that a & or # in them cannot end a parameter early.
  std::string href = "?accion=lista&amp;Demos=" + listas::Codifica(listado.ListaDemos) + "&amp;desde=" + IntToStr(desde);
  if (!filtro.empty()) href += "&amp;FILTRO=" + listas::Codifica(filtro);
  const std::string texto = siguiente ? "Siguientes" : "Anteriores";
  return "<a href=\"" + href + "\" title=\"" + texto +
         "\" class=\"pagina\" onclick=\"return paginaLista(this)\"><img src=\"../public/images/" +
         (siguiente ? "Siguiente.png" : "Anterior.png") + "\" width=16 alt=\"" + texto + "\"></a>";
}

}  // namespace

// A request value inside a link's query string.
std::string listas::Codifica(const std::string& v) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string r;
  for (char ch : v) {
    // Unsigned, because a negative char shifted right would index outside kHex. The byte 0xF1
    // splits into 15 and 1 and becomes %F1; a blank becomes %20.
    const unsigned char c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.') {
      r += ch;
    } else {
      r += '%';
      r += kHex[c >> 4];
      r += kHex[c & 15];
    }
  }
  return r;
}

// Builds the HTML and the CSV text in one pass over the rows of the page. A list row is either one
// analysis, whose fields are all in the row, or one patient, whose analyses are queried here.
// Without a prepared list it returns an empty table and writes no file.
listas::TablaListado listas::HazListado(const TPagina& pg, TListado& listado, const std::string& condicionAcceso,
                                        const std::string& filtro, const std::string& ficheroCSV) {
  TablaListado t;
  if (!listado.ListaPreparada) return t;
  TNucleus& n = *pg.nucleus;
  const std::vector<int> demos = listas::Demograficos(pg.sesion.Usuario.DemosL);
  const listas::Posiciones pos = listas::PosicionesDe(n);
  // The lock setting goes into the SQL text as it stands, so it is used only when EsListaColumnas
  // accepts it; otherwise the table is written without lock marks.
  const bool bloqueo = pos.bloqueo && listas::EsListaColumnas(n.BLOQUEO);

  // The per-patient statement.
  std::string columnas = "SID,FECHA,PRUEBAS,DEMOS";
  // The alias gives the column one fixed name, by which FilasDelPaciente finds it whatever the
  // setting says.
  if (bloqueo) columnas += "," + Trim(n.BLOQUEO) + " AS BLOQUEOLISTA";
  for (int d : demos) columnas += ",DEMO" + IntToStr(d);
  std::string where = "PID=:PID AND BAJA=" + n.T3000;
  const std::string acceso = listas::CondicionListas(condicionAcceso);
  // Each added condition keeps its own brackets: without them an OR inside it would bind more
  // loosely than the ANDs around it and let in rows of other patients.
  if (!Trim(acceso).empty()) where += " AND (" + acceso + ")";
  if (listas::Presente(n.condicion)) where += " AND (" + n.condicion + ")";
  if (!pg.sesion.Usuario.Valida) where += " AND " + n.global + "<>'A'";
  int maximo = StrToIntDef(Trim(pg.Campo("MAXANALISIS")), kMaxAnalisis);
  if (maximo < 1) maximo = kMaxAnalisis;
  const std::string sqlPID =
      n.LimitaFilas("SELECT " + columnas + " FROM ADATOS WHERE " + where + " ORDER BY FECHA DESC,SID", maximo);
  RegLOG().Registra(sqlPID);

  std::string csv;
  std::string r = listas::Cabecera(pg, demos, n.TipoWeb != "NoPruebas", &csv);

  // Chooses the shape of the table. The rows are read as analyses, so they must carry a SID and a
  // date, when the request chose an analysis, a date, a demographic condition or a remote list;
  // mode P forces the patient shape even then.
  const bool analisis = (listado.SID > 0 || listado.Fecha > 0 || listado.CondicionDemos > " " || listado.ListaRemota) && listado.ModoLista != 'P';
  // Row numbers of the whole list; ListaFilas holds them from PrimeraFila on.
  const int total = listado.PrimeraFila + static_cast<int>(listado.ListaFilas.Count());
  // Both are row numbers of the whole list. An empty list gives ultimo = -1, so neither the
  // preload nor the loop reads a row.
  int primero = 0, ultimo = total - 1;
  if (listado.TamPagina > 0) {
    // A first row from the last one on starts the list again.
    primero = listado.Desde > 0 && listado.Desde < total - 1 ? listado.Desde : 0;
    // With 45 rows, a page size of 20 and Desde = 20, the page is rows 20 to 39, the previous link
    // starts at 0 and the next one at 40.
    ultimo = std::min(primero + listado.TamPagina - 1, total - 1);
    if (primero > 0) t.anterior = EnlacePagina(listado, filtro, std::max(0, primero - listado.TamPagina), false);
    if (ultimo < total - 1) t.siguiente = EnlacePagina(listado, filtro, primero + listado.TamPagina, true);
  }

  const listas::PrecargaDeTabla precarga(listado.Precargados);
  // Reads the states and documents of the whole page at once, so that CalculaEstado need not query
  // row by row. Row numbers become positions in ListaFilas by subtracting PrimeraFila: with
  // PrimeraFila = 40, row 45 is at position 5. Remote rows are left out because their state comes
  // with the row.
  if (analisis && !listado.ListaRemota)
    listado.Precargados.Lee(n, listas::AnalisisDeFilas(listado.ListaFilas, pos, primero - listado.PrimeraFila, ultimo - listado.PrimeraFila),
                            pg.sesion.Usuario.VerInformes, n.Seldocumento);

  // Counts the HTML rows written, not the list rows, so that the row class also moves on across
  // the several analyses of one patient.
  std::size_t filas = 0;
  odbc::TQuery q(*n.Conexion);
  for (int i = primero; i <= ultimo; ++i) {
    const std::string& fila = listado.ListaFilas[static_cast<std::size_t>(i - listado.PrimeraFila)];
    const std::string pid = listas::Campo(fila, 1);
    const std::string nombre = listas::Campo(fila, 2);
    // Replaces the request's patient filters: after the table is built, these hold the patient of
    // the last row shown.
    listado.ListaPID = pid;
    listado.ListaNombre = nombre;
    r += std::string("<TR class=") + listas::Clase(filas++) + " valign=\"top\"><TD>" + listas::Html(pid) +
         "</TD><TD>" + listas::Html(nombre) + "</TD>";
    std::string web;
    if (pos.k > 0) web = CalculaWeb(n, listas::Campo(fila, 3));
    if (analisis) {
      // A remote row has its fields at fixed places, whatever the settings.
      const std::int64_t sid =
          StrToInt64Def(listas::Campo(fila, listado.ListaRemota ? listas::kSidRemoto : pos.Sid()), 0);
      const int fecha = StrToIntDef(listas::Campo(fila, listado.ListaRemota ? listas::kFechaRemota : pos.Fecha()), 0);
      const std::string pruebas = listado.ListaRemota ? std::string() : listas::Campo(fila, pos.Pruebas());
      RegLOG().Registra(IntToStr(sid) + "-" + IntToStr(fecha));
      // The last argument matters only for a remote list; for a local one the state comes from the
      // preload or the database.
      const EstadoDeAnalisis e = CalculaEstado(n, listado, sid, fecha, listas::Campo(fila, listas::kEstadoRemoto));
      const std::string& estado = e.imagen;
      const char letra = e.letra;
      r += "<TD align=center>" + estado + "</TD><TD align=\"right\">" + IntToStr(sid) +
           "</TD><TD align=\"right\">" + FechaToStr(fecha) + "</TD>";
      // The CSV carries the state letter where the page shows the icon.
      csv += listas::ValorCSV(pid) + "," + listas::ValorCSV(nombre) + "," + listas::ValorCSV(std::string(1, letra)) +
             "," + listas::ValorCSV(IntToStr(sid)) + "," + listas::ValorCSV(FechaToStr(fecha));
      // The loop also runs for remote rows, with empty values, so that their cells and CSV columns
      // stay in line with the header.
      for (std::size_t d = 0; d < demos.size(); ++d) {
        std::string descripcion;
        // The remote service sends no demographics.
        r += listas::CeldaDemo(
            listado.ListaRemota ? std::string() : listas::Campo(fila, pos.PrimerDemo() + static_cast<int>(d)),
            descripcion);
        csv += "," + listas::ValorCSV(descripcion);
      }
      csv += "," + listas::ValorCSV(QuitaHtml(pruebas)) + "\r\n";
      r += listas::CeldaPruebas(pg, pruebas) + listas::CeldasInforme(pg, sid, fecha, nombre) + "\r\n";
      continue;
    }
    // A patient with every analysis of it beneath: its rows first, then the
    // states, incidents and documents of all of them, a statement each.
    const std::vector<FilaPaciente> suyas = FilasDelPaciente(q, sqlPID, pid, bloqueo, demos);
    std::vector<listas::Precarga::Analisis> leer;
    for (const FilaPaciente& a : suyas) leer.emplace_back(a.sid, a.fecha);
    listado.Precargados.LeeDelPaciente(n, pid, leer, pg.sesion.Usuario.VerInformes, n.Seldocumento, n.INCI);
    // Counts this patient's analyses; it decides who opens the table row and is the figure in the
    // patient's total.
    std::size_t suyos = 0;
    for (const FilaPaciente& a : suyas) {
      const std::int64_t sid = a.sid;
      const int fecha = a.fecha;
      const std::string& pruebas = a.pruebas;
      const std::string candado = bloqueo ? CalculaBloqueo(n, a.bloqueo) : std::string();
      const EstadoDeAnalisis e = CalculaEstado(n, listado, sid, fecha, "");
      const std::string& estado = e.imagen;
      const char letra = e.letra;
      const std::string incidencia = CalculaIncidencia(n, pg.ajustes, listado, sid, fecha);
      // The patient's row was opened above, before its analyses were known. The first analysis
      // completes that row; each later one opens its own, with blank id and name cells, and the
      // CSV likewise gets two empty values.
      if (suyos > 0) {
        r += std::string("<TR class=") + listas::Clase(filas++) + " valign=\"top\"><TD>&nbsp;</TD><TD>&nbsp;</TD>";
        csv += "\"\",\"\"";
      } else {
        csv += listas::ValorCSV(pid) + "," + listas::ValorCSV(nombre);
      }
      ++suyos;
      // The web mark belongs to the patient and is repeated on each analysis, while lock and
      // incident are worked out for each one.
      r += "<TD align=center>" + estado + web + candado + incidencia + "</TD><TD align=right>" + IntToStr(sid) +
           "</TD><TD align=right>" + FechaToStr(fecha) + "</TD>";
      csv += "," + listas::ValorCSV(std::string(1, letra)) + "," + listas::ValorCSV(IntToStr(sid)) + "," +
             listas::ValorCSV(FechaToStr(fecha));
      for (std::size_t d = 0; d < a.demos.size() && d < demos.size(); ++d) {
        std::string descripcion;
        r += listas::CeldaDemo(a.demos[d], descripcion);
        csv += "," + listas::ValorCSV(descripcion);
      }
      csv += "," + listas::ValorCSV(QuitaHtml(pruebas)) + "\r\n";
      r += listas::CeldaPruebas(pg, pruebas) + listas::CeldasInforme(pg, sid, fecha, nombre);
    }
    // With no analyses nothing follows the two cells opened above, so the row is closed here. Such
    // a patient adds no line to the CSV.
    if (suyos == 0) r += "</TR>";
    r += "\r\n" + listas::Total(pg, "info", demos.size(), suyos);
  }
  // In the patient shape each patient already has its own total, so a closing one is written only
  // for an empty list.
  if (analisis || total == 0) r += listas::Total(pg, "info", demos.size(), filas);
  r += listas::AvisoTope(pg, "info", demos.size() + 9);
  if (total > 0) r += listas::Leyenda(pg, demos.size() + 9, !analisis);

  // Folder and name are joined without a separator, so DirPDF has to end with one. The file holds
  // just the rows of this page, and is written before the HTML is returned.
  const std::string path = pg.ajustes.DirPDF + ficheroCSV;
  RegLOG().Registra("antes de grabar csv " + ficheroCSV);
  files::WriteAtomic(path, csv);
  RegLOG().Registra("despues de grabar csv " + ficheroCSV);
  t.html = std::move(r);
  return t;
}
