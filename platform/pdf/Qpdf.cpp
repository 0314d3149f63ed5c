/*
 * Locates the module beside the running executable and hands out its function table, fetched and
 * version-checked once per process.
 */
#include "platform/pdf/Qpdf.h"

#include "platform/base/BibliotecaDiferida.h"
#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"

namespace modqpdf {

std::string RutaModulo() {
  const std::string programa = files::ProgramPath();
  // Never a bare name, which the dynamic loader would look for elsewhere.
  if (programa.empty()) throw Exception("No se pudo cargar la biblioteca " YR_MODULO_QPDF ": el programa no sabe su carpeta");
  return files::ExtractFilePath(programa) + YR_MODULO_QPDF;
}

namespace {

const Funciones& Tabla(BibliotecaDiferida& modulo) {
  const Funciones* f = DIFERIDA_FUNCION(modulo, yr_qpdf_funciones)();
  if (!f || f->version != kVersion)
    throw Exception("La biblioteca " + modulo.Soname() + " no es de esta versión del programa"_w);
  return *f;
}

}  // namespace

const Funciones& Qpdf() {
  // Both statics are initialised in this order at the first call; an initialiser that throws is
  // run again at the next call.
  static BibliotecaDiferida modulo(RutaModulo());
  static const Funciones& tabla = Tabla(modulo);
  return tabla;
}

}  // namespace modqpdf
