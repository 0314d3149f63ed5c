// The request mailbox lists: a patient's requests and latest analyses, the
// requests per day of the user's group, the request search and the removal
// of a request.
#include "web/requests/Solicitudes.h"

#include "foundation/Fechas.h"
#include "foundation/Log.h"
#include "foundation/text/Soundex.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"
#include "web/Fila.h"
#include "web/catalogue/Catalogo.h"
#include "web/lists/Listas.h"

namespace {

using catalogo::EnScript;
using catalogo::Html;

// The index counts from 0, so row 0, the first one shown, is "impar" and row 1 is "par".
const char* Clase(std::size_t i) { return i % 2 == 0 ? "impar" : "par"; }

// One BUZON row in the form the lists use. `fecha` is the integer date that the page scripts take
// back, and `pruebas` is the stored test text, not yet turned into HTML.
struct TSolicitudBuzon {
  std::string localizador, pid, ape1, ape2, nombre, pruebas;
  int fecha = 0;
};

// Reads the whole result into memory, so the query object is gone before a caller starts to build
// HTML with its callbacks. The SQL has to yield the seven columns named below; both callers use
// SELECT * on BUZON.
std::vector<TSolicitudBuzon> LeePeticiones(TNucleus& n, const std::string& sql, const Parametros& p) {
  std::vector<TSolicitudBuzon> r;
  for (TFila f(n, sql, p); f.Existe(); f.Siguiente())
    r.push_back({f.Texto("LOCALIZADOR"), f.Texto("PID"), f.Texto("APE1"), f.Texto("APE2"), f.Texto("NOMBRE"),
                 f.Texto("PRUEBAS"), static_cast<int>(f.Numero("FECHA"))});
  return r;
}

// The patient of a request as "APE1 APE2, NOMBRE", of the parts it has: a
// request without a name shows none, never a bare separator.
std::string NombrePaciente(const TSolicitudBuzon& s) {
  // The outer Trim takes away the joining space when one surname is missing: "" and "GIL" give
  // "GIL", not " GIL".
  const std::string apellidos = Trim(Trim(s.ape1) + " " + Trim(s.ape2));
  const std::string nombre = Trim(s.nombre);
  // At least one side is empty here, so joining them gives the other side alone, or "" when both
  // are missing.
  if (apellidos.empty() || nombre.empty()) return apellidos + nombre;
  return apellidos + ", " + nombre;
}

// The request number shown for a locator: what follows its first character,
// when that is a number.
std::int64_t NumeroSolicitud(const std::string& localizador) {
  // A locator of one character has nothing after it to read. With "A1234" the rest is "1234" and
  // the result 1234; with "A12-7" the rest is no number and the result 0.
  if (localizador.size() < 2) return 0;
  std::int64_t n = 0;
  return TryStrToInt64(localizador.substr(1), n) ? n : 0;
}

}  // namespace

namespace solicitudes {

// Builds the table rows of one patient's requests, newest first, after a header row that is there
// even without requests. `pruebas` turns the stored tests into the content of a cell and its
// result is inserted as it comes, so it has to return finished HTML.
std::string ListaCitas(TNucleus& n, const TUSRWEB& usuario, const TAjustes& ajustes, const TStringList& campos,
                       const std::string& acceso, const TTexto& pruebas) {
  std::string sql = "SELECT *  FROM BUZON WHERE PID=:PID";
  Parametros p{Param("PID", campos.Values("PID"))};
  // `acceso` enters as SQL text, so it must be a complete condition. The brackets keep an OR
  // inside it from undoing the PID condition before it or the group condition after it.
  if (!Trim(acceso).empty()) sql += " AND (" + acceso + ")";
  // An administrator sees the patient's requests of every group, other users those of their own.
  // The placeholder and its parameter are added together so that the two stay matched.
  if (usuario.Tipo != TipoUsuario::Administrador) {
    sql += " AND QUIEN=:QUIEN";
    p.push_back(Param("QUIEN", usuario.Grupo));
  }
  sql += " ORDER BY FECHA DESC";
  const std::vector<TSolicitudBuzon> filas = LeePeticiones(n, sql, p);
  std::string r = CambiaIdioma(ajustes,
      "<tr class=\"cablistado\" align=\"center\"><td>Solicitud</td><td>Fecha</td><td>Pruebas</td><td></td></tr>\r\n");
  for (std::size_t i = 0; i < filas.size(); ++i) {
    const TSolicitudBuzon& f = filas[i];
    // This number is for display; where the locator holds none the row shows 0, while the button
    // still carries the full locator.
    const std::int64_t numero = NumeroSolicitud(f.localizador);
    const std::string fecha = FechaToStr(f.fecha);
    // The button opens the request by its locator (the number alone does not
    // find a request whose locator is a date and a SID).
    r += CambiaIdioma(ajustes, std::string("<tr class=\"") + Clase(i) + "\" align=\"right\" valign=\"top\"><td>" +
                      IntToStr(numero) + "</td><td>" + Html(fecha) + "</td><td align=\"left\">" + pruebas(f.pruebas) +
                      "</td><td><input type=\"image\" src=\"../public/images/peticiones.gif\" alt=\"" +
                      Html(Format("Modificar Solicitud %d %s", numero, fecha)) + "\" onclick=\"return peticion('" +
                      EnScript(f.localizador) + "','" + IntToStr(f.fecha) + "')\"></td></tr>\r\n");
  }
  return r;
}

// Builds the rows of the patient's analyses of about the last half year, newest first and by SID
// within a day. The conditions are joined as SQL text, and the optional ones are bracketed so that
// an OR in one cannot loosen the others.
std::string ListaUltimos(TNucleus& n, const TUSRWEB& usuario, const TAjustes& ajustes, const TStringList& campos,
                         const std::string& acceso, const TTexto& pruebas, const TIconoEstado& icono) {
  const std::string pid = campos.Values("PID");
  // An empty PID or "-" means no patient: the answer is then empty, without even the header row.
  if (pid.empty() || pid == "-") return {};
  std::string sql = "SELECT SID,FECHA,PRUEBAS FROM ADATOS WHERE PID=:PID AND BAJA=" + n.T3000;
  if (!Trim(n.condicion).empty()) sql += " AND (" + n.condicion + ")";
  const std::string condicion = listas::CondicionListas(acceso);
  if (!Trim(condicion).empty()) sql += " AND (" + condicion + ")";
  // A user without `Valida` does not get the rows where this expression is 'A'. A row where it is
  // NULL drops out too, since SQL does not take NULL<>'A' for true.
  if (!usuario.Valida) sql += " AND " + n.global + "<>'A'";
  sql += " AND FECHA>:DESDE ORDER BY FECHA DESC, SID";
  struct TAnalisis {
    std::int64_t sid;
    int fecha;
    std::string pruebas;
  };
  std::vector<TAnalisis> filas;
  // 182.5 days is half of 365. The comparison in the SQL is strict, so the day of DESDE itself is
  // left out.
  for (TFila f(n, sql, {Param("PID", pid), Param("DESDE", InstanteToFecha(Now() - 182.5))}); f.Existe();
       f.Siguiente())
    filas.push_back({f.Numero("SID"), static_cast<int>(f.Numero("FECHA")), f.Texto("PRUEBAS")});
  std::string r = CambiaIdioma(ajustes,
      "<tr class=\"cablistado\" align=\"center\"><td>E</td><td>Analisis</td><td>Fecha</td><td>Pruebas</td>"
      "<td>&nbsp;</td></tr>\r\n");
  // This header replaces the one above and just blanks the caption of the tests; the column stays,
  // so that header and rows keep five cells.
  if (n.TipoWeb == "NoPruebas")
    r = CambiaIdioma(ajustes,
        "<tr class=\"cablistado\" align=\"center\"><td>E</td><td>Analisis</td><td>Fecha</td><td>&nbsp;</td>"
        "<td>&nbsp;</td></tr>\r\n");
  for (std::size_t i = 0; i < filas.size(); ++i) {
    const TAnalisis& a = filas[i];
    const std::string imagen = icono(a.sid, a.fecha);
    const std::string fecha = FechaToStr(a.fecha);
    const std::string boton = CambiaIdioma(ajustes,
        "<input type=\"image\" src=\"../public/images/pdf.gif\" border=\"0\" alt=\"" +
        Html(Format("Informe %d %s %s", a.sid, fecha, "")) + "\" onclick=\"" +
        Format("return HazParametros(%d,%d,'%s')", a.sid, a.fecha, "") + "\">");
    const std::string etiquetas =
        n.TipoWeb == "NoPruebas" ? "<!-- " + pruebas(a.pruebas) + " -->" : pruebas(a.pruebas);
    // The report button depends on `VerInformes`; without it the cell holds a blank, which keeps
    // the row at five cells.
    r += std::string("<tr class=\"") + Clase(i) + "\" valign=\"top\"><td align=\"center\">" + imagen +
         "</td><td align=\"right\">" + IntToStr(a.sid) + "</td><td align=\"right\">" + Html(fecha) + "</td><td>" +
         etiquetas + "</td><td>" + (usuario.VerInformes ? boton : std::string("&nbsp;")) + "</td></tr>\r\n";
  }
  return r;
}

// Counts the requests of the user's group per day and adds a total row. Unlike ListaCitas there is
// no exception for the administrator, who gets the days of his own group here.
std::string ListaPet(TNucleus& n, const TUSRWEB& usuario, const TAjustes& ajustes) {
  struct TDia {
    int fecha;
    std::int64_t cuenta;
  };
  std::vector<TDia> dias;
  for (TFila f(n, "SELECT FECHA,COUNT(*) AS CUENTA FROM BUZON WHERE QUIEN=:QUIEN GROUP BY FECHA ORDER BY FECHA DESC",
               {Param("QUIEN", usuario.Grupo)});
       f.Existe(); f.Siguiente())
    dias.push_back({static_cast<int>(f.Numero("FECHA")), f.Numero("CUENTA")});
  std::string r;
  std::int64_t total = 0;
  for (std::size_t i = 0; i < dias.size(); ++i) {
    const std::string fecha = Html(FechaToStr(dias[i].fecha));
    // The scripts receive the integer date, while `fecha` is the readable form for the cell and
    // the alt texts.
    const std::string dia = IntToStr(dias[i].fecha);
    const std::string celda = CambiaIdioma(ajustes,
        "<td align=\"right\"><input type=\"image\" src=\"../public/images/consulta.gif\" alt=\"Consulta Solicitudes " +
        fecha + "\" onclick=\"busqueda('" + dia + "')\"></td>");
    r += CambiaIdioma(ajustes, std::string("<tr class=\"") + Clase(i) + "\" align=\"right\">" + celda + "<td>" + fecha +
                      "</td><td>" + IntToStr(dias[i].cuenta) +
                      "</td><td align=\"center\"><input type=\"image\" src=\"../public/images/peticiones.gif\" "
                      "alt=\"Crear Solicitud para " + fecha + "\" onclick=\"return peticion('" + dia +
                      "')\"></td></tr>\r\n");
    total += dias[i].cuenta;
  }
  // Alone in the table (no day), the total row spans nothing.
  return r + "<tr class=\"cablistado\" align=\"right\">" +
         (dias.empty() ? "<td>Total Solicitudes</td><td></td>" : "<td colspan=\"2\">Total Solicitudes</td>") + "<td>" +
         IntToStr(total) + "</td><td></td></tr>\r\n";
}

// Searches the mailbox by the first criterion filled in, in this order: patient number, name, SID,
// date. Later ones are ignored, so a PID together with a date searches by PID alone; the SID is
// the exception and is narrowed by a date. With no criterion the list holds the requests with
// ESTADO=1.
std::string ListaPetLT(TNucleus& n, const TUSRWEB& usuario, const TAjustes& ajustes, const TListado& listado) {
  std::string where;
  Parametros p;
  if (!listado.ListaPID.empty()) {
    where = "PID=:PID";
    p.push_back(Param("PID", listado.ListaPID));
  } else if (!listado.ListaNombre.empty()) {
    where = "SELECTOR LIKE :SELECTOR ESCAPE '!'";
    // The name is searched by its soundex selector, not as typed. LiteralLike has to escape with
    // "!", the character named in the ESCAPE clause; the final "%" is added after it and so
    // remains a wildcard, which makes this a search by prefix.
    p.push_back(Param("SELECTOR", catalogo::LiteralLike(soundex::selector(listado.ListaNombre)) + "%"));
  } else if (listado.SID > 0) {
    where = "LOC=:LOC";
    // LOC is compared with an asterisk before the SID: 1234 is looked up as "*1234".
    p.push_back(Param("LOC", "*" + IntToStr(listado.SID)));
    if (listado.Fecha > 0) {
      where += " AND FECHA=:FECHA";
      p.push_back(Param("FECHA", listado.Fecha));
    }
  } else if (listado.Fecha > 0) {
    where = "FECHA=:FECHA";
    p.push_back(Param("FECHA", listado.Fecha));
  } else {
    where = "ESTADO=1";
  }
  where += " AND QUIEN=:QUIEN";
  // The group condition follows whichever criterion was chosen, and holds for the administrator
  // too.
  p.push_back(Param("QUIEN", usuario.Grupo));
  // The setting is added without a connective, so its text has to begin with its own, as in "AND
  // ESTADO=1".
  if (!Trim(ajustes.FiltroListas).empty()) where += " " + ajustes.FiltroListas;
  const std::string sql =
      n.LimitaFilas("SELECT * FROM BUZON WHERE " + where + " ORDER BY FECHA DESC, LOCALIZADOR", 100);
  // The criteria stand in this text as placeholders, so the patient number or name searched for
  // does not reach the log here.
  RegLOG().Registra(sql);
  const std::vector<TSolicitudBuzon> filas = LeePeticiones(n, sql, p);
  std::string r = CambiaIdioma(ajustes,
      "<TR class=\"cablistado\"><TD>Nº Historia</TD><TD>Nombre</TD><TD>Solicitud</TD><TD>Fecha</TD><TD></TD></TR>\r\n"_w);
  // Translated once, before the loop and before the values go in, so that patient data does not
  // pass through CambiaIdioma. The nine %s must keep the order of the arguments of Format below.
  const std::string formato = CambiaIdioma(ajustes,
      "<tr class=\"%s\"><td>%s</td><td>%s</td><td align=\"right\">%s</td><td align=\"right\">%s</td>"
      "<td align=\"right\"><input type=\"image\" src=\"../public/images/peticiones.gif\" alt=\"Solicitud %s del %s\" "
      "onclick=\"return peticion('%s','%s')\"></td></tr>\r\n");
  for (std::size_t i = 0; i < filas.size(); ++i) {
    const TSolicitudBuzon& f = filas[i];
    const std::string fecha = Html(FechaToStr(f.fecha));
    r += Format(formato, Clase(i), Html(f.pid), Html(NombrePaciente(f)), Html(f.localizador),
                fecha, Html(f.localizador), fecha, EnScript(f.localizador), IntToStr(f.fecha));
  }
  // Counts the rows shown, after the row limit, not the matches in BUZON.
  r += Format(CambiaIdioma(ajustes, "<tr class=\"cablistado\" align=\"right\"><td colspan=\"4\">Total Solicitudes</td><td>%d</td></tr>\r\n"),
              static_cast<std::int64_t>(filas.size()));
  return r;
}

// Removes a request and returns "" or the error text, which BorraBuzon hands to the page. The
// owner is read first so that the message can tell a missing request from one of another group.
std::string BorraSolicitud(TNucleus& n, const TUSRWEB& usuario, const std::string& loc) {
  bool existe = false;
  std::string dueno;
  {
    // The block ends this query before the DELETE runs; the two values outlive it.
    TFila f(n, "SELECT QUIEN FROM BUZON WHERE LOCALIZADOR=:LOC", {Param("LOC", loc)});
    existe = f.Existe();
    dueno = f.Texto("QUIEN");
  }
  if (!existe) return "La solicitud " + loc + " no existe: no se ha borrado";
  if (usuario.Tipo != TipoUsuario::Administrador && dueno != usuario.Grupo) {
    RegLOG().Registra("Solicitud de otro grupo: " + loc);
    return "La solicitud " + loc + " no es de su centro: no se ha borrado";
  }
  // The group condition is repeated in the DELETE, so that a row which changed hands after the
  // check above is not removed.
  const std::string sql = usuario.Tipo == TipoUsuario::Administrador ? "DELETE FROM BUZON WHERE LOCALIZADOR=:LOC"
                                            : "DELETE FROM BUZON WHERE LOCALIZADOR=:LOC AND QUIEN=:QUIEN";
  Parametros p{Param("LOC", loc)};
  if (usuario.Tipo != TipoUsuario::Administrador) p.push_back(Param("QUIEN", usuario.Grupo));
  try {
    // A database error ends here: its detail goes to the log and the page gets a short text.
    n.EjecutaQuery(sql, false, p);
  } catch (const std::exception& e) {
    RegLOG().Registra(std::string("Error al borrar la solicitud: ") + e.what());
    return "No se ha podido borrar la solicitud " + loc;
  }
  return {};
}

}  // namespace solicitudes
