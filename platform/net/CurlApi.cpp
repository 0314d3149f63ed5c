/*
 * Resolves the libcurl functions into one table on first use and hands callers the same table by
 * reference afterwards.
 */
#include "platform/net/CurlApi.h"

#include "platform/base/BibliotecaDiferida.h"

namespace curlapi {
namespace {

// The library object is static so that it outlives this call, since the pointers in the returned
// table lead into it.
Funciones Carga() {
  static BibliotecaDiferida libcurl(YR_SONAME_CURL);
  return Funciones{
      .easy_init = DIFERIDA_FUNCION(libcurl, curl_easy_init),
      .easy_setopt = DIFERIDA_FUNCION(libcurl, curl_easy_setopt),
      .easy_perform = DIFERIDA_FUNCION(libcurl, curl_easy_perform),
      .easy_getinfo = DIFERIDA_FUNCION(libcurl, curl_easy_getinfo),
      .easy_strerror = DIFERIDA_FUNCION(libcurl, curl_easy_strerror),
      .easy_cleanup = DIFERIDA_FUNCION(libcurl, curl_easy_cleanup),
      .slist_append = DIFERIDA_FUNCION(libcurl, curl_slist_append),
      .slist_free_all = DIFERIDA_FUNCION(libcurl, curl_slist_free_all),
  };
}

}  // namespace

const Funciones& Curl() {
  // A failed load is tried again by the next caller.
  static const Funciones funciones = Carga();
  return funciones;
}

}  // namespace curlapi
