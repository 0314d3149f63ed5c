/*
 * Writes an archive through libzip, called by way of a table of function pointers that is filled
 * on first use. Crea opens the archive, adds each member as a source with its name and, given a
 * password, its encryption, and then closes it; the closing is what writes the archive. A libzip
 * failure goes to Falla, and the unique_ptr then discards the archive if it was opened.
 */
#include "platform/base/Zip.h"

#include <zip.h>

#include <memory>

#include "platform/base/BibliotecaDiferida.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"

namespace zipfile {

namespace {

// libzip, opened when the process writes its first archive.
struct Funciones {
  decltype(&zip_open) open;
  decltype(&zip_error_init_with_code) error_init_with_code;
  decltype(&zip_error_strerror) error_strerror;
  decltype(&zip_error_fini) error_fini;
  decltype(&zip_source_file) source_file;
  decltype(&zip_source_free) source_free;
  decltype(&zip_file_add) file_add;
  decltype(&zip_file_set_encryption) file_set_encryption;
  decltype(&zip_strerror) strerror;
  decltype(&zip_close) close;
  decltype(&zip_discard) discard;
};

Funciones Carga() {
  static BibliotecaDiferida libzip(YR_SONAME_ZIP);
  return Funciones{
      .open = DIFERIDA_FUNCION(libzip, zip_open),
      .error_init_with_code = DIFERIDA_FUNCION(libzip, zip_error_init_with_code),
      .error_strerror = DIFERIDA_FUNCION(libzip, zip_error_strerror),
      .error_fini = DIFERIDA_FUNCION(libzip, zip_error_fini),
      .source_file = DIFERIDA_FUNCION(libzip, zip_source_file),
      .source_free = DIFERIDA_FUNCION(libzip, zip_source_free),
      .file_add = DIFERIDA_FUNCION(libzip, zip_file_add),
      .file_set_encryption = DIFERIDA_FUNCION(libzip, zip_file_set_encryption),
      .strerror = DIFERIDA_FUNCION(libzip, zip_strerror),
      .close = DIFERIDA_FUNCION(libzip, zip_close),
      .discard = DIFERIDA_FUNCION(libzip, zip_discard),
  };
}

const Funciones& Zip() {
  // Runs Carga once; if that throws, nothing is kept and the next call tries again.
  static const Funciones funciones = Carga();
  return funciones;
}

struct Descarta {
  void operator()(zip_t* z) const { Zip().discard(z); }
};

[[noreturn]] void Falla(const std::string& archivo, const std::string& causa) {
  throw EInOutError(Format("No pudimos crear %s: %s", archivo, causa));
}

}  // namespace

void Crea(const std::string& archivo, const std::vector<Miembro>& miembros, const std::string& password) {
  const Funciones* zip = nullptr;
  try {
    zip = &Zip();
  } catch (const Exception& e) {
    Falla(archivo, e.Message());
  }
  const Funciones& f = *zip;
  int err = 0;
  std::unique_ptr<zip_t, Descarta> z(f.open(archivo.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err));
  if (!z) {
    zip_error_t e;
    f.error_init_with_code(&e, err);
    // Copied before error_fini, which releases the text along with the error.
    const std::string causa = f.error_strerror(&e);
    f.error_fini(&e);
    Falla(archivo, causa);
  }
  const std::string clave = cp1252::ToUtf8(password);
  for (const Miembro& m : miembros) {
    zip_source_t* src = f.source_file(z.get(), m.fichero.c_str(), 0, -1);
    if (!src) Falla(archivo, f.strerror(z.get()));
    const std::string nombre = cp1252::ToUtf8(m.nombre);
    // When two members have the same name, the later one takes the earlier one's place.
    const zip_int64_t i = f.file_add(z.get(), nombre.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (i < 0) {
      // The archive owns the source only once it has been added; after a failure it must be freed
      // here.
      f.source_free(src);
      Falla(archivo, f.strerror(z.get()));
    }
    if (!clave.empty() &&
        f.file_set_encryption(z.get(), static_cast<zip_uint64_t>(i), ZIP_EM_AES_256, clave.c_str()) < 0)
      Falla(archivo, f.strerror(z.get()));
  }
  // On failure zip_close leaves the archive open, so its message can be read and Descarta still
  // frees it; on success the pointer must be released or it would be freed twice.
  if (f.close(z.get()) < 0) Falla(archivo, f.strerror(z.get()));
  (void)z.release();  // zip_close freed it
}

}  // namespace zipfile
