// Page tags read from the database: the selects of groups, request-sheet
// models and samples, and the pages of the second page producer (the header
// template and the catalogue bodies). Codes and descriptions were written by
// other users: they go out escaped. Database errors end the page.
#include <vector>

#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "platform/db/Odbc.h"
#include "platform/cgi/PageProducer.h"
#include "platform/base/SysUtils.h"
#include "web/DMVeredadu.h"
#include "web/Etiquetas.h"

namespace etiquetas {

namespace {

using Fila = std::vector<std::string>;

TNucleus& Base(TDMVEREDADU& dm) {
  if (!dm.Nucleus || !dm.Nucleus->Conexion) throw Exception("Sin conexión con la base de datos"_w);
  return *dm.Nucleus;
}

// The rows of a statement, read on the data core's connection.
std::vector<Fila> Filas(TDMVEREDADU& dm, const std::string& sql, const std::string& codigo = {},
                        bool conCodigo = false) {
  odbc::TQuery q(*Base(dm).Conexion);
  q.SetSQL(sql);
  if (conCodigo) q.ParamByName("CODIGO").SetText(codigo);
  q.Open();
  std::vector<Fila> r;
  while (!q.Eof()) {
    Fila f;
    for (std::size_t i = 0; i < q.FieldCount(); ++i) f.push_back(q.Field(i).AsString());
    r.push_back(std::move(f));
    q.Next();
  }
  q.Close();
  return r;
}

// The first column of the first row, or empty.
std::string Dato(TDMVEREDADU& dm, const std::string& sql, const std::string& codigo) {
  const std::vector<Fila> f = Filas(dm, sql, codigo, true);
  return f.empty() || f[0].empty() ? std::string() : f[0][0];
}

std::string Opcion(const std::string& valor, bool selected, const std::string& texto) {
  // An option without a text shows a blank (an empty option is not valid).
  return "<option value=\"" + Atributo(valor) + "\"" + (selected ? " selected" : "") + ">" +
         (texto.empty() ? std::string("&nbsp;") : Atributo(texto)) +
         "</option>";
}

// The options of CODIGO,DESCRIPCION rows, each followed by a blank and CR LF.
std::string Opciones(const std::vector<Fila>& filas, const std::string& actual) {
  std::string r;
  for (const Fila& f : filas) {
    if (f.size() < 2) continue;
    r += Opcion(f[0], !actual.empty() && SameText(f[0], actual), f[1]) + " \r\n";
  }
  return r;
}

std::string CampoGrupo(TDMVEREDADU& dm) {
  std::string grupo = dm.Campos.Values("GRUPO");
  if (grupo.empty()) grupo = dm.Usuario.Grupo;
  const int tipo = dm.Usuario.Tipo;
  if (tipo == 0 || tipo == 2) {
    const std::string desc = Dato(dm, "SELECT DESCRIPCION FROM WEBGRUPOS WHERE CODIGO=:CODIGO", grupo);
    return Atributo(desc) + "<input type=\"hidden\" name=\"GRUPO\" value=\"" + Atributo(grupo) + "\">";
  }
  return "<select name=\"GRUPO\" aria-label=\"Grupo\">\r\n<option value=\"\">&nbsp;</option>\r\n" +
         Opciones(Filas(dm, "SELECT CODIGO,DESCRIPCION FROM WEBGRUPOS ORDER BY CODIGO"), grupo) + CierraSelect();
}

std::string Formularios(TDMVEREDADU& dm) {
  const char* sql = "SELECT DESCRIPCION FROM SCANDEF WHERE CODIGO=:CODIGO";
  const TUSRWEB& u = dm.Usuario;
  std::string r = "<select name=\"FORMULARIO\" aria-label=\"Modelo\">\r\n" + Opcion(u.Modelo1, true, Dato(dm, sql, u.Modelo1));
  if (!u.Modelo3.empty()) r += Opcion(u.Modelo3, false, Dato(dm, sql, u.Modelo3));
  return r + "\r\n</select>\r\n";
}

std::string Modelo(TDMVEREDADU& dm, const TStringList& p) {
  const std::string nombre = p.Count() > 0 ? p[0] : std::string();
  const std::string actual = nombre.empty() ? std::string() : dm.LeeCampo("PARAMETROS", nombre);
  // The id lets the template's label name the list.
  const std::string id = nombre.empty() ? std::string() : " id=\"" + Atributo(nombre) + "\"";
  return "<select name=\"" + Atributo(nombre) + "\"" + id + ">\r\n<option value=\"\">&nbsp;</option>\r\n" +
         Opciones(Filas(dm, "SELECT CODIGO,DESCRIPCION FROM SCANDEF ORDER BY CODIGO"), actual) + CierraSelect();
}

std::string Muestras(TDMVEREDADU& dm) {
  const std::string sql =
      "SELECT CODIGO,DESCRIPCION FROM PRUEBAS WHERE CLASE='@' AND BAJA=" + Base(dm).T3000 +
      " AND SELECCIONABLE IN ('S','R') ORDER BY ORDEN";
  return "<select name=\"MUESTRA\" aria-label=\"Muestra\">\r\n<option value=\"\" selected>&nbsp;</option>\r\n" + Opciones(Filas(dm, sql), "") +
         CierraSelect();
}

// A page of the second page producer, its tags filled by this same handler;
// the header and the catalogue bodies do not nest.
std::string Produce(TDMVEREDADU& dm, const std::string& documento) {
  struct Guarda {
    bool& b;
    ~Guarda() { b = false; }
  } guarda{dm.EnCabeza};
  dm.EnCabeza = true;
  return ProduceContent(documento, [&dm](const std::string& tag, const TStringList& params) {
    return dm.PageProducerHTMLTag(tag, params);
  });
}

std::string CuerpoCat(TDMVEREDADU& dm) {
  const std::string clase = dm.Campos.Values("CLASE");
  const std::string bloque = !clase.empty() && clase[0] == '#' ? "CAT.PER" : "CAT.PRU";
  std::string texto = Dato(dm, "SELECT LIBRE FROM CONSTS WHERE BLOQUE=:CODIGO AND ITEMS='WEB'", bloque);
  if (texto.empty()) return {};
  texto = StringReplace(texto, "[", "<#_", rfReplaceAll);
  texto = StringReplace(texto, "]", ">", rfReplaceAll);
  return Produce(dm, texto);
}

std::string Cabecera(TDMVEREDADU& dm) {
  // A missing header template raises the "No existe" error naming its path.
  return Produce(dm, Tipos::StringFromFile(files::FindIgnoreCase(dm.DirPlantillas, "cabecera.htm")));
}

}  // namespace

Valor Selects(TDMVEREDADU& dm, const std::string& t, const TStringList& p) {
  if (t == "CABECERA" || t == "CUERPOCAT") {
    if (dm.EnCabeza) return std::string();
    return t == "CABECERA" ? Cabecera(dm) : CuerpoCat(dm);
  }
  if (t == "CAMPOGRUPO") return CampoGrupo(dm);
  if (t == "FORMULARIOS") return Formularios(dm);
  if (t == "MODELO") return Modelo(dm, p);
  if (t == "MUESTRAS") return Muestras(dm);
  return std::nullopt;
}

}  // namespace etiquetas
