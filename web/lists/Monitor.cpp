// The monitor table (recent analyses with their state) and the patient table
// of the name and EXTRA4 searches.
#include <cctype>

#include "foundation/Fechas.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/SysUtils.h"
#include "web/DMVeredadu.h"
#include "web/lists/Celdas.h"
#include "web/lists/Listas.h"

std::string TDMVEREDADU::HazMonitor() {
  if (!Listado_.ListaPreparada) return {};
  listas::LeeDemosL(Sesion_.Usuario);
  const std::vector<int> demos = listas::Demograficos(Sesion_.Usuario.DemosL);
  const listas::Posiciones pos = listas::PosicionesDe(*Nucleus);
  std::string r = listas::Cabecera(Pagina(), demos, true, nullptr);
  const listas::PrecargaDeTabla precarga(Listado_.Precargados);
  if (!Listado_.ListaRemota)
    Listado_.Precargados.Lee(*Nucleus, listas::AnalisisDeFilas(Listado_.ListaFilas, pos, 0, static_cast<int>(Listado_.ListaFilas.Count()) - 1),
                    Sesion_.Usuario.VerInformes, Nucleus->Seldocumento);
  std::size_t i = 0;
  for (const std::string& fila : Listado_.ListaFilas) {
    const std::string pid = listas::Campo(fila, 1);
    const std::string nombre = listas::Campo(fila, 2);
    const std::int64_t sid = StrToInt64Def(listas::Campo(fila, pos.Sid()), 0);
    const int fecha = StrToIntDef(listas::Campo(fila, pos.Fecha()), 0);
    std::string estado;
    CalculaEstado(sid, fecha, listas::Campo(fila, 11), estado);
    r += std::string("<TR class=") + listas::Clase(i++) + " valign=\"top\"><TD>" + listas::Html(pid) +
         "</TD><TD>" + listas::Html(nombre) + "</TD><TD align=center>" + estado + "</TD><TD align=\"right\">" +
         IntToStr(sid) + "</TD><TD align=\"right\">" + FechaToStr(fecha) + "</TD>";
    for (std::size_t d = 0; d < demos.size(); ++d) {
      std::string descripcion;
      r += listas::CeldaDemo(Pagina(), demos[d], listas::Campo(fila, pos.PrimerDemo() + static_cast<int>(d)), descripcion);
    }
    r += listas::CeldaPruebas(Pagina(), listas::Campo(fila, pos.Pruebas())) +
         listas::CeldasInforme(Pagina(), sid, fecha, nombre) + "\r\n";
  }
  return r + listas::Total(Pagina(), "cablistado", demos.size(), Listado_.ListaFilas.Count()) +
         listas::AvisoTope(Pagina(), "cablistado", demos.size() + 9) +
         (Listado_.ListaFilas.Count() > 0 ? listas::Leyenda(Pagina(), demos.size() + 9, false) : std::string());
}

std::string TDMVEREDADU::HazListado2() {
  if (!Listado_.ListaPreparada) return {};
  const listas::Posiciones pos = listas::PosicionesDe(*Nucleus);
  std::string r = cambiaidioma(
      "<TR class=\"cablistado\" align=center><TD></TD><TD>Nº Historia</TD><TD>Nombre</TD><TD>Sexo</TD>"_w
      "<TD>Fecha Nac.</TD></TR>\r\n"_w);
  const std::string alt = cambiaidioma("Análisis de "_w);
  std::size_t i = 0;
  for (const std::string& fila : Listado_.ListaFilas) {
    const std::string pid = listas::Campo(fila, 1);
    const std::string nombre = listas::Campo(fila, 2);
    std::string web;
    if (pos.k > 0) CalculaWeb(listas::Campo(fila, 3), web);
    // The patient id goes into a script string: only ids of letters, digits
    // and a few marks get the button. The handler is written
    // "return HazParametros(...)", as every other button of the lists: an
    // image input submits the form it stands in unless its handler returns
    // false, and a site's template may put the table inside a form; the
    // call alone would then send two requests.
    bool simple = !pid.empty();
    for (char c : pid)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') simple = false;
    const std::string boton =
        simple ? "<input type=\"image\" src=\"../public/images/consulta.gif\" alt=\"" + listas::Html(alt + nombre) +
                     "\" onclick=\"return HazParametros('" + pid + "')\">"
               : std::string();
    r += std::string("<TR class=") + listas::Clase(i++) + " valign=\"top\"><TD>" + boton + web + "</TD><TD>" +
         listas::Html(pid) + "</TD><TD>" + listas::Html(nombre) + "</TD><TD>" +
         listas::Html(cambiaidioma(Tipos::SexoToStr(listas::Campo(fila, pos.Sexo())))) +
         "</TD><TD align=right>" + FechaToStr(StrToIntDef(listas::Campo(fila, pos.Nacimiento()), 0)) +
         "</TD></TR>\r\n";
  }
  return r + listas::AvisoTope(Pagina(), "info", 5);
}
