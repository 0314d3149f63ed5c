/*
 * Writes a zip archive from files on disk, encrypting the members when a password is given. Crea
 * opens the archive, registers the members and closes it; libzip reads the files only in
 * zip_close, so they must stay in place until then. Errors leave through Falla, and the Descarta
 * deleter then drops the pending changes.
 */
#include "platform/Zip.h"

#include <zip.h>

#include <memory>

#include "platform/Cp1252.h"
#include "platform/Format.h"
#include "platform/SysUtils.h"

namespace zipfile {

namespace {

struct Descarta {
  void operator()(zip_t* z) const { zip_discard(z); }
};

[[noreturn]] void Falla(const std::string& archivo, const std::string& causa) {
  throw EInOutError(Format("No pudimos crear %s: %s", archivo, causa));
}

}  // namespace

void Crea(const std::string& archivo, const std::vector<Miembro>& miembros, const std::string& password) {
  int err = 0;
  std::unique_ptr<zip_t, Descarta> z(zip_open(archivo.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err));
  if (!z) {
    zip_error_t e;
    zip_error_init_with_code(&e, err);
    const std::string causa = zip_error_strerror(&e);
    zip_error_fini(&e);
    Falla(archivo, causa);
  }
  const std::string clave = cp1252::ToUtf8(password);
  for (const Miembro& m : miembros) {
    zip_source_t* src = zip_source_file(z.get(), m.fichero.c_str(), 0, -1);
    if (!src) Falla(archivo, zip_strerror(z.get()));
    const std::string nombre = cp1252::ToUtf8(m.nombre);
    const zip_int64_t i = zip_file_add(z.get(), nombre.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (i < 0) {
      // zip_file_add takes over src only when it succeeds.
      zip_source_free(src);
      Falla(archivo, zip_strerror(z.get()));
    }
    if (!clave.empty() &&
        zip_file_set_encryption(z.get(), static_cast<zip_uint64_t>(i), ZIP_EM_AES_256, clave.c_str()) < 0)
      Falla(archivo, zip_strerror(z.get()));
  }
  // A failed zip_close leaves the handle open, so z keeps it and discards it during the throw.
  if (zip_close(z.get()) < 0) Falla(archivo, zip_strerror(z.get()));
  (void)z.release();  // zip_close freed it
}

}  // namespace zipfile
