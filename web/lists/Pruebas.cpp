// The requested tests of an analysis as labels with its description as hint,
// that open the catalogue entry of each test for sessions that may open it.
#include <cctype>

#include "foundation/Tipos.h"
#include "labcore/Nucleus.h"
#include "platform/base/SysUtils.h"
#include "web/lists/Celdas.h"
#include "web/lists/Pruebas.h"

namespace {

// A test code inside a script string: letters, digits and a few marks only.
bool CodigoSimple(const std::string& c) {
  if (c.empty()) return false;
  for (char ch : c)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-' && ch != '_' && ch != '.' && ch != '@')
      return false;
  return true;
}

}  // namespace

std::string listas::LeeDescPRU(TNucleus& n, Descripciones& leidas, const std::string& clave) {
  const auto hay = leidas.find(clave);
  if (hay != leidas.end()) return hay->second;
  const std::size_t arroba = clave.find('@');
  const std::string prueba = clave.substr(0, arroba);
  const std::string muestra = arroba == std::string::npos ? std::string() : clave.substr(arroba + 1);
  const std::string sql = "SELECT CODIGO,DESCRIPCION FROM PRUEBAS WHERE CODIGO=:CODIGO AND BAJA=" + n.T3000;
  auto descripcion = [&](const std::string& codigo) {
    const TStringList fila = n.LeeRegistro(sql, false, {Param("CODIGO", codigo)});
    return fila.Values("DESCRIPCION");
  };
  std::string r = descripcion(prueba);
  if (!muestra.empty()) r += " en " + descripcion(muestra);
  if (Trim(r).empty() || Trim(r) == "en") r = clave + " no encontrado";
  leidas[clave] = r;
  return r;
}

// The codes open the catalogue entry only for sessions that may open it
// (`ayuda`).
std::string listas::HazPruebas(TNucleus& n, Descripciones& leidas, bool ayuda, const std::string& pruebas) {
  if (n.TipoWeb == "NoPruebas") return "&nbsp;";
  std::string r;
  // The "\\"-separated items in one pass; the first empty one ends the list.
  for (std::size_t inicio = 0; inicio < pruebas.size();) {
    std::size_t fin = pruebas.find('\\', inicio);
    if (fin == std::string::npos) fin = pruebas.size();
    const std::string item = pruebas.substr(inicio, fin - inicio);
    inicio = fin + 1;
    if (item.empty()) break;
    if (item[0] != '+') continue;
    const std::string clave = item.substr(1);
    const std::string codigo = clave.substr(0, clave.find('@'));
    std::string span = "<span class=\"pruebas\"";
    if (ayuda && CodigoSimple(codigo))
      span += " onmouseout=\"unresalta()\" onmouseover=\"resalta()\" onclick=\"VisualizaPrueba('" + codigo + "')\"";
    span += " title=\"" + listas::Html(LeeDescPRU(n, leidas, clave)) + "\">" + listas::Html(clave) + "</span>";
    if (!r.empty()) r += " , ";
    r += span;
  }
  return r;
}
