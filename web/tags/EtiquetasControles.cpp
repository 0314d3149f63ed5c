// Page tags: the buttons, the menu of the session user and the small controls
// of the list and edit pages. Fixed HTML passes through the kib.txt text
// replacement; values of the request go out escaped.
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/SysUtils.h"
#include "web/tags/Etiquetas.h"

namespace etiquetas {

namespace {

std::string Imagen(const std::string& src, const std::string& alt, const std::string& onclick,
                   const std::string& name = {}) {
  std::string r = "<input type=\"image\"";
  if (!name.empty()) r += " name=\"" + name + "\"";
  r += " src=\"../public/images/" + src + "\" border=\"0\" alt=\"" + alt + "\"";
  if (!onclick.empty()) r += " onclick=\"" + onclick + "\"";
  return r + ">";
}

// One row of the menu: the image input and the label.
std::string FilaMenu(const std::string& imagen, const std::string& alt, int numero, const std::string& label) {
  return "<tr><td>" + Imagen(imagen, alt, "return check(" + IntToStr(numero) + ")") +
         "</td><td class=\"letramenu\">" + label + "</td></tr>\r\n";
}

std::string Menu(const TPagina& pg) {
  const TUSRWEB& u = pg.sesion.Usuario;
  // A patient reaches his own analyses (the list of row 9 is his).
  if (pg.dm.SesionDePaciente()) return CambiaIdioma(pg.ajustes, FilaMenu("consultabig.gif", "Mis análisis"_w, 9, "Mis análisis"_w));
  std::string r;
  if (u.VerConsulta)
    r += CambiaIdioma(pg.ajustes, FilaMenu("consultabig.gif", "Consulta de Resultados", 1, "Consulta de Resultados"));
  if (u.VerEstado && u.VerInformes)  // the page of the report downloads
    r += CambiaIdioma(pg.ajustes, FilaMenu("estadobig.gif", "Estado de Análisis"_w, 2, "Descarga de Informes"));
  if (u.VerMonitor)
    r += CambiaIdioma(pg.ajustes, 
        FilaMenu("monitorbig.gif", "Monitorización de Resultados"_w, 3, "Monitorización de Resultados"_w));
  if (u.VerPeticiones)
    r += CambiaIdioma(pg.ajustes, FilaMenu("peticionesbig.gif", "Solicitud de Análisis"_w, 4, "Solicitud de Análisis"_w));
  if (u.VerCatalogo)
    r += CambiaIdioma(pg.ajustes, FilaMenu("labobig.gif", "Catálogo de Laboratorio"_w, 5, "Catálogo del Laboratorio"_w));
  if (!u.Directo.empty()) r += FilaMenu("centrosbig.gif", "Importación ficheros"_w, 0, "Ficheros");
  // The administration rows by user kind; directory and automatic users get none.
  if (u.Tipo == TipoUsuario::Administrador)
    r += CambiaIdioma(pg.ajustes, FilaMenu("centrosbig.gif", "Configuración Centros"_w, 6, "Grupos") +
                         FilaMenu("usrbig.gif", "Configuración de Usuarios"_w, 7, "Usuarios"));
  else if (u.Tipo == TipoUsuario::Grupo)
    r += CambiaIdioma(pg.ajustes, FilaMenu("usrbig.gif", "Configuración de Usuarios"_w, 7, "Usuarios"));
  else if (u.Tipo == TipoUsuario::Web)
    r += CambiaIdioma(pg.ajustes, FilaMenu("usrbig.gif", "Cambio de Contraseña"_w, 8, "Cambio de Contraseña"_w));
  return r;
}

std::string Estado(const TPagina& pg) {
  const bool todos = pg.Campo("ESTADO") == "T";
  return CambiaIdioma(pg.ajustes, std::string("<select name=\"ESTADO\" aria-label=\"Estado\">") + "<option value=\"P\"" +
                         (todos ? "" : " selected") + ">No Impresos</option>" + "<option value=\"T\"" +
                         (todos ? " selected" : "") + ">Todos</option></select>");
}

std::string Activacion(const TPagina& pg) {
  if (pg.sesion.Usuario.Tipo == TipoUsuario::Web) return {};
  int intentos = 0;
  if (!TryStrToInt(Trim(pg.Campo("INTENTOS")), intentos) || intentos < 0) return {};
  if (intentos > pg.ajustes.MaxIntentos)
    return CambiaIdioma(pg.ajustes, Imagen("activar.gif", "Activar Usuario", "", "ACTIVAR"));
  return CambiaIdioma(pg.ajustes, Imagen("desactivar.gif", "Desactivar Usuario", "", "DESACTIVAR"));
}

// The list filters of the session user: label=condition items joined by "\".
std::string Filtros(const TPagina& pg) {
  const std::string& lista = pg.sesion.Usuario.Filtros;
  const int n = Tipos::NCampos(lista, '\\');
  if (n == 0) return {};
  const std::string elegido = pg.Campo("FILTRO");
  std::string opciones;
  for (int i = 1; i <= n; ++i) {
    const std::string item = Tipos::ExtraeCampo(lista, i, '\\');
    if (item.empty()) continue;
    const std::size_t eq = item.find('=');
    const std::string label = item.substr(0, eq);
    const std::string condicion = eq == std::string::npos ? std::string() : item.substr(eq + 1);
    opciones += "<option value=\"" + Atributo(condicion) + "\"" +
                (SameText(condicion, elegido) ? " selected" : "") + ">" + (label.empty() ? std::string("&nbsp;") : Atributo(label)) +
                "</option>";
  }
  return "<label><B>Fitros </B><select name=\"FILTRO\">" + opciones + "</select></label>";
}

// The filter labels of the group form, one a line.
std::string FiltrosCfg(const TPagina& pg) {
  std::string r;
  const TStringList lineas(pg.Campo("FILTROS"));
  if (!lineas.Empty()) {
    for (const std::string& l : lineas)
      if (!l.empty()) r += Atributo(Tipos::ExtraeCampo(l, 1, '\\')) + "\r\n";
    return r;
  }
  const TStringList parametros(pg.Campo("PARAMETROS"));
  for (std::size_t n = 0; n < parametros.Count(); ++n) {
    const std::string v = parametros.Values("FILTRO" + IntToStr(static_cast<std::int64_t>(n)));
    if (!v.empty()) r += Atributo(Tipos::ExtraeCampo(v, 1, '\\')) + "\r\n";
  }
  return r;
}

}  // namespace

Valor Controles(const TPagina& pg, const std::string& t, const TStringList& p) {
  (void)p;
  const bool automatico = pg.sesion.Usuario.Tipo == TipoUsuario::Automatico;
  if (t == "MENU") return Menu(pg);
  // The ini texts that stand for the buttons of automatic users are HTML by design.
  if (t == "BOTONMENU")
    return CambiaIdioma(pg.ajustes, automatico ? pg.ajustes.PaginaMenu : Imagen("salir.gif", "Menú Principal"_w, "return menu()"));
  if (t == "BOTONSALIR")
    return CambiaIdioma(pg.ajustes, automatico ? pg.ajustes.PaginaSalir : Imagen("salir.gif", "Salir", "salir()"));
  if (t == "BOTONSALIR2") return CambiaIdioma(pg.ajustes, Imagen("Cancela.png", "Salir", "salir()"));
  if (t == "BOTONCONSULTA")
    return pg.Campo("CONSULTA") == "S"
               ? CambiaIdioma(pg.ajustes, Imagen("consulta.gif", "Nueva Consulta", "return consulta()"))
               : std::string();
  // The CSV of the list shown on this page: fetched through the program,
  // which checks the session, under a random name (never the session id).
  if (t == "BOTONCSV") {
    if (!pg.listado.ListaPreparada || pg.listado.ListaRemota || pg.listado.ModoLista == 'A' || pg.listado.ModoLista == 'X') return std::string();
    return " <a href=\"#\" class=\"csv\" onclick=\"return csv('" + Atributo(pg.dm.FicheroCSV()) +
           "')\"><img src=\"../public/images/csv.gif\" border=\"0\" alt=\"CSV\"></a>";
  }
  if (t == "BORRAR" || t == "BORRAR2") {
    if (pg.Campo("MODO").compare(0, 1, "M") != 0) return std::string();
    const char* src = t == "BORRAR" ? "borrar.gif" : "Menos.png";
    return CambiaIdioma(pg.ajustes, Imagen(src, "Eliminar", "return eliminar()", "BORRAR"));
  }
  if (t == "ACTIVACION") return Activacion(pg);
  if (t == "ESTADO") return Estado(pg);
  if (t == "DIAS")
    return "<input type=\"text\" class=\"numero\" name=\"DIAS\" aria-label=\"Días\" maxlength=\"2\" size=\"3\" value=\""_w +
           IntToStr(StrToIntDef(Trim(pg.Campo("DIAS")), 1)) + "\">";
  if (t == "MODO") {
    if (pg.Campo("CODIGO").empty()) return std::string("CREAR");
    const std::string modo = pg.Campo("MODO");
    return modo.empty() ? std::string("MODIFICAR") : Atributo(modo);
  }
  if (t == "LCODIGO")
    return !pg.Campo("CODIGO").empty() && !SameText(pg.Campo("MODO"), "CREAR")
               ? std::string("readonly")
               : std::string();
  if (t == "FILTROS") return Filtros(pg);
  if (t == "FILTROSCFG") return FiltrosCfg(pg);
  return std::nullopt;
}

}  // namespace etiquetas
