// libcurl as the mail and HTTP clients use it: opened when one of them first
// needs it (BibliotecaDiferida), its functions typed by curl.h.
#pragma once

#include <curl/curl.h>

namespace curlapi {

struct Funciones {
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_setopt) easy_setopt;  // variadic, as declared
  decltype(&curl_easy_perform) easy_perform;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_strerror) easy_strerror;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_slist_append) slist_append;
  decltype(&curl_slist_free_all) slist_free_all;
};

// Loads libcurl on the first call; raises Exception naming the library when
// it or one of these functions is missing.
const Funciones& Curl();

}  // namespace curlapi
