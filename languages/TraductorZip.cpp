// The script function zip: the files that the last dirlist left in the list
// variable list, packed into an archive in the listed folder.
#include "foundation/Log.h"
#include "languages/Traductor.h"
#include "languages/TraductorRutas.h"
#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"
#include "platform/base/Zip.h"

namespace {

std::string En(const std::string& carpeta, const std::string& nombre) {
  if (!nombre.empty() && nombre[0] == '/') return nombre;
  return carpeta.empty() ? nombre : files::IncludeTrailingSlash(carpeta) + nombre;
}

}  // namespace

// The desktop program made the listed folder current while it packed; here
// every name is taken relative to that folder instead, so the process's
// current folder never moves.
void xTraductor::Zip(const std::string& archivo) {
  xVarTexto* lista = Variable("list");
  if (!lista || lista->Escalar || lista->Lista->Empty()) return;
  std::string carpeta;
  if (!lista->Valor.empty() && !RutaScript(lista->Valor, carpeta)) carpeta.clear();

  files::DeleteFile(archivo);
  const std::string destino = En(carpeta, archivo);
  files::DeleteFile(destino);

  const std::string ext = files::ExtractFileExt(archivo);
  std::string nombreZip = archivo;
  if (!ext.empty()) nombreZip = StringReplace(archivo, ext, ".zip", rfIgnoreCase);
  const std::string rutaZip = En(carpeta, nombreZip);

  std::string password;
  if (const xVarTexto* p = Variable("zippassword"); p && p->Escalar) password = p->Valor;

  std::vector<zipfile::Miembro> miembros;
  for (const std::string& linea : *lista->Lista) {
    std::string mascara;
    if (!RutaScript(linea, mascara)) continue;
    const std::string sub = files::ExtractFilePath(mascara);
    for (const files::DirEntry& e : files::ListFolder(En(carpeta, sub), files::ExtractFileName(mascara))) {
      if (!e.regular) continue;
      miembros.push_back({En(carpeta, sub + e.name), sub + e.name});
    }
  }
  zipfile::Crea(rutaZip, miembros, password);

  if (!ext.empty() && !SameText(ext, ".zip") && files::FileExists(rutaZip)) {
    files::DeleteFile(destino);
    files::RenameFile(rutaZip, destino);
  }
}
