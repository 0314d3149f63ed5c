/*
 * Checks the text that TDMVEREDADU puts in place of each page tag, and which variable names it
 * accepts in formulas. A table row names a tag, its parameters, a step that sets module state
 * through TAccesoModulo, and the exact text expected; one parameterised body runs the rows, each
 * on a module of its own. Lists, dates and the menu have separate tests, because they need
 * builders installed, the current date or a user type with rights. The state must be in place
 * before the tag is asked for, since the answer depends on the session, settings, request fields
 * and list state found at that moment.
 */
#include <gtest/gtest.h>

#include <functional>

#include "foundation/Fechas.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/base/SysUtils.h"
#include "tests/web/AccesoModulo.h"
#include "web/tags/Etiquetas.h"

namespace {

// Parameters as the page producer hands them: one a line.
TStringList P(const std::string& lines) { return TStringList(lines); }

// Asks the module for one tag directly, with no page template around it. Without params the tag
// gets a list built from an empty string, the same as a table row whose params are "".
std::string Tag(TDMVEREDADU& dm, const std::string& tag, const std::string& params = "") {
  return dm.PageProducerHTMLTag(tag, P(params));
}

// One row of the tables below. Members are filled by position, so a new one belongs at the end or
// every row has to change.
struct Caso {
  const char* nombre;
  const char* tag;
  const char* params;
  // May be nullptr, which leaves the std::function empty and tests the tag on a newly built
  // module.
  std::function<void(TDMVEREDADU&)> prepara;
  std::string esperado;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// Caso. A failing row then shows its nombre; the test names themselves carry only the row's index,
// as no name generator is given.
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

class Etiqueta : public testing::TestWithParam<Caso> {};

// Compares the whole text, so a changed attribute order, space or quote in the HTML fails the row.
// Each row builds its own module, so settings made by one row cannot reach the next.
TEST_P(Etiqueta, YieldsItsText) {
  TDMVEREDADU dm;
  // Calling an empty std::function throws std::bad_function_call, hence the check for rows that
  // prepare nothing.
  if (GetParam().prepara) GetParam().prepara(dm);
  EXPECT_EQ(Tag(dm, GetParam().tag, GetParam().params), GetParam().esperado);
}

// Sets one request field, as if the page had sent it. The rows give the name in upper case even
// when the tag is written in lower case, as with _nombre and NOMBRE.
void Campo(TDMVEREDADU& dm, const std::string& name, const std::string& value) { TAccesoModulo::Campos(dm).SetValue(name, value); }

// Tags that give a plain value. NCOLS adds its parameter to the number of entries in DemosL: "3"
// with "DEMO1,DEMO2" gives 5, while "x<y" counts as 0, so one entry gives 1. DEMO takes a single
// digit and only in upper case; DEMO12 must not be read as DEMO1 with something after it. An
// unknown tag gives empty text, not an error. Accented text carries _w both where it is set and
// where it is expected, so that both sides have the same encoding.
INSTANTIATE_TEST_SUITE_P(
    Valores, Etiqueta,
    testing::Values(
        Caso{"unknown", "NADA", "", nullptr, ""},
        Caso{"demo_label", "DEMO1", "", [](TDMVEREDADU& d) { TAccesoModulo::Ajustes(d).EtiquetasDemos[1] = "Médico"_w; }, "Médico"_w},
        Caso{"demo_lower_case_is_unknown", "demo1", "", [](TDMVEREDADU& d) { TAccesoModulo::Ajustes(d).EtiquetasDemos[1] = "X"; }, ""},
        Caso{"demo_two_digits", "DEMO12", "", [](TDMVEREDADU& d) { TAccesoModulo::Ajustes(d).EtiquetasDemos[1] = "X"; }, ""},
        Caso{"extra_without_core", "EXTRA1", "", nullptr, ""},
        Caso{"ncols_with_demographics", "NCOLS", "3", [](TDMVEREDADU& d) { TAccesoModulo::Sesion(d).Usuario.DemosL = "DEMO1,DEMO2"; },
             "5"},
        Caso{"ncols_bare", "NCOLS", "", nullptr, "0"},
        Caso{"ncols_not_a_number", "NCOLS", "x<y", [](TDMVEREDADU& d) { TAccesoModulo::Sesion(d).Usuario.DemosL = "DEMO1"; }, "1"},
        Caso{"user_code_escaped", "usr", "", [](TDMVEREDADU& d) { TAccesoModulo::Sesion(d).Usuario.Codigo = "<script>x</script>"; },
             "&lt;script&gt;x&lt;/script&gt;"},
        Caso{"error_text_escaped", "ERROR", "",
             [](TDMVEREDADU& d) { TAccesoModulo::Respuesta(d).TextoError = "<img src=x onerror=alert(1)> & \"b\""; },
             "&lt;img src=x onerror=alert(1)&gt; &amp; &quot;b&quot;"},
        Caso{"notice_through_replacements", "AVISO", "",
             [](TDMVEREDADU& d) {
               // Each line of Reemplazos is old=new, so the notice "Listo" comes out as "Hecho".
               // The module owns the list through the unique_ptr.
               TAccesoModulo::Ajustes(d).Reemplazos = std::make_unique<TStringList>("Listo=Hecho");
               TAccesoModulo::Respuesta(d).TextoAviso = "Listo";
             },
             "Hecho"},
        Caso{"session_id_in_attribute", "SESIONID", "",
             [](TDMVEREDADU& d) { TAccesoModulo::Sesion(d).Usuario.SesionID = "20240614101500_A\"><b>"; },
             "20240614101500_A&quot;&gt;&lt;b&gt;"},
        Caso{"consulta_field", "CONSULTA", "", [](TDMVEREDADU& d) { Campo(d, "CONSULTA", "<i>S"); }, "<I>S"},
        Caso{"group_description", "DESCGRP", "", [](TDMVEREDADU& d) { TAccesoModulo::Sesion(d).Usuario.DescGrupo = "A & B"; },
             "A &amp; B"},
        Caso{"last_login", "HORA", "", [](TDMVEREDADU& d) { TAccesoModulo::Sesion(d).Usuario.UltimoAcceso = "14/06/2024 10:15"; },
             "14/06/2024 10:15"},
        Caso{"main_page", "LOGINPAG", "", [](TDMVEREDADU& d) { TAccesoModulo::Ajustes(d).PaginaPrincipal = "yrweb"; }, "yrweb"},
        Caso{"sid_without_analysis", "SID", "", nullptr, ""}));

// Tags that give form controls, or nothing when the control does not apply. ESTADO selects "T"
// only for an exact upper-case T, and a lower-case t falls to "P". DIAS accepts " 7" as 7 and
// shows 1 when the field is missing or not a number, so the text of a bad field never reaches the
// value attribute.
INSTANTIATE_TEST_SUITE_P(
    Controles, Etiqueta,
    testing::Values(
        Caso{"estado_lower_case_t", "ESTADO", "", [](TDMVEREDADU& d) { Campo(d, "ESTADO", "t"); },
             "<select name=\"ESTADO\" aria-label=\"Estado\"><option value=\"P\" selected>No Impresos</option>"
             "<option value=\"T\">Todos</option></select>"},
        Caso{"estado_t", "ESTADO", "", [](TDMVEREDADU& d) { Campo(d, "ESTADO", "T"); },
             "<select name=\"ESTADO\" aria-label=\"Estado\"><option value=\"P\">No Impresos</option>"
             "<option value=\"T\" selected>Todos</option></select>"},
        Caso{"dias_default", "DIAS", "", nullptr,
             "<input type=\"text\" class=\"numero\" name=\"DIAS\" aria-label=\"Días\" maxlength=\"2\" size=\"3\" value=\"1\">"_w},
        Caso{"dias_markup_is_not_a_number", "DIAS", "", [](TDMVEREDADU& d) { Campo(d, "DIAS", "\"><script>"); },
             "<input type=\"text\" class=\"numero\" name=\"DIAS\" aria-label=\"Días\" maxlength=\"2\" size=\"3\" value=\"1\">"_w},
        Caso{"dias_seven", "DIAS", "", [](TDMVEREDADU& d) { Campo(d, "DIAS", " 7"); },
             "<input type=\"text\" class=\"numero\" name=\"DIAS\" aria-label=\"Días\" maxlength=\"2\" size=\"3\" value=\"7\">"_w},
        Caso{"boton_menu", "BOTONMENU", "", [](TDMVEREDADU& d) { TAccesoModulo::Sesion(d).Usuario.Tipo = TipoUsuario::Web; },
             "<input type=\"image\" src=\"../public/images/salir.gif\" border=\"0\" alt=\"Menú Principal\" "_w
             "onclick=\"return menu()\">"_w},
        Caso{"boton_menu_automatic_user", "BOTONMENU", "",
             [](TDMVEREDADU& d) {
               // For this user type the menu button is replaced by PaginaMenu, which is configured
               // HTML and is written as it stands, without escaping. The row before shows the
               // usual button for a Web user.
               TAccesoModulo::Sesion(d).Usuario.Tipo = TipoUsuario::Automatico;
               TAccesoModulo::Ajustes(d).PaginaMenu = "<a href=\"/\">Portal</a>";
             },
             "<a href=\"/\">Portal</a>"},
        Caso{"boton_salir", "BOTONSALIR", "", nullptr,
             "<input type=\"image\" src=\"../public/images/salir.gif\" border=\"0\" alt=\"Salir\" "
             "onclick=\"salir()\">"},
        Caso{"boton_salir2", "BOTONSALIR2", "", nullptr,
             "<input type=\"image\" src=\"../public/images/Cancela.png\" border=\"0\" alt=\"Salir\" "
             "onclick=\"salir()\">"},
        Caso{"boton_consulta", "BOTONCONSULTA", "", [](TDMVEREDADU& d) { Campo(d, "CONSULTA", "S"); },
             "<input type=\"image\" src=\"../public/images/consulta.gif\" border=\"0\" alt=\"Nueva Consulta\" "
             "onclick=\"return consulta()\">"},
        Caso{"boton_consulta_needs_exactly_S", "BOTONCONSULTA", "", [](TDMVEREDADU& d) { Campo(d, "CONSULTA", "s"); },
             ""},
        // The list's CSV button: only with a list prepared, never naming the session.
        Caso{"boton_csv_without_list", "BOTONCSV", "", [](TDMVEREDADU& d) { TAccesoModulo::Sesion(d).Usuario.SesionID = "20240614101500_MED1"; },
             ""},
        Caso{"boton_csv_patient_table", "BOTONCSV", "",
             [](TDMVEREDADU& d) {
               // A prepared list is not enough: in mode 'A' the button is still left out. The row
               // before covers the other condition, a session with no list prepared.
               TAccesoModulo::Listado(d).ListaPreparada = true;
               TAccesoModulo::Listado(d).ModoLista = 'A';
             },
             ""},
        Caso{"borrar", "BORRAR", "", [](TDMVEREDADU& d) { Campo(d, "MODO", "MODIFICAR"); },
             "<input type=\"image\" name=\"BORRAR\" src=\"../public/images/borrar.gif\" border=\"0\" "
             "alt=\"Eliminar\" onclick=\"return eliminar()\">"},
        Caso{"borrar2", "BORRAR2", "", [](TDMVEREDADU& d) { Campo(d, "MODO", "M"); },
             "<input type=\"image\" name=\"BORRAR\" src=\"../public/images/Menos.png\" border=\"0\" "
             "alt=\"Eliminar\" onclick=\"return eliminar()\">"},
        Caso{"borrar_when_creating", "BORRAR", "", [](TDMVEREDADU& d) { Campo(d, "MODO", "CREAR"); }, ""},
        Caso{"activacion_plain_user", "ACTIVACION", "",
             [](TDMVEREDADU& d) {
               // Nine attempts would be over the limit, so the empty result can only come from the
               // user type.
               TAccesoModulo::Sesion(d).Usuario.Tipo = TipoUsuario::Web;
               Campo(d, "INTENTOS", "9");
             },
             ""},
        Caso{"activacion_locked", "ACTIVACION", "",
             [](TDMVEREDADU& d) {
               // First value past the limit: 6 attempts count as locked, so the button offered is
               // the one that activates the user.
               TAccesoModulo::Sesion(d).Usuario.Tipo = TipoUsuario::Administrador;
               Campo(d, "INTENTOS", "6");
             },
             "<input type=\"image\" name=\"ACTIVAR\" src=\"../public/images/activar.gif\" border=\"0\" "
             "alt=\"Activar Usuario\">"},
        Caso{"activacion_at_the_limit", "ACTIVACION", "",
             [](TDMVEREDADU& d) {
               // 5 is still within the limit, so the opposite button appears. Together with the
               // row for 6 this fixes the comparison as "more than 5", and it shows that a Grupo
               // user gets the control as well as an Administrador.
               TAccesoModulo::Sesion(d).Usuario.Tipo = TipoUsuario::Grupo;
               Campo(d, "INTENTOS", "5");
             },
             "<input type=\"image\" name=\"DESACTIVAR\" src=\"../public/images/desactivar.gif\" border=\"0\" "
             "alt=\"Desactivar Usuario\">"},
        Caso{"activacion_negative", "ACTIVACION", "",
             [](TDMVEREDADU& d) {
               // A negative count gives neither button, though it is below the limit; a plain "not
               // more than 5" test would offer DESACTIVAR here.
               TAccesoModulo::Sesion(d).Usuario.Tipo = TipoUsuario::Administrador;
               Campo(d, "INTENTOS", "-1");
             },
             ""},
        Caso{"activacion_not_a_number", "ACTIVACION", "",
             [](TDMVEREDADU& d) {
               // Text that is not a number must not be taken as 0, which would lie within the
               // limit and give the DESACTIVAR button.
               TAccesoModulo::Sesion(d).Usuario.Tipo = TipoUsuario::Administrador;
               Campo(d, "INTENTOS", "<b>");
             },
             ""},
        Caso{"modo_new", "MODO", "", nullptr, "CREAR"},
        Caso{"modo_edit", "MODO", "", [](TDMVEREDADU& d) { Campo(d, "CODIGO", "MED1"); }, "MODIFICAR"},
        Caso{"modo_given_escaped", "MODO", "",
             [](TDMVEREDADU& d) {
               // CODIGO alone would give MODIFICAR, as in the row before. A MODO sent with the
               // request wins over that, and since it is request text it comes out escaped.
               Campo(d, "CODIGO", "MED1");
               Campo(d, "MODO", "\"><x");
             },
             "&quot;&gt;&lt;x"},
        Caso{"lcodigo_edit", "LCODIGO", "", [](TDMVEREDADU& d) { Campo(d, "CODIGO", "MED1"); }, "readonly"},
        Caso{"lcodigo_create", "LCODIGO", "",
             [](TDMVEREDADU& d) {
               // With CODIGO alone the code box is readonly; a MODO of creation lifts that, in
               // lower case too.
               Campo(d, "CODIGO", "MED1");
               Campo(d, "MODO", "crear");
             },
             ""},
        Caso{"filtros_none", "FILTROS", "", nullptr, ""},
        Caso{"filtros", "FILTROS", "",
             [](TDMVEREDADU& d) {
               TAccesoModulo::Sesion(d).Usuario.Filtros = "Urgentes=DEMO3='S'\\\\Todos <b>=1=1";
               Campo(d, "FILTRO", "1=1");
             },
             "<label><B>Fitros </B><select name=\"FILTRO\"><option value=\"DEMO3='S'\">Urgentes</option>"
             "<option value=\"1=1\" selected>Todos &lt;b&gt;</option></select></label>"},
        Caso{"filtroscfg_from_lines", "FILTROSCFG", "",
             [](TDMVEREDADU& d) { Campo(d, "FILTROS", "Urgentes\\DEMO3='S'\r\n\r\nA<b>\\x"); },
             "Urgentes\r\nA&lt;b&gt;\r\n"},
        Caso{"filtroscfg_from_parameters", "FILTROSCFG", "",
             [](TDMVEREDADU& d) {
               // Without a FILTROS field the names come from the FILTROn lines of PARAMETROS, and
               // other keys such as MONITOR are passed over. A name runs up to the first
               // backslash, so "Urgentes=" keeps its equals sign. In the row before, the blank
               // line between two filters gives no empty name.
               Campo(d, "PARAMETROS", "FILTRO0=Urgentes=\\DEMO3='S'\\\r\nMONITOR=S\r\nFILTRO1=Hoy\\X");
             },
             "Urgentes=\r\nHoy\r\n"}));

// A leading underscore asks for a request field by name. Some fields are translated: SEXO 2
// becomes Mujer, and FNAC 19700512 is shown as 12/05/1970 unless :E asks for the digits. A DEMO
// field such as "S|Urgente" gives the part before the bar, or the part after it when the first is
// empty. _PARAMETROS looks up the key named in its parameter, in either case; a yes becomes
// "checked", other values are escaped, and a missing key falls back to the field of that name.
INSTANTIATE_TEST_SUITE_P(
    CamposDePeticion, Etiqueta,
    testing::Values(
        Caso{"plain_field_escaped", "_nombre", "",
             [](TDMVEREDADU& d) { Campo(d, "NOMBRE", "<b>Ana</b> & <script>alert(1)</script>"); },
             "<B>Ana</B> &amp; &lt;script&gt;alert(1)&lt;/script&gt;"},
        Caso{"sex_code", "_SEXO", "", [](TDMVEREDADU& d) { Campo(d, "SEXO", "2"); }, "Mujer"},
        Caso{"sex_other", "_SEXO", "", [](TDMVEREDADU& d) { Campo(d, "SEXO", "X"); }, "X"},
        Caso{"birth_date_shown", "_FNAC", "", [](TDMVEREDADU& d) { Campo(d, "FNAC", "19700512"); }, "12/05/1970"},
        Caso{"birth_date_read_back", "_FNAC", ":E", [](TDMVEREDADU& d) { Campo(d, "FNAC", "19700512"); },
             "19700512"},
        Caso{"conversion_letter_any_case", "_FNAC", ":e", [](TDMVEREDADU& d) { Campo(d, "FNAC", "19700512"); },
             "19700512"},
        Caso{"date_conversion_of_garbage", "_FECHA", ":E", [](TDMVEREDADU& d) { Campo(d, "FECHA", "<x>"); }, "0"},
        Caso{"demographic_first_part", "_DEMO3", "", [](TDMVEREDADU& d) { Campo(d, "DEMO3", "S|Urgente"); }, "S"},
        Caso{"demographic_second_part", "_DEMO3", "", [](TDMVEREDADU& d) { Campo(d, "DEMO3", "|Urgente"); },
             "Urgente"},
        Caso{"key_yes_is_checked", "_PARAMETROS", "consulta",
             [](TDMVEREDADU& d) { Campo(d, "PARAMETROS", "CONSULTA=SI\r\nMONITOR=N"); }, "checked"},
        Caso{"key_accented_yes", "_PARAMETROS", "MONITOR",
             [](TDMVEREDADU& d) { Campo(d, "PARAMETROS", "MONITOR=sí"_w); }, "checked"},
        Caso{"key_value_escaped", "_PARAMETROS", "SQLWHERE",
             [](TDMVEREDADU& d) { Campo(d, "PARAMETROS", "SQLWHERE=DEMO0=\"C01\""); }, "DEMO0=&quot;C01&quot;"},
        Caso{"key_falls_back_to_the_field", "_PARAMETROS", "DEMOSL",
             [](TDMVEREDADU& d) { Campo(d, "DEMOSL", "DEMO1"); }, "DEMO1"},
        Caso{"bare_underscore", "_", "x=y", nullptr, ""},
        Caso{"special_field_from_its_builder", "_CLASE", "",
             [](TDMVEREDADU& d) {
               // The builder gets the name without its underscore. It answers only for CLASE, so a
               // wrong name would give empty text and fail the row.
               TAccesoModulo::Listas(d).CamposEspeciales = [](const std::string& n) { return n == "CLASE" ? "Perfil" : ""; };
             },
             "Perfil"}));

// ------------------------------------------------------------------ lists

TEST(Etiquetas, ListsComeFromTheirBuilders) {
  // One module serves the whole test, so the order of the steps matters: each builder is installed
  // just before the tag that needs it, and ModoLista keeps its new value from then on.
  TDMVEREDADU dm;
  EXPECT_EQ(Tag(dm, "LISTA"), "");  // no builder yet: nothing
  TAccesoModulo::Listas(dm).HazListado = [] { return std::string("<tr><td>analisis</td></tr>"); };
  TAccesoModulo::Listas(dm).HazListado2 = [] { return std::string("<tr><td>pacientes</td></tr>"); };
  // Both builders are installed by now, so the text returned tells which one was chosen. ModoLista
  // still has its initial value here, and setting it to 'X' switches the same tag to HazListado2.
  EXPECT_EQ(Tag(dm, "lista"), "<tr><td>analisis</td></tr>");
  TAccesoModulo::Listado(dm).ModoLista = 'X';
  EXPECT_EQ(Tag(dm, "LISTA"), "<tr><td>pacientes</td></tr>");
  std::vector<bool> publicado;
  // Records the flag of each call, because both catalogue tags return the same text and differ
  // only in what they pass: true for LISTACAT, false for LISTACAT2.
  TAccesoModulo::Listas(dm).HazCatalogo = [&](bool p) {
    publicado.push_back(p);
    return std::string("cat");
  };
  EXPECT_EQ(Tag(dm, "LISTACAT"), "cat");
  EXPECT_EQ(Tag(dm, "LISTACAT2"), "cat");
  EXPECT_EQ(publicado, (std::vector<bool>{true, false}));
  // Starts at a value that neither call below passes, so a builder that was not called would be
  // noticed.
  int desplaza = -1;
  TAccesoModulo::Listas(dm).PintaHoja = [&](int d) {
    desplaza = d;
    return std::string("hoja");
  };
  EXPECT_EQ(Tag(dm, "CITACION", "desplaza=12"), "hoja");
  EXPECT_EQ(desplaza, 12);
  // The parameter name is accepted in either case, and an offset that is not a number becomes 0.
  // The 12 left by the call before shows that the 0 was really passed.
  EXPECT_EQ(Tag(dm, "CITACION", "DESPLAZA=x"), "hoja");
  EXPECT_EQ(desplaza, 0);
  TAccesoModulo::Listas(dm).ListaUSR = [] { return std::string("usuarios"); };
  EXPECT_EQ(Tag(dm, "USRLIS"), "usuarios");
  // Installing ListaUSR does not serve the groups tag, which still has no builder and so gives
  // nothing.
  EXPECT_EQ(Tag(dm, "GRUPOSLIS"), "");
}

// FECHA2 is today and FECHA1 seven days earlier: on 14/06/2024 they give 14/06/2024 and
// 07/06/2024. A TDateTime counts in days, so taking 7 from it crosses month ends correctly.
TEST(Etiquetas, LastWeekAndToday) {
  TDMVEREDADU dm;
  EXPECT_EQ(Tag(dm, "FECHA2"), FormatDateTime("dd/mm/yyyy", Date()));
  EXPECT_EQ(Tag(dm, "FECHA1"), FormatDateTime("dd/mm/yyyy", Date() - 7));
}

// ------------------------------------------------------------------ menu

std::string Fila(const char* img, const std::string& alt, int n, const std::string& label) {
  // Builds one expected menu row. The number goes into check(n), which is how the page tells the
  // functions apart, so it belongs to the function and not to the row's position. alt and label
  // are separate because they differ in some rows.
  return "<tr><td><input type=\"image\" src=\"../public/images/" + std::string(img) + "\" border=\"0\" alt=\"" +
         alt + "\" onclick=\"return check(" + std::to_string(n) + ")\"></td><td class=\"letramenu\">" + label +
         "</td></tr>\r\n";
}

// tipo is the numeric user type that TipoDeNumero converts, with -1 for no user. derechos sets all
// five view rights together, so a single right is not tested on its own.
struct MenuCaso {
  const char* nombre;
  int tipo;
  bool derechos;
  std::string esperado;
};

void PrintTo(const MenuCaso& c, std::ostream* os) { *os << c.nombre; }

class MenuPorTipo : public testing::TestWithParam<MenuCaso> {};

TEST_P(MenuPorTipo, RowsOfTheGrantedFunctions) {
  TDMVEREDADU dm;
  TAccesoModulo::Sesion(dm).Usuario.Tipo = TipoDeNumero(GetParam().tipo);
  // The chained assignment gives the five rights the same value; each one that is granted stands
  // for one row of kDerechos.
  TAccesoModulo::Sesion(dm).Usuario.VerConsulta = TAccesoModulo::Sesion(dm).Usuario.VerEstado = TAccesoModulo::Sesion(dm).Usuario.VerMonitor = TAccesoModulo::Sesion(dm).Usuario.VerPeticiones =
      TAccesoModulo::Sesion(dm).Usuario.VerCatalogo = GetParam().derechos;
  EXPECT_EQ(Tag(dm, "menu"), GetParam().esperado);
}

// The five rows that depend on rights, in the order the menu must show them. The whole menu is
// compared as one string, so the order counts as much as the texts.
const std::string kDerechos =
    Fila("consultabig.gif", "Consulta de Resultados", 1, "Consulta de Resultados") +
    Fila("estadobig.gif", "Estado de Análisis"_w, 2, "Descarga de Informes") +
    Fila("monitorbig.gif", "Monitorización de Resultados"_w, 3, "Monitorización de Resultados"_w) +
    Fila("peticionesbig.gif", "Solicitud de Análisis"_w, 4, "Solicitud de Análisis"_w) +
    Fila("labobig.gif", "Catálogo de Laboratorio"_w, 5, "Catálogo del Laboratorio"_w);

// The last rows depend on the user type, not on the rights: the plain user and the group have no
// rights here and still get theirs. Function 7 manages users and function 8 changes the user's own
// password; both use the same image. Types 3 and 4 get the five granted rows and nothing after
// them.
INSTANTIATE_TEST_SUITE_P(
    Etiquetas, MenuPorTipo,
    testing::Values(
        MenuCaso{"plain_user", 0, false, Fila("usrbig.gif", "Cambio de Contraseña"_w, 8, "Cambio de Contraseña"_w)},
        MenuCaso{"administrator", 1, true,
                 kDerechos + Fila("centrosbig.gif", "Configuración Centros"_w, 6, "Grupos") +
                     Fila("usrbig.gif", "Configuración de Usuarios"_w, 7, "Usuarios")},
        MenuCaso{"group", 2, false, Fila("usrbig.gif", "Configuración de Usuarios"_w, 7, "Usuarios")},
        MenuCaso{"directory_user", 3, true, kDerechos}, MenuCaso{"automatic_user", 4, true, kDerechos},
        MenuCaso{"nobody", -1, false, ""}));

// Replacements apply to the texts of the menu, except for the row of the user's own folder, where
// "Ficheros" must survive the pair Ficheros=Archivos.
TEST(Etiquetas, MenuOwnFolderRowIsNotReplaced) {
  TDMVEREDADU dm;
  TAccesoModulo::Sesion(dm).Usuario.Tipo = TipoUsuario::Directorio;
  TAccesoModulo::Sesion(dm).Usuario.Directo = "informes/c01";
  TAccesoModulo::Ajustes(dm).Reemplazos = std::make_unique<TStringList>("Ficheros=Archivos\r\nUsuarios=Cuentas");
  EXPECT_EQ(Tag(dm, "MENU"), Fila("centrosbig.gif", "Importación ficheros"_w, 0, "Ficheros"));
  // Second half, with the same replacements still set: the users row does change, both in its alt
  // text and in its label. This shows that the pairs were active, so the unchanged folder row was
  // not for lack of them.
  TAccesoModulo::Sesion(dm).Usuario.Tipo = TipoUsuario::Grupo;
  TAccesoModulo::Sesion(dm).Usuario.Directo.clear();
  EXPECT_EQ(Tag(dm, "MENU"), Fila("usrbig.gif", "Configuración de Cuentas"_w, 7, "Cuentas"));
}

// ------------------------------------------------------------------ formula variables

TEST(Etiquetas, FormulaVariablesAreTheDemographicColumnsAndTheDate) {
  TDMVEREDADU dm;
  TFormula f;
  // An accepted name comes back exactly as written, so "fecha" stays in lower case.
  for (const char* ok : {"DEMO0", "DEMO9", "FECHA", "fecha"}) {
    bool existe = true;
    EXPECT_EQ(dm.FLAVariable(f, ok, existe), ok);
    EXPECT_TRUE(existe) << ok;
  }
  for (const char* bad : {"demo1", "DEMO10", "DEMO", "DEMO-1", "DEMO 1", "DEMO$5", "EXTRA1", "PID", ""}) {
    // Starts as true so that the call itself has to clear it. The rejected names are near misses:
    // lower case, two digits, no digit, or a sign, space or $ before the digit. PID is refused
    // although it is a well-formed name, because only the listed columns may be used.
    bool existe = true;
    EXPECT_EQ(dm.FLAVariable(f, bad, existe), "") << bad;
    EXPECT_FALSE(existe) << bad;
  }
}

TEST(Etiquetas, AccessConditionFormattedAsSql) {
  TDMVEREDADU dm;
  TFormula fla;
  fla.Tipo = tfLogica;
  fla.Formato = tfSQL;
  // The formula asks the module about each variable it meets, so the handler must be in place
  // before Formatea runs. It holds dm by reference; dm is declared first and therefore outlives
  // fla.
  fla.OnVariable = [&dm](TFormula& s, const std::string& v, bool& e) { return dm.FLAVariable(s, v, e); };
  fla.Formula = "DEMO0=\"C01\" & FECHA>20240101";
  fla.Formatea();
  EXPECT_EQ(fla.Error, 0) << fla.getMensaje();
  // Only the presence of both column names is checked, which leaves the exact SQL layout free to
  // change.
  EXPECT_NE(fla.Resultado.find("DEMO0"), std::string::npos) << fla.Resultado;
  EXPECT_NE(fla.Resultado.find("FECHA"), std::string::npos) << fla.Resultado;
  // The same object is used again with a variable the module refuses. The refusal has to surface
  // as an error of the formula, so that a condition on another column does not pass as valid.
  fla.Formula = "PID=\"1\"";
  fla.Formatea();
  EXPECT_NE(fla.Error, 0);
}

}  // namespace
