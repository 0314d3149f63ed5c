// The listing of a group's published folder (template tag DIR): its plain
// files, newest name first, each a link to the file.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>
#include <vector>

#include "foundation/text/Escapado.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"
#include "web/documents/Documentos.h"
#include "web/lists/Listas.h"

namespace documentos {

bool EsRutaRelativa(const std::string& ruta, std::vector<std::string>& carpetas) {
  carpetas.clear();
  std::string parte;
  for (std::size_t i = 0; i <= ruta.size(); ++i) {
    const char c = i < ruta.size() ? ruta[i] : '/';
    if (c == '/' || c == '\\') {
      if (parte.empty() || parte == "." || parte == "..") return false;
      carpetas.push_back(parte);
      parte.clear();
    } else if (c == ':' || static_cast<unsigned char>(c) < 32) {
      return false;
    } else {
      parte += c;
    }
  }
  return !carpetas.empty();
}

// The group's folder is a relative path of folders inside the site's
// published folder (public/), the only place the web server serves files
// from; any other value (an absolute name, "..", a link that leads out of
// it) lists nothing.
std::string HazDirector(const std::string& directo, const std::string& dirPrograma) {
  std::vector<std::string> carpetas;
  if (!documentos::EsRutaRelativa(directo, carpetas)) {
    if (!directo.empty()) RegLOG().Registra("Carpeta de ficheros no admitida");
    return {};
  }
  std::string ruta, enlace;
  for (const std::string& c : carpetas) {
    ruta += (ruta.empty() ? "" : "/") + c;
    enlace += listas::Codifica(c) + "/";
  }
  std::error_code error;
  const std::filesystem::path publica = std::filesystem::canonical(dirPrograma + "public", error);
  if (error) return {};
  const std::filesystem::path carpeta = std::filesystem::canonical(publica / ruta, error);
  if (error) return {};
  const std::string dentro = publica.string() + "/";
  if (carpeta.string().compare(0, dentro.size(), dentro) != 0) {
    RegLOG().Registra("Carpeta de ficheros fuera de la carpeta publicada");
    return {};
  }
  std::vector<std::string> nombres;
  for (const files::DirEntry& e : files::ListFolder(carpeta.string(), "*"))
    if (e.regular) nombres.push_back(e.name);
  std::sort(nombres.begin(), nombres.end(), std::greater<>());
  std::string r;
  for (const std::string& n : nombres)
    r += "<tr><td><a href=\"../public/" + enlace + listas::Codifica(n) + "\">" + escapa::HTML(n) +
         "</a></td></tr>";
  return r;
}

}  // namespace documentos
