// Page tags read from the database: the selects of groups, request-sheet
// models and samples, and the pages of the second page producer (the header
// template and the catalogue bodies). Codes and descriptions were written by
// other users: they go out escaped. Database errors end the page.
#include <vector>

#include "foundation/Tipos.h"
#include "labcore/Nucleus.h"
#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "platform/db/Odbc.h"
#include "platform/cgi/PageProducer.h"
#include "platform/base/SysUtils.h"
#include "web/tags/Etiquetas.h"
#include "web/session/Fichero.h"

namespace etiquetas {

namespace {

using Fila = std::vector<std::string>;

TNucleus& Base(const TPagina& pg) {
  if (!pg.nucleus || !pg.nucleus->Conexion) throw Exception("Sin conexión con la base de datos"_w);
  return *pg.nucleus;
}

// The rows of a statement, read on the data core's connection.
std::vector<Fila> Filas(const TPagina& pg, const std::string& sql, const std::string& codigo = {},
                        bool conCodigo = false) {
  odbc::TQuery q(*Base(pg).Conexion);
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
std::string Dato(const TPagina& pg, const std::string& sql, const std::string& codigo) {
  const std::vector<Fila> f = Filas(pg, sql, codigo, true);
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

std::string CampoGrupo(const TPagina& pg) {
  std::string grupo = pg.Campo("GRUPO");
  if (grupo.empty()) grupo = pg.sesion.Usuario.Grupo;
  const TipoUsuario tipo = pg.sesion.Usuario.Tipo;
  if (tipo == TipoUsuario::Web || tipo == TipoUsuario::Grupo) {
    const std::string desc = Dato(pg, "SELECT DESCRIPCION FROM WEBGRUPOS WHERE CODIGO=:CODIGO", grupo);
    return Atributo(desc) + "<input type=\"hidden\" name=\"GRUPO\" value=\"" + Atributo(grupo) + "\">";
  }
  return "<select name=\"GRUPO\" aria-label=\"Grupo\">\r\n<option value=\"\">&nbsp;</option>\r\n" +
         Opciones(Filas(pg, "SELECT CODIGO,DESCRIPCION FROM WEBGRUPOS ORDER BY CODIGO"), grupo) + CierraSelect();
}

std::string Formularios(const TPagina& pg) {
  const char* sql = "SELECT DESCRIPCION FROM SCANDEF WHERE CODIGO=:CODIGO";
  const TUSRWEB& u = pg.sesion.Usuario;
  std::string r = "<select name=\"FORMULARIO\" aria-label=\"Modelo\">\r\n" + Opcion(u.Modelo1, true, Dato(pg, sql, u.Modelo1));
  if (!u.Modelo3.empty()) r += Opcion(u.Modelo3, false, Dato(pg, sql, u.Modelo3));
  return r + "\r\n</select>\r\n";
}

std::string Modelo(const TPagina& pg, const TStringList& p) {
  const std::string nombre = p.Count() > 0 ? p[0] : std::string();
  const std::string actual = nombre.empty() ? std::string() : CampoMostrado(sesion::CamposDecididos(pg.Campos(), pg.sesion), pg.listas, "PARAMETROS", nombre);
  // The id lets the template's label name the list.
  const std::string id = nombre.empty() ? std::string() : " id=\"" + Atributo(nombre) + "\"";
  return "<select name=\"" + Atributo(nombre) + "\"" + id + ">\r\n<option value=\"\">&nbsp;</option>\r\n" +
         Opciones(Filas(pg, "SELECT CODIGO,DESCRIPCION FROM SCANDEF ORDER BY CODIGO"), actual) + CierraSelect();
}

std::string Muestras(const TPagina& pg) {
  const std::string sql =
      "SELECT CODIGO,DESCRIPCION FROM PRUEBAS WHERE CLASE='@' AND BAJA=" + Base(pg).T3000 +
      " AND SELECCIONABLE IN ('S','R') ORDER BY ORDEN";
  return "<select name=\"MUESTRA\" aria-label=\"Muestra\">\r\n<option value=\"\" selected>&nbsp;</option>\r\n" + Opciones(Filas(pg, sql), "") +
         CierraSelect();
}

// The documents of the second page producer: the catalogue body of the
// request's class (its "[NAME]" marks become field tags) and the header.
std::string CuerpoCat(const TPagina& pg) {
  const std::string clase = pg.Campo("CLASE");
  const std::string bloque = !clase.empty() && clase[0] == '#' ? "CAT.PER" : "CAT.PRU";
  std::string texto = Dato(pg, "SELECT LIBRE FROM CONSTS WHERE BLOQUE=:CODIGO AND ITEMS='WEB'", bloque);
  if (texto.empty()) return {};
  texto = StringReplace(texto, "[", "<#_", rfReplaceAll);
  return StringReplace(texto, "]", ">", rfReplaceAll);
}

std::string Cabecera(const TPagina& pg) {
  // A missing header template raises the "No existe" error naming its path.
  return Tipos::StringFromFile(files::FindIgnoreCase(pg.ajustes.DirPlantillas, "cabecera.htm"));
}

}  // namespace

Valor Selects(const TPagina& pg, const std::string& t, const TStringList& p) {
  if (t == "CABECERA" || t == "CUERPOCAT") {
    return pg.dm.ProduceAnidada([&] { return t == "CABECERA" ? Cabecera(pg) : CuerpoCat(pg); });
  }
  if (t == "CAMPOGRUPO") return CampoGrupo(pg);
  if (t == "FORMULARIOS") return Formularios(pg);
  if (t == "MODELO") return Modelo(pg, p);
  if (t == "MUESTRAS") return Muestras(pg);
  return std::nullopt;
}

}  // namespace etiquetas


