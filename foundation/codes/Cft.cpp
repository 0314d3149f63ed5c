/*
 * Opens an enciphered settings text in two layers and returns the inner one. The outer key
 * uncovers a header line, which must carry the expected mark and file key before the body is
 * deciphered with that file key.
 */
#include "foundation/codes/Cft.h"

#include "foundation/codes/Cifra.h"
#include "foundation/codes/Claves.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"

std::string LeeContenidoCft(std::string contenido, const std::string& fileName,
                            std::string_view fileKey) {
  DesCifra(Claves().cft, contenido);
  // Without a CR the header stays empty and fails the "Ctf" test, so the cut at cr + 1 below
  // always has a real position.
  const std::size_t cr = contenido.find('\r');
  const std::string_view cabecera =
      cr == std::string::npos ? std::string_view() : std::string_view(contenido).substr(0, cr);
  if (cabecera.substr(0, 3) != "Ctf")
    throw Exception(Format("¡%s no es un fichero cifra válido!"_w, fileName));
  if (cabecera.substr(3) != fileKey) throw Exception("¡Clave no coincidente!"_w);
  // The body was enciphered on its own, so it must be cut out before deciphering: the cipher's key
  // bits and block layout start at its first byte.
  std::string cuerpo = contenido.substr(cr + 1);
  DesCifra(fileKey, cuerpo);
  return cuerpo;
}

std::string Leefichero(const std::string& fileName, std::string_view fileKey) {
  return LeeContenidoCft(Tipos::StringFromFile(fileName), fileName, fileKey);
}
