// The listing of a group's published folder (template tag DIR): its plain
// files, newest name first, each a link to the file.
#include <algorithm>
#include <functional>

#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "web/Etiquetas.h"
#include "web/DMVeredadu.h"
#include "web/documentos/Documentos.h"
#include "web/lists/Listas.h"

namespace documentos {

bool EsCarpetaSimple(const std::string& nombre) {
  if (nombre.empty() || nombre == "." || nombre == "..") return false;
  for (char c : nombre) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || u < 32) return false;
  }
  return true;
}

std::string Escapa(const std::string& v) { return etiquetas::EscapaHTML(v); }


}  // namespace documentos

// The group's folder is a bare folder name inside the site's published folder
// (public/), the only place the web server serves files from; any other value
// (a path, "..", an absolute name) lists nothing.
std::string TDMVEREDADU::HazDirector() {
  const std::string& carpeta = Usuario.Directo;
  if (!documentos::EsCarpetaSimple(carpeta)) {
    if (!carpeta.empty()) RegLOG().Registra("Carpeta de ficheros no admitida");
    return {};
  }
  std::vector<std::string> nombres;
  for (const files::DirEntry& e : files::ListFolder(DirPrograma + "public/" + carpeta, "*"))
    if (e.regular) nombres.push_back(e.name);
  std::sort(nombres.begin(), nombres.end(), std::greater<>());
  std::string r;
  for (const std::string& n : nombres)
    r += "<tr><td><a href=\"../public/" + listas::Codifica(carpeta) + "/" + listas::Codifica(n) +
         "\">" + documentos::Escapa(n) + "</a></td></tr>";
  return r;
}
