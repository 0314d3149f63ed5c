// The monitor table (recent analyses with their state) and the patient table
// of the name and EXTRA4 searches.
#include <cctype>

#include "foundation/Fechas.h"
#include "foundation/Tipos.h"
#include "labcore/Nucleus.h"
#include "platform/text/Cp1252.h"
#include "platform/base/SysUtils.h"
#include "web/lists/Celdas.h"
#include "web/lists/Estado.h"
#include "web/lists/Listas.h"
#include "web/lists/Tablas.h"

// Writes one row per analysis for all the rows held, without paging. The states are preloaded for
// positions 0 to Count - 1; an empty list gives an upper limit of -1 and so no analyses to read.
std::string listas::HazMonitor(const TPagina& pg, TListado& listado) {
  if (!listado.ListaPreparada) return {};
  TNucleus& n = *pg.nucleus;
  const std::vector<int> demos = listas::Demograficos(pg.sesion.Usuario.DemosL);
  const listas::Posiciones pos = listas::PosicionesDe(n);
  std::string r = listas::Cabecera(pg, demos, true, nullptr);
  const listas::PrecargaDeTabla precarga(listado.Precargados);
  if (!listado.ListaRemota)
    listado.Precargados.Lee(n, listas::AnalisisDeFilas(listado.ListaFilas, pos, 0, static_cast<int>(listado.ListaFilas.Count()) - 1),
                            pg.sesion.Usuario.VerInformes, n.Seldocumento);
  std::size_t i = 0;
  for (const std::string& fila : listado.ListaFilas) {
    const std::string pid = listas::Campo(fila, 1);
    const std::string nombre = listas::Campo(fila, 2);
    const std::int64_t sid = StrToInt64Def(listas::Campo(fila, pos.Sid()), 0);
    const int fecha = StrToIntDef(listas::Campo(fila, pos.Fecha()), 0);
    // Field 11 is the remote state and counts only for a remote list. In a local row it can be
    // something else: with no web or lock field the demographics start at field 6, so it would be
    // the sixth of them.
    const std::string estado = CalculaEstado(n, listado, sid, fecha, listas::Campo(fila, 11)).imagen;
    r += std::string("<TR class=") + listas::Clase(i++) + " valign=\"top\"><TD>" + listas::Html(pid) +
         "</TD><TD>" + listas::Html(nombre) + "</TD><TD align=center>" + estado + "</TD><TD align=\"right\">" +
         IntToStr(sid) + "</TD><TD align=\"right\">" + FechaToStr(fecha) + "</TD>";
    // Demographics follow the tests in the list row but come before them in the table, so the
    // tests cell is added after this loop.
    for (std::size_t d = 0; d < demos.size(); ++d) {
      std::string descripcion;
      r += listas::CeldaDemo(listas::Campo(fila, pos.PrimerDemo() + static_cast<int>(d)), descripcion);
    }
    r += listas::CeldaPruebas(pg, listas::Campo(fila, pos.Pruebas())) +
         listas::CeldasInforme(pg, sid, fecha, nombre) + "\r\n";
  }
  return r + listas::Total(pg, "cablistado", demos.size(), listado.ListaFilas.Count()) +
         listas::AvisoTope(pg, "cablistado", demos.size() + 9) +
         (listado.ListaFilas.Count() > 0 ? listas::Leyenda(pg, demos.size() + 9, false) : std::string());
}

// Writes one row per patient from the row's fields alone. Sex and birth date stand where an
// analysis row has its SID and date, so the list must have been prepared as a patient list.
std::string listas::HazListado2(const TPagina& pg) {
  if (!pg.listado.ListaPreparada) return {};
  const TNucleus& n = *pg.nucleus;
  const listas::Posiciones pos = listas::PosicionesDe(n);
  std::string r = CambiaIdioma(pg.ajustes, 
      "<TR class=\"cablistado\" align=center><TD></TD><TD>Nº Historia</TD><TD>Nombre</TD><TD>Sexo</TD>"_w
      "<TD>Fecha Nac.</TD></TR>\r\n"_w);
  const std::string alt = CambiaIdioma(pg.ajustes, "Análisis de "_w);
  std::size_t i = 0;
  for (const std::string& fila : pg.listado.ListaFilas) {
    const std::string pid = listas::Campo(fila, 1);
    const std::string nombre = listas::Campo(fila, 2);
    std::string web;
    // The web fields stand between name and sex. Without one (k = 0) field 3 is the sex, hence the
    // test.
    if (pos.k > 0) web = CalculaWeb(n, listas::Campo(fila, 3));
    // The patient id goes into a script string: only ids of letters, digits
    // and a few marks get the button. Its handler returns nothing: the page
    // script keeps an image input with a handler from also submitting a form
    // that a site's template may put around the table.
    bool simple = !pid.empty();
    // One other character is enough to lose the button, though the row is still shown: "12-A" gets
    // it, "12'3" does not, because its quote would end the script string. The cast is needed
    // because isalnum is undefined for negative values.
    for (char c : pid)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') simple = false;
    // The name is escaped for the attribute; the id can go in as it is, since the check above
    // leaves no character with a meaning in HTML or script.
    const std::string boton =
        simple ? "<input type=\"image\" src=\"../public/images/consulta.gif\" alt=\"" + listas::Html(alt + nombre) +
                     "\" onclick=\"HazParametros('" + pid + "')\">"
               : std::string();
    r += std::string("<TR class=") + listas::Clase(i++) + " valign=\"top\"><TD>" + boton + web + "</TD><TD>" +
         listas::Html(pid) + "</TD><TD>" + listas::Html(nombre) + "</TD><TD>" +
         listas::Html(CambiaIdioma(pg.ajustes, Tipos::SexoToStr(listas::Campo(fila, pos.Sexo())))) +
         "</TD><TD align=right>" + FechaToStr(StrToIntDef(listas::Campo(fila, pos.Nacimiento()), 0)) +
         "</TD></TR>\r\n";
  }
  // The 5 matches the columns of the header above, the untitled button column included.
  return r + listas::AvisoTope(pg, "info", 5);
}
