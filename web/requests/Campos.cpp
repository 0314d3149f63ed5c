// Computed request fields of the catalogue and request pages, and the input
// element of a request field on the request sheet.
#include "web/requests/Solicitudes.h"

#include <cstdio>

#include "foundation/Fechas.h"
#include "foundation/Tipos.h"
#include "labcore/results/Referencias.h"
#include "platform/text/Cp1252.h"
#include "platform/text/StringList.h"
#include "platform/base/SysUtils.h"
#include "labcore/Nucleus.h"
#include "web/Fila.h"
#include "web/catalogue/Catalogo.h"

namespace {

using catalogo::Html;

// The query has to select DESCRIPCION. Its first row counts, and no row gives "".
std::string Descripcion(TNucleus& n, const std::string& sql, const Parametros& p) {
  TFila f(n, sql, p);
  return f.Existe() ? f.Texto("DESCRIPCION") : std::string();
}

// Finds the text of a tube. If its parameters name an ALICUOTA, the tube of that code takes its
// place, and an EXTERNA text in the parameters of the tube finally used wins over the description.
std::string Tubo(TNucleus& n, const std::string& codigo) {
  const std::string sql = "SELECT DESCRIPCION,PARAMETROS FROM TUBOS WHERE CODIGO=:CODIGO";
  std::string descripcion, parametros;
  auto lee = [&](const std::string& c) {
    TFila f(n, sql, {Param("CODIGO", c)});
    descripcion = f.Texto("DESCRIPCION");
    parametros = f.Texto("PARAMETROS");
  };
  lee(codigo);
  const std::string alicuota = Trim(TStringList(parametros).Values("ALICUOTA"));
  // One step is followed and no more: an ALICUOTA in the second tube is not looked at, so two
  // tubes that name each other cause no endless loop. "<Ninguno>" stands for no aliquot.
  if (!alicuota.empty() && alicuota != "<Ninguno>") lee(alicuota);
  // `parametros` is parsed again because the second read may have replaced it.
  const std::string externa = TStringList(parametros).Values("EXTERNA");
  return externa.empty() ? descripcion : externa;
}

// A catalogue entry is a profile when its class begins with "#".
bool EsPerfil(const TStringList& campos) { return campos.Values("CLASE").rfind('#', 0) == 0; }

// Builds the component table of a profile, with a row for each filled line of ITEMS. The field
// name can carry the header colours: "COMPO:#FFFFCC:#333333" gives the background and then the
// letters, and a missing part falls back to white or black.
std::string Componentes(const TStringList& campos, TNucleus& n, const std::string& nombre) {
  // Only a profile has components: a test's ITEMS are its reference ranges.
  if (!EsPerfil(campos)) return {};
  std::string fondo = Tipos::ExtraeCampo(nombre, 2, ':');
  std::string letra = Tipos::ExtraeCampo(nombre, 3, ':');
  if (fondo.empty()) fondo = "#FFFFFF";
  if (letra.empty()) letra = "#000000";
  const std::string colores = " bgcolor=\"" + Html(fondo) + "\" color=\"" + Html(letra) + "\"";
  std::string r = "<table border=\"1\" cellpadding=\"3\" cellspacing=\"0\">\r\n";
  r += "<tr" + colores + "><td align=\"center\" colspan=\"4\">Componentes</td></tr>";
  r += "<tr" + colores + "><td>Tipo</td><td>Código</td><td>Muestra</td><td>Descripción</td></tr>"_w;
  const TStringList items(campos.Values("ITEMS"));
  const std::string sql = "SELECT DESCRIPCION,CLASE FROM PRUEBAS WHERE CODIGO=:CODIGO AND BAJA=" + n.T3000;
  for (const std::string& item : items) {
    const std::string clave = Trim(item);
    if (clave.empty()) continue;
    // An item is a test code with an optional sample after "@": "GLU@SUE" gives GLU and SUE.
    // Without "@" the position is npos, so substr takes the whole item as the code.
    const std::size_t arroba = clave.find('@');
    const std::string codigo = clave.substr(0, arroba);
    const std::string muestra = arroba == std::string::npos ? std::string() : clave.substr(arroba + 1);
    std::string descripcion, clase;
    {
      // The block closes this query before the sample is looked up on the same nucleus.
      TFila f(n, sql, {Param("CODIGO", codigo)});
      descripcion = f.Texto("DESCRIPCION");
      clase = f.Texto("CLASE");
    }
    // Samples are entries of PRUEBAS as well, so the same query finds their name, and the text
    // becomes for instance "Glucosa en Suero".
    if (!muestra.empty()) descripcion += " en " + Descripcion(n, sql, {Param("CODIGO", muestra)});
    r += "<tr><td><input type=\"image\" src=\"../public/images/" + catalogo::IconoClase(clase, "cero") +
         ".gif\" alt=\"" + Html("Ficha de " + codigo) + "\" onclick=\"return verprueba('" + catalogo::EnScript(codigo) +
         "')\"></td><td>" + Html(codigo) +
         "</td><td>" + Html(muestra) + "</td><td><a href=\"#" + Html(codigo) + "\">" + Html(descripcion) +
         "</a></td></tr>\r\n";
  }
  return r + "</table>\r\n";
}

// The value posted joins code and description with a hyphen, as in "01-Urgente", whereas TipoCampo
// splits the value it receives at a bar.
std::string Opcion(const std::string& codigo, const std::string& descripcion, bool elegida) {
  return "<option value=\"" + Html(codigo + "-" + descripcion) + "\"" + (elegida ? " selected" : "") + ">" +
         Html(descripcion) + "</option>";
}

}  // namespace

namespace solicitudes {

// Gives the text of a catalogue field that is computed instead of copied from a column, or "" for
// a name it does not know. The result is finished HTML, so escaping it again would show the tags.
std::string CamposEspeciales(TNucleus* n, const TStringList& campos, const std::string& nombre) {
  // These are the fields that query the database. A new field that uses `n` has to be added here,
  // because the check below is what keeps the null pointer from being dereferenced; CLASE and
  // VALREF work from `campos` alone.
  const bool base = nombre == "SECCION" || nombre == "TUBO" || nombre == "MUESTRA" || nombre.compare(0, 5, "COMPO") == 0;
  // Without the database (a page of the set-up errors) those fields have no text.
  if (base && !n) return {};
  const std::string t3000 = n ? n->T3000 : std::string();
  if (nombre == "SECCION")
    return Html(Descripcion(*n,
                            "SELECT DESCRIPCION FROM SECCION WHERE SECCION1=:S1 AND SECCION2=:S2 AND SECCION3=:S3 "
                            "AND BAJA=" + t3000,
                            {Param("S1", campos.Values("SECCION1")), Param("S2", campos.Values("SECCION2")),
                             Param("S3", campos.Values("SECCION3"))}));
  if (nombre == "TUBO") return Html(Tubo(*n, campos.Values("TUBO")));
  if (nombre == "MUESTRA")
    return Html(Descripcion(*n,
                            "SELECT DESCRIPCION FROM PRUEBAS WHERE CODIGO=:CODIGO AND CLASE='@' AND BAJA=" + t3000,
                            {Param("CODIGO", campos.Values("MUESTRA"))}));
  if (nombre == "CLASE") {
    const std::string c = campos.Values("CLASE");
    // The first character decides, so "#A" is a profile just as "#" is. An empty class becomes the
    // null character, matches none of the cases and gives "".
    const char k = c.empty() ? '\0' : c[0];
    if (k == '#') return "Perfil";
    if (k == '1') return "Prueba";
    if (k == '@') return "Tipo de Muestra";
    return {};
  }
  // The ITEMS of a profile are its components, shown by the COMPO field, so they must not be
  // printed as reference values.
  if (nombre == "VALREF" && EsPerfil(campos)) return {};
  if (nombre == "VALREF") return "<code>" + Tipos::TrataHTML(Tipos::TextoPato("X", "", campos.Values("ITEMS"))) + "</code>";
  if (nombre.compare(0, 5, "COMPO") == 0) return Componentes(campos, *n, nombre);
  return {};
}

// Chooses the input element by field name: radio button, hidden field, plain text or, for
// demographic fields, what the code list `codigos` calls for. The special names are tested first,
// so the demographic part at the end sees nothing but DEMO fields with a number.
std::string TipoCampo(TNucleus* nucleus, const TAjustes& ajustes, const std::string& campo, const std::string& valor,
                      const std::string& codigos, int ancho) {
  // A width of 0 means the default of 92, which FNAC takes whatever was asked. The factor turns it
  // into ex units: 92 * 0.16 = 14.72, written as "14.7ex".
  const int w = ancho == 0 || campo == "FNAC" ? 92 : ancho;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(w) * 0.16);
  const std::string nombre = Html(campo);
  // The sheet's captions stand beside the fields, not in labels: each field
  // carries its name for a screen reader.
  std::string rotulo = campo;
  // Demographic fields 0 to 9 take their caption from the settings and 10 to 14 from the nucleus.
  // Where that caption is empty, or there is no nucleus for the second range, the field name stays
  // as the label.
  if (campo == "PID") rotulo = "Nº Historia"_w;
  else if (campo == "APE1") rotulo = "Primer apellido";
  else if (campo == "APE2") rotulo = "Segundo apellido";
  else if (campo == "NOMBRE") rotulo = "Nombre";
  else if (campo == "FNAC") rotulo = "Fecha de nacimiento";
  else if (campo == "FECHA") rotulo = "Fecha";
  else if (campo == "EDAD") rotulo = "Edad";
  else if (campo == "HOMBRE") rotulo = "Hombre";
  else if (campo == "MUJER") rotulo = "Mujer";
  else if (const int d = Tipos::DemoCampo(campo); d >= 0 && d <= 9 && !ajustes.EtiquetasDemos[static_cast<std::size_t>(d)].empty())
    rotulo = ajustes.EtiquetasDemos[static_cast<std::size_t>(d)];
  else if (d >= 10 && d <= 14 && nucleus && !nucleus->DEMO[static_cast<std::size_t>(d)].empty())
    rotulo = nucleus->DEMO[static_cast<std::size_t>(d)];
  const std::string accesible = " aria-label=\"" + Html(rotulo) + "\"";
  const std::string estilo = std::string(" style=\"font-size:100%;width:") + buf + "ex\"" + accesible;
  // Both buttons share the name SEXO, so the browser lets one be chosen and posts H or M. The
  // stored value may be a letter, a digit or the word: "2" marks MUJER and leaves HOMBRE clear.
  if (campo == "HOMBRE" || campo == "MUJER") {
    const bool hombre = campo == "HOMBRE";
    const bool marca = hombre ? (valor == "H" || valor == "1" || SameText(valor, "HOMBRE"))
                              : (valor == "M" || valor == "2" || SameText(valor, "MUJER"));
    return std::string("<input type=\"radio\" name=\"SEXO\"") + accesible + " value=\"" + (hombre ? "H" : "M") + "\"" +
           (marca ? " checked" : "") + ">";
  }
  if (campo == "CITA") return "<input type=\"hidden\" name=\"CITA\" value=\"" + Html(valor) + "\">" + Html(valor);
  const int demo = Tipos::DemoCampo(campo);
  bool esDemo = demo >= 0 && demo <= 14 && campo.size() > 4;
  // What follows the first four characters must be digits throughout: "DEMO7" passes, while
  // "DEMO7X" is treated as an ordinary text field.
  for (std::size_t i = 4; esDemo && i < campo.size(); ++i) esDemo = campo[i] >= '0' && campo[i] <= '9';
  if (!esDemo) {
    const bool fecha = campo == "FECHA" || campo == "FNAC";
    std::string v = valor;
    int n = 0;
    // An integer date above 0 is shown as day, month and year; other text, such as a date already
    // written out, stays as it came.
    if (fecha && TryStrToInt(Trim(v), n) && n > 0) v = FechaToDDMMAAAA(n);
    std::string r = "<input type=\"text\"" + estilo + " name=\"" + nombre + "\" value=\"" + Html(v) + "\"";
    if (fecha || campo == "EDAD") r += " class=\"numero\"";
    if (campo == "FECHA") r += " onkeydown=\"FechaActual()\"";
    if (fecha) r += " maxlength=\"10\"";
    return r + ">";
  }
  // The value holds the code and then its description, so "03|Diabetes" gives "03" to compare with
  // the options.
  const std::string actual = Tipos::ExtraeCampo(valor, 1, '|');
  const std::string lista = Trim(codigos);
  if (lista.empty()) return "<input type=\"text\"" + estilo + " name=\"" + nombre + "\" value=\"" + Html(valor) + "\">";
  // From here on the nucleus is dereferenced, so a caller without one has to pass an empty code
  // list.
  const std::string sql = "SELECT CODIGO,DESCRIPCION FROM CODIGOS WHERE BLOQUE=:BLOQUE AND CODIGO=:CODIGO";
  if (lista == "*") {
    // The full list starts with a blank option, so the field can be left unfilled; the restricted
    // list further down has none.
    std::string r = "<select name=\"" + nombre + "\"" + accesible + "><option value=\"\">&nbsp;</option>";
    for (TFila f(*nucleus, "SELECT CODIGO,DESCRIPCION FROM CODIGOS WHERE BLOQUE=:BLOQUE ORDER BY CODIGO",
                 {Param("BLOQUE", campo)});
         f.Existe(); f.Siguiente())
      r += Opcion(f.Texto("CODIGO"), f.Texto("DESCRIPCION"), f.Texto("CODIGO") == actual);
    return r + "</select>\r\n";
  }
  const int n = Tipos::NCampos(lista, ',');
  // A single code leaves nothing to choose: it is posted by a hidden field and its description
  // shown as text, whatever `valor` held.
  if (n == 1) {
    const std::string descripcion = Descripcion(*nucleus, sql, {Param("BLOQUE", campo), Param("CODIGO", lista)});
    return "<input type=\"hidden\" name=\"" + nombre + "\" value=\"" + Html(lista + "|" + descripcion) + "\"> " +
           Html(descripcion);
  }
  std::string r = "<select name=\"" + nombre + "\"" + accesible + ">";
  for (int i = 1; i <= n; ++i) {
    const std::string codigo = Trim(Tipos::ExtraeCampo(lista, i, ','));
    const std::string descripcion = Descripcion(*nucleus, sql, {Param("BLOQUE", campo), Param("CODIGO", codigo)});
    // Without a current value the first code is preselected. With the list "01,02" and the value
    // "02|Urgente" the second option is marked.
    r += Opcion(codigo, descripcion, actual.empty() ? i == 1 : codigo == actual);
  }
  return r + "</select>\r\n";
}

}  // namespace solicitudes
