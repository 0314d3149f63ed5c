/*
 * Sends one POST through libcurl and gathers the outcome in a Respuesta. Post checks the address,
 * obtains the function table, builds the header list and runs the transfer, during which libcurl
 * calls Recibe for each piece of the body. Recibe and Post share a Recepcion on Post's stack,
 * which carries the size limit in and the overflow flag out. Failures to load the library or
 * complete the exchange are reported in the error field.
 */
#include "platform/net/Http.h"

#include "platform/text/Cp1252.h"
#include "platform/net/CurlApi.h"
#include "platform/base/SysUtils.h"

#include <cctype>

namespace http {
namespace {

struct Recepcion {
  Respuesta* r;
  std::size_t max;
  bool excedido = false;
};

// Returning fewer bytes than offered makes libcurl abort the transfer. A piece that would cross
// the limit is dropped whole: with max 100 and 90 bytes held, 10 more are accepted but 20 are
// refused.
std::size_t Recibe(char* datos, std::size_t size, std::size_t n, void* usuario) {
  auto* rc = static_cast<Recepcion*>(usuario);
  const std::size_t k = size * n;
  if (rc->r->cuerpo.size() + k > rc->max) {
    rc->excedido = true;
    return 0;
  }
  rc->r->cuerpo.append(datos, k);
  ++rc->r->piezas;
  return k;
}

// A line break or NUL would end the header line early; Post leaves such a line out and sends the
// rest.
bool CabeceraValida(const std::string& linea) {
  for (char c : linea)
    if (c == '\r' || c == '\n' || c == '\0') return false;
  return true;
}

}  // namespace

bool EsNombreDeHost(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  for (char c : host) {
    const auto b = static_cast<unsigned char>(c);
    if (!(std::isalnum(b) || c == '.' || c == '-' || c == '_')) return false;
  }
  return true;
}

Respuesta Post(const std::string& host, int puerto, const std::string& ruta,
               const std::vector<std::string>& cabeceras, const std::string& cuerpo, const Limites& limites) {
  Respuesta r;
  if (!EsNombreDeHost(host) || puerto <= 0 || puerto > 65535 || ruta.empty() || ruta[0] != '/') {
    r.error = "Dirección del servicio no válida"_w;
    return r;
  }
  const curlapi::Funciones* curl = nullptr;
  try {
    curl = &curlapi::Curl();
  } catch (const Exception& e) {
    // Like every failure of the exchange, the caller reads it from the answer.
    r.error = e.Message();
    return r;
  }
  CURL* h = curl->easy_init();
  if (!h) {
    r.error = "No se pudo preparar la conexión"_w;
    return r;
  }
  curl_slist* lista = nullptr;
  for (const std::string& c : cabeceras)
    if (CabeceraValida(c)) lista = curl->slist_append(lista, c.c_str());
  // No "100 Continue" round trip: the body follows the headers at once.
  lista = curl->slist_append(lista, "Expect:");
  char error[CURL_ERROR_SIZE] = {0};
  Recepcion rc{&r, limites.maxBytes};
  const std::string url = "http://" + host + ":" + std::to_string(puerto) + ruta;
  curl->easy_setopt(h, CURLOPT_ERRORBUFFER, error);
  curl->easy_setopt(h, CURLOPT_URL, url.c_str());
  curl->easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http");
  // The "*" turns proxies off for every host, including those set in the environment.
  curl->easy_setopt(h, CURLOPT_NOPROXY, "*");
  curl->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl->easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl->easy_setopt(h, CURLOPT_CONNECTTIMEOUT, limites.esperaConexion);
  curl->easy_setopt(h, CURLOPT_TIMEOUT, limites.esperaTotal);
  curl->easy_setopt(h, CURLOPT_POST, 1L);
  // libcurl does not copy this body, so cuerpo must stay alive until the transfer ends. The
  // explicit size lets it contain NUL bytes.
  curl->easy_setopt(h, CURLOPT_POSTFIELDS, cuerpo.data());
  curl->easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(cuerpo.size()));
  curl->easy_setopt(h, CURLOPT_HTTPHEADER, lista);
  curl->easy_setopt(h, CURLOPT_WRITEFUNCTION, Recibe);
  curl->easy_setopt(h, CURLOPT_WRITEDATA, &rc);
  const CURLcode e = curl->easy_perform(h);
  curl->easy_getinfo(h, CURLINFO_RESPONSE_CODE, &r.estado);
  r.excedido = rc.excedido;
  // Tested first because the refusal in Recibe also surfaces as a libcurl write error, which would
  // hide the real cause.
  if (rc.excedido) r.error = "Respuesta mayor que el límite"_w;
  else if (e != CURLE_OK) r.error = error[0] ? error : curl->easy_strerror(e);
  curl->slist_free_all(lista);
  curl->easy_cleanup(h);
  return r;
}

}  // namespace http
