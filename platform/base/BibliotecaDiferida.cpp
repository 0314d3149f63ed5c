#include "platform/base/BibliotecaDiferida.h"

#include <dlfcn.h>

#include <utility>

#include "platform/text/Cp1252.h"
#include "platform/base/SysUtils.h"

namespace {

std::string Detalle() {
  const char* e = dlerror();
  return e ? std::string(": ") + e : std::string();
}

}  // namespace

BibliotecaDiferida::BibliotecaDiferida(std::string soname) : soname_(std::move(soname)) {}

BibliotecaDiferida::~BibliotecaDiferida() {
  // The library stays mapped (RTLD_NODELETE): handlers it registered with
  // other libraries, and the leak checker's reading of its frames at exit,
  // still find its code.
  if (handle_) dlclose(handle_);
}

void* BibliotecaDiferida::Abierta() {
  if (!handle_) {
    // Bound lazily: the loader resolves each of the library's own calls into
    // its dependencies when it is first made, not all of them now. Binding
    // everything at once cost the qpdf module (with libstdc++ and the
    // gnutls chain) and cairo (with the X libraries) more than any request
    // calls of them. What the program calls is still looked up here, by
    // name, and a function or variable that is missing raises its name (see
    // Simbolo); libraries that Debian builds with BIND_NOW are bound whole
    // all the same.
    handle_ = dlopen(soname_.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle_) throw Exception("No se pudo cargar la biblioteca " + soname_ + Detalle());
  }
  return handle_;
}

void* BibliotecaDiferida::Simbolo(const char* nombre, bool funcion) {
  const std::lock_guard<std::mutex> cerrojo(mutex_);
  void* h = Abierta();
  dlerror();
  void* s = dlsym(h, nombre);
  if (!s)
    throw Exception("La biblioteca " + soname_ + " no tiene " +
                    (funcion ? "la función "_w : std::string("la variable ")) + nombre + Detalle());
  return s;
}
