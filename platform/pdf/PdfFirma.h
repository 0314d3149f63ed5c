// Digital signature of a PDF file with a PKCS#12 (".pfx") certificate: a
// signature field on the first page whose value is a /Sig dictionary with a
// CMS detached signature (adbe.pkcs7.detached) over the whole file but the
// signature itself. PDF readers validate it; anything that rewrites the file
// afterwards breaks it.
#pragma once

#include <string>

#include "platform/base/SysUtils.h"

// A signature that could not be made; Codigo says which step failed.
class EPdfFirma : public Exception {
 public:
  enum Paso {
    kCertificadoIlegible = 2,  // the PFX file cannot be read
    kCertificadoNoCarga = 3,   // not a PKCS#12 file, or a wrong password
    kCertificadoCaducado = 4,  // the certificate is expired or not yet valid
    kPdfIlegible = 5,          // the input PDF cannot be read (or its password is wrong)
    kFirma = 6,                // the signature itself failed
    kEscritura = 7,            // the signed file could not be written
  };
  EPdfFirma(int codigo, const std::string& message) : Exception(message), Codigo(codigo) {}
  int Codigo;
};

struct TDatosFirma {
  std::string Campo;     // name of the signature field
  std::string Razon;     // reason, location and contact of the signer (Windows-1252)
  std::string Sitio;
  std::string Contacto;
};

// Signs `entrada` (opened with `clave` when it is encrypted; an encrypted file
// stays encrypted) into `salida` with the certificate and private key of
// `pfx`. Old PKCS#12 files (RC2-40 and 3DES) load as well as current ones.
// The output is written under a temporary name and renamed into place, with
// the permission bits of the input; on any failure it is left as it was and
// EPdfFirma is raised. Neither password appears in a message.
void FirmaPdf(const std::string& entrada, const std::string& clave, const std::string& salida,
              const std::string& pfx, const std::string& clavePfx, const TDatosFirma& datos);
