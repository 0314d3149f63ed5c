/*
 * Builds one table of typed pointers to the libcrypto functions the program calls, looked up at
 * run time. Crypto() fills the table through Carga on first use and then gives every caller a
 * reference to the same object, which nobody frees. Threads that arrive during the first load wait
 * for it to finish.
 */
#include "platform/crypto/CryptoApi.h"

#include "platform/base/BibliotecaDiferida.h"

namespace cryptoapi {
namespace {

Funciones Carga() {
  // Static, so that the library object outlives this call: the pointers returned lead into the
  // library. If a lookup below raises, the object stays constructed and the next try uses it
  // again.
  static BibliotecaDiferida libcrypto(YR_SONAME_CRYPTO);
  return Funciones{
      .sha256 = DIFERIDA_FUNCION(libcrypto, EVP_sha256),
      .PBKDF2_HMAC = DIFERIDA_FUNCION(libcrypto, PKCS5_PBKDF2_HMAC),
      .EncodeBlock = DIFERIDA_FUNCION(libcrypto, EVP_EncodeBlock),
      .ERR_get_error = DIFERIDA_FUNCION(libcrypto, ERR_get_error),
      .ERR_error_string_n = DIFERIDA_FUNCION(libcrypto, ERR_error_string_n),
      .ERR_clear_error = DIFERIDA_FUNCION(libcrypto, ERR_clear_error),
      .PROVIDER_load = DIFERIDA_FUNCION(libcrypto, OSSL_PROVIDER_load),
      .BIO_new_mem_buf = DIFERIDA_FUNCION(libcrypto, BIO_new_mem_buf),
      .BIO_free = DIFERIDA_FUNCION(libcrypto, BIO_free),
      .d2i_PKCS12_bio = DIFERIDA_FUNCION(libcrypto, d2i_PKCS12_bio),
      .PKCS12_parse = DIFERIDA_FUNCION(libcrypto, PKCS12_parse),
      .PKCS12_free = DIFERIDA_FUNCION(libcrypto, PKCS12_free),
      .EVP_PKEY_free = DIFERIDA_FUNCION(libcrypto, EVP_PKEY_free),
      .X509_free = DIFERIDA_FUNCION(libcrypto, X509_free),
      .sk_pop_free = DIFERIDA_FUNCION(libcrypto, OPENSSL_sk_pop_free),
      .X509_cmp_current_time = DIFERIDA_FUNCION(libcrypto, X509_cmp_current_time),
      .X509_get0_notAfter = DIFERIDA_FUNCION(libcrypto, X509_get0_notAfter),
      .X509_get0_notBefore = DIFERIDA_FUNCION(libcrypto, X509_get0_notBefore),
      .CMS_sign = DIFERIDA_FUNCION(libcrypto, CMS_sign),
      .CMS_ContentInfo_free = DIFERIDA_FUNCION(libcrypto, CMS_ContentInfo_free),
      .i2d_CMS_ContentInfo = DIFERIDA_FUNCION(libcrypto, i2d_CMS_ContentInfo),
      .CRYPTO_free = DIFERIDA_FUNCION(libcrypto, CRYPTO_free),
  };
}

}  // namespace

const Funciones& Crypto() {
  // A failed load is tried again by the next caller.
  static const Funciones funciones = Carga();
  return funciones;
}

}  // namespace cryptoapi
