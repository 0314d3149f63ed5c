/*
 * Fills page files from the program's folder by plain text replacement: the check box first, then
 * each placeholder in the order given.
 */
#include "web/portal/Paginas.h"

#include "foundation/text/Escapado.h"
#include "foundation/Tipos.h"
#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"

namespace portal {

std::string PaginaPortal(const TAjustes& ajustes, const std::string& fichero, const Valores& valores,
                         bool publicidad) {
  std::string pagina = Tipos::StringFromFile(files::FindIgnoreCase(ajustes.DirPrograma, fichero));
  // The registration form's choice of the laboratory's mail, kept as it was.
  pagina = StringReplace(pagina, "[PUBLI]",
                         std::string("<input type=\"checkbox\" name=\"PUBLI\" value=\"X\"") +
                             (publicidad ? " checked" : "") + ">",
                         rfReplaceAll);
  for (const auto& [marca, valor] : valores) {
    const std::string v = marca == "[LISTA]" ? valor : escapa::HTML(valor);
    std::size_t p = 0;
    while ((p = pagina.find(marca, p)) != std::string::npos) {
      pagina.replace(p, marca.size(), v);
      // The search goes on behind the inserted text, so a value that contains its own mark cannot
      // loop: a mark at 10 replaced by "123" continues at 13.
      p += v.size();
    }
  }
  return pagina;
}

std::string PaginaPortalO(const TAjustes& ajustes, const std::string& fichero, const std::string& antigua,
                          const Valores& valores) {
  // The site's own file is preferred when it exists; otherwise `antigua` is filled with the same
  // values.
  const bool propia = files::FileExists(files::FindIgnoreCase(ajustes.DirPrograma, fichero));
  return PaginaPortal(ajustes, propia ? fichero : antigua, valores);
}

}  // namespace portal
