#include "platform/base/BibliotecaDiferida.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/text/Cp1252.h"
#include "platform/base/SysUtils.h"

namespace {

// Whether the process has the library mapped, without loading it.
bool Cargada(const char* soname) {
  void* h = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

std::string MensajeDe(const std::function<void()>& accion) {
  try {
    accion();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(sin excepción)"_w;
}

}  // namespace

TEST(BibliotecaDiferida, OpensTheLibraryAtTheFirstLookupAndGivesTypedFunctions) {
  // The tests, like the program, do not link libcurl: only a lookup maps it.
  ASSERT_FALSE(Cargada(YR_SONAME_CURL));
  {
    BibliotecaDiferida libcurl(YR_SONAME_CURL);
    EXPECT_EQ(libcurl.Soname(), YR_SONAME_CURL);
    EXPECT_FALSE(Cargada(YR_SONAME_CURL));
    auto* info = DIFERIDA_FUNCION(libcurl, curl_version_info);
    EXPECT_TRUE(Cargada(YR_SONAME_CURL));
    const curl_version_info_data* datos = info(CURLVERSION_NOW);
    ASSERT_NE(datos, nullptr);
    EXPECT_EQ(datos->version_num, static_cast<unsigned>(LIBCURL_VERSION_NUM));
    EXPECT_STREQ(datos->version, LIBCURL_VERSION);
    EXPECT_EQ(DIFERIDA_FUNCION(libcurl, curl_version_info), info);
    const std::string version = DIFERIDA_FUNCION(libcurl, curl_version)();
    EXPECT_EQ(version.rfind("libcurl/" LIBCURL_VERSION, 0), 0u) << version;
  }
  // Handlers the library registered elsewhere still find its code.
  EXPECT_TRUE(Cargada(YR_SONAME_CURL));
}

TEST(BibliotecaDiferida, MissingLibrariesAndFunctionsRaiseTheirNames) {
  BibliotecaDiferida nada("libyrweb-no-existe.so.9");
  BibliotecaDiferida libcurl(YR_SONAME_CURL);
  const struct {
    std::function<void()> accion;
    std::string mensaje;
  } casos[] = {
      {[&] { nada.Funcion<void()>("curl_version"); }, "No se pudo cargar la biblioteca libyrweb-no-existe.so.9: "},
      // Asked again, the library is looked for again and is still missing.
      {[&] { nada.Funcion<void()>("curl_version"); }, "No se pudo cargar la biblioteca libyrweb-no-existe.so.9: "},
      {[&] { libcurl.Funcion<void()>("curl_no_existe"); },
       std::string("La biblioteca ") + YR_SONAME_CURL + " no tiene la función curl_no_existe: "_w},
      {[&] { libcurl.Variable<int>("curl_no_existe"); },
       std::string("La biblioteca ") + YR_SONAME_CURL + " no tiene la variable curl_no_existe: "},
  };
  for (const auto& c : casos) {
    const std::string m = MensajeDe(c.accion);
    EXPECT_EQ(m.rfind(c.mensaje, 0), 0u) << m;
    // The loader's own text follows as a detail.
    EXPECT_GT(m.size(), c.mensaje.size()) << m;
  }
}

TEST(BibliotecaDiferida, VariablesOfTheLibrary) {
  // libxml2 keeps its deallocator in a variable, the C library's free unless
  // a program sets another.
  BibliotecaDiferida libxml2(YR_SONAME_XML2);
  using Libera = void (*)(void*);
  EXPECT_EQ(libxml2.Variable<Libera>("xmlFree"), &std::free);
}
