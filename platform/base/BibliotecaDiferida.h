// A shared library that the program opens only when a request first needs
// it. Every request is a new process, and the dynamic loader's work before
// main() grows with each linked library: the libraries that few requests use
// (mail, the remote HTTP service, the directory, zip archives, SOAP answers)
// are therefore not linked but opened by their soname on first use, once per
// process, and their functions looked up by name with the type of their
// declaration in the library's own header:
//
//     static BibliotecaDiferida curl(YR_SONAME_CURL);
//     auto* init = DIFERIDA_FUNCION(curl, curl_easy_init);  // decltype(&curl_easy_init)
//
// A library or a function that is not there raises Exception naming it.
#pragma once

#include <mutex>
#include <string>
#include <type_traits>

class BibliotecaDiferida {
 public:
  explicit BibliotecaDiferida(std::string soname);
  ~BibliotecaDiferida();
  BibliotecaDiferida(const BibliotecaDiferida&) = delete;
  BibliotecaDiferida& operator=(const BibliotecaDiferida&) = delete;

  const std::string& Soname() const { return soname_; }

  // The function `nombre` of the library, of the function type F.
  template <class F>
  F* Funcion(const char* nombre) {
    static_assert(std::is_function_v<F>, "Funcion takes a function type: decltype(f)");
    return reinterpret_cast<F*>(Simbolo(nombre, true));
  }

  // The variable `nombre` of the library, of the type T.
  template <class T>
  T& Variable(const char* nombre) {
    static_assert(!std::is_function_v<T>, "Variable takes an object type");
    return *static_cast<T*>(Simbolo(nombre, false));
  }

 private:
  void* Simbolo(const char* nombre, bool funcion);
  void* Abierta();

  std::string soname_;
  std::mutex mutex_;
  void* handle_ = nullptr;
};

// The library's function of that name, typed by its declaration.
#define DIFERIDA_FUNCION(biblioteca, nombre) (biblioteca).Funcion<decltype(::nombre)>(#nombre)
