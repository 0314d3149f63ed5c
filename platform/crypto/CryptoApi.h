// libcrypto as the key derivation, the mail client and the PDF signer use it:
// opened when one of them first needs it (BibliotecaDiferida), its functions
// typed by OpenSSL's headers. Random names read the kernel's source and MD5 is
// computed in Digest.cpp, so most requests never load it.
#pragma once

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

namespace cryptoapi {

struct Funciones {
  decltype(&::EVP_sha256) sha256;
  decltype(&::PKCS5_PBKDF2_HMAC) PBKDF2_HMAC;
  decltype(&::EVP_EncodeBlock) EncodeBlock;
  decltype(&::ERR_get_error) ERR_get_error;
  decltype(&::ERR_error_string_n) ERR_error_string_n;
  decltype(&::ERR_clear_error) ERR_clear_error;
  decltype(&::OSSL_PROVIDER_load) PROVIDER_load;
  decltype(&::BIO_new_mem_buf) BIO_new_mem_buf;
  decltype(&::BIO_free) BIO_free;
  decltype(&::d2i_PKCS12_bio) d2i_PKCS12_bio;
  decltype(&::PKCS12_parse) PKCS12_parse;
  decltype(&::PKCS12_free) PKCS12_free;
  decltype(&::EVP_PKEY_free) EVP_PKEY_free;
  decltype(&::X509_free) X509_free;
  decltype(&::OPENSSL_sk_pop_free) sk_pop_free;
  decltype(&::X509_cmp_current_time) X509_cmp_current_time;
  decltype(&::X509_get0_notAfter) X509_get0_notAfter;
  decltype(&::X509_get0_notBefore) X509_get0_notBefore;
  decltype(&::CMS_sign) CMS_sign;
  decltype(&::CMS_ContentInfo_free) CMS_ContentInfo_free;
  decltype(&::i2d_CMS_ContentInfo) i2d_CMS_ContentInfo;
  decltype(&::CRYPTO_free) CRYPTO_free;
};

// Loads libcrypto on the first call; raises Exception naming the library when
// it or one of these functions is missing.
const Funciones& Crypto();

}  // namespace cryptoapi
