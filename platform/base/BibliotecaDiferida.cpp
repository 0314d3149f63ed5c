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
    // Every symbol is bound now, so that a library that does not fit fails
    // here with a message instead of at a later call.
    handle_ = dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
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
