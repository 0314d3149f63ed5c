// The group list (tag GRUPOSLIS) and the user list (tag USRLIS): table rows
// only, each list showing what the session user administers.
#include "web/admin/Administracion.h"

#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"
#include "web/Fila.h"
#include "web/admin/Derechos.h"

namespace {

std::string Html(const std::string& s) { return Tipos::TrataHTML(s); }

// A code as the text of a script string inside an attribute: everything but
// letters and digits written as a \x escape, so that no stored value can end
// the string or the attribute.
std::string EnScript(const std::string& s) {
  static const char hex[] = "0123456789ABCDEF";
  std::string r;
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      r += ch;
    } else {
      r += "\\x";
      r += hex[c >> 4];
      r += hex[c & 15];
    }
  }
  return r;
}

const char* Clase(int n) { return n % 2 == 1 ? "impar" : "par"; }

// LOGIN as the list shows it: empty for the "never" date (and for no date).
std::string UltimoAcceso(const TFila& f) {
  if (f.EsNulo("LOGIN")) return std::string();
  const TDateTime login = f.Fecha("LOGIN");
  int y = 0, m = 0, d = 0;
  DecodeDate(login, y, m, d);
  if (y * 10000 + m * 100 + d > 30000100) return std::string();
  return DateTimeToStr(login);
}

}  // namespace

namespace administracion {

std::string ListaGrupos(TNucleus& n, const TUSRWEB& usuario, const TAjustes& ajustes) {
  if (!GuardaGrupo(usuario)) return std::string();
  const std::string cabecera = CambiaIdioma(ajustes,
      "<tr class=\"%s\"><td><input type=\"image\" src=\"../public/images/crear.gif\" alt=\"Crear Grupo\" "
      "border=\"0\" onclick=\"return check('')\"></td><td>Código</td><td>Descripción</td></tr>"_w);
  const std::string linea = CambiaIdioma(ajustes,
      "<TR class=\"%s\"><TD><input type=\"image\" src=\"../public/images/modificar.gif\" alt=\"Modificar\" "
      "border=\"0\" onclick=\"return check('%s')\"></TD><TD>%s</TD><TD>%s</TD></TR>");
  const std::string pie = CambiaIdioma(ajustes, "<TR class=\"%s\"><TD colspan=\"3\" align=\"right\">Total Grupos: %d</TD></TR>");
  std::string r = Format(cabecera, "cablistado");
  int filas = 0;
  TFila f(n, "SELECT CODIGO, DESCRIPCION FROM WEBGRUPOS ORDER BY CODIGO");
  for (; f.Existe(); f.Siguiente()) {
    ++filas;
    const std::string codigo = f.Texto("CODIGO");
    r += Format(linea, Clase(filas), EnScript(codigo), Html(codigo), Html(f.Texto("DESCRIPCION")));
  }
  r += Format(pie, "cablistado", filas);
  return r;
}

std::string ListaUSR(TNucleus& n, const TUSRWEB& usuario, const TAjustes& ajustes) {
  const Alcance alcance = QueAdministra(usuario);
  if (alcance == Alcance::Nada) return std::string();
  std::string sql = "SELECT GRUPO, CODIGO, INTENTOS, DESCRIPCION, LOGIN FROM WEBUSR";
  Parametros p;
  if (alcance == Alcance::SuGrupo) {
    sql += " WHERE GRUPO=:GRUPO AND CODIGO<>'ADMIN'";
    p.push_back(Param("GRUPO", usuario.Codigo));
  } else if (alcance == Alcance::SuRegistro) {
    // A web user administers only his own record: his row, and no creating.
    sql += " WHERE CODIGO=:CODIGO";
    p.push_back(Param("CODIGO", usuario.Codigo));
  }
  sql += " ORDER BY GRUPO, CODIGO";
  const std::string crear =
      alcance == Alcance::SuRegistro
          ? std::string("<td>&nbsp;</td>")
          : std::string("<td><input type=\"image\" src=\"../public/images/crear.gif\" border=\"0\" "
                        "alt=\"Crear Usuario\" onclick=\"return check('')\"></td>");
  const std::string cabecera =
      "<tr class=\"%s\">" + crear + "<td>Código</td><td>Nombre</td><td>Grupo</td><td>Ultimo Acceso</td></tr>"_w;
  std::string r = CambiaIdioma(ajustes, Format(cabecera, "cablistado"));
  int filas = 0;
  TFila f(n, sql, p);
  for (; f.Existe(); f.Siguiente()) {
    ++filas;
    const std::int64_t intentos = f.Numero("INTENTOS");
    std::string clase = Clase(filas);
    if (intentos > 0) clase = "errusr";
    if (intentos > ajustes.MaxIntentos) clase = "inactivo";
    const std::string codigo = f.Texto("CODIGO");
    r += CambiaIdioma(ajustes, Format(
        "<TR class=\"%s\"><TD><input type=\"image\" src=\"../public/images/modificar.gif\" alt=\"Modificar\" "
        "border=\"0\" onclick=\"return check('%s')\"></TD><TD>%s</TD><TD>%s</TD><TD>%s</TD>"
        "<TD align=\"right\">%s</TD></TR>",
        clase, EnScript(codigo), Html(codigo), Html(f.Texto("DESCRIPCION")), Html(f.Texto("GRUPO")),
        Html(UltimoAcceso(f))));
  }
  r += CambiaIdioma(ajustes, Format("<TR class=\"%s\"><TD colspan=\"5\" align=\"right\">Total Usuarios: %d</TD></TR>",
                                    "cablistado", filas));
  return r;
}

}  // namespace administracion
