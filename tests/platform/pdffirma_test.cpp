/*
 * Signs PDF files with FirmaPdf and checks the results with separate tools: pdfsig for the
 * signature, qpdf and pdfinfo for the document. The tests work in temporary folders with
 * certificates made on the spot, by the shared fixture or, for an expired one, directly with
 * OpenSSL. They cover current and old certificate ciphers, an encrypted input, and failures, which
 * must report the expected code and leave existing files as they were.
 */
#include "platform/pdf/PdfFirma.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <qpdf/qpdf-c.h>

#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "tests/platform/PdfFixtures.h"
#include "tests/platform/PictureFixtures.h"

namespace {

// Certificates are made for each run; their password lives only here.
const char kClave[] = "prueba-firma";

// Returns the path of the certificate file. The options are passed on to choose, for instance, the
// older ciphers.
std::string Certificado(const std::string& dir, const std::string& nombre, const std::string& opciones) {
  return fixtures::Certificado(dir, nombre, opciones, kClave);
}

// A certificate whose validity ended yesterday (the openssl command cannot
// date one in the past).
std::string Caducado(const std::string& dir) {
  EVP_PKEY* key = EVP_RSA_gen(2048);
  X509* x = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(x), 7);
  // Both offsets are seconds from now, 86400 to a day: valid from three days ago until one day
  // ago.
  X509_gmtime_adj(X509_getm_notBefore(x), -3 * 86400);
  X509_gmtime_adj(X509_getm_notAfter(x), -86400);
  X509_set_pubkey(x, key);
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Caducado"), -1, -1, 0);
  // Issuer and subject are the same, so the certificate is signed with its own key. The signature
  // covers the fields set above, so it has to come last.
  X509_set_issuer_name(x, name);
  X509_sign(x, key, EVP_sha256());
  // The zeros leave the ciphers and iteration counts to OpenSSL's defaults.
  PKCS12* p12 = PKCS12_create(kClave, "caducado", key, x, nullptr, 0, 0, 0, 0, 0);
  unsigned char* der = nullptr;
  // With der null, OpenSSL allocates the buffer itself, which is why it is released with
  // OPENSSL_free.
  const int n = i2d_PKCS12(p12, &der);
  const std::string pfx = dir + "caducado.pfx";
  files::WriteWhole(pfx, std::string(reinterpret_cast<char*>(der), static_cast<size_t>(n)));
  OPENSSL_free(der);
  PKCS12_free(p12);
  X509_free(x);
  EVP_PKEY_free(key);
  return pfx;
}

// Signature field name, reason, place and contact, in that order; the accented texts are
// Windows-1252.
const TDatosFirma kDatos{"First Name", "Validación del informe"_w, "Laboratorio Central, Málaga"_w,
                         "calidad@lab.example"};

std::string Firma(const std::string& file, const std::string& extra = "") {
  // -nocert skips the validation of the certificate, which no known authority has issued. Error
  // output is joined in so that it appears when a check fails.
  return fixtures::Run("pdfsig -nocert " + extra + " '" + file + "' 2>&1");
}

}  // namespace

TEST(PdfFirma, CurrentAndOldCertificatesSignTheWholeDocument) {
  fixtures::TempDir dir;
  const std::string entrada = dir.path + "informe.pdf";
  files::WriteWhole(entrada, fixtures::PdfGirado());
  struct Caso {
    const char* nombre;
    const char* opciones;
  };
  const Caso casos[] = {
      {"actual", ""},
      // The ciphers of old certificate files: RC2-40 for the certificate.
      {"antiguo", "-legacy -certpbe PBE-SHA1-RC2-40 -keypbe PBE-SHA1-3DES"},
  };
  for (const Caso& c : casos) {
    const std::string pfx = Certificado(dir.path, c.nombre, c.opciones);
    ASSERT_TRUE(files::FileExists(pfx)) << c.nombre;
    // Confirms that the file really uses RC2-40. Otherwise the old-cipher case could pass without
    // testing anything beyond the first one.
    if (std::string(c.opciones).find("RC2") != std::string::npos) {
      const std::string info = fixtures::Run("openssl pkcs12 -info -legacy -noout -passin pass:" +
                                             std::string(kClave) + " -in '" + pfx + "' 2>&1");
      ASSERT_NE(info.find("pbeWithSHA1And40BitRC2-CBC"), std::string::npos) << info;
    }
    const std::string salida = dir.path + c.nombre + "-firmado.pdf";
    FirmaPdf(entrada, "", salida, pfx, kClave, kDatos);
    const std::string sig = Firma(salida);
    EXPECT_NE(sig.find("Signature Field Name: First Name"), std::string::npos) << c.nombre << sig;
    EXPECT_NE(sig.find("Signature is Valid."), std::string::npos) << c.nombre << sig;
    // The signature covers the whole file, not just a part of it.
    EXPECT_NE(sig.find("Total document signed"), std::string::npos) << c.nombre << sig;
    const std::string check = fixtures::Run("qpdf --check '" + salida + "' 2>&1");
    EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
    // Signing must not add or lose a page; the fixture has four.
    EXPECT_EQ(fixtures::Run("pdfinfo '" + salida + "' | grep Pages"), "Pages:           4\n");
  }
  // Reason, location and contact as written, in Unicode.
  qpdf_data q = qpdf_init();
  qpdf_set_suppress_warnings(q, QPDF_TRUE);
  ASSERT_EQ(qpdf_read(q, (dir.path + "actual-firmado.pdf").c_str(), nullptr), QPDF_SUCCESS);
  // A signature is the value, /V, of a form field, and the form hangs from the document's root.
  qpdf_oh fields = qpdf_oh_get_key(q, qpdf_oh_get_key(q, qpdf_get_root(q), "/AcroForm"), "/Fields");
  ASSERT_EQ(qpdf_oh_get_array_n_items(q, fields), 1);
  qpdf_oh v = qpdf_oh_get_key(q, qpdf_oh_get_array_item(q, fields, 0), "/V");
  // qpdf returns UTF-8, so the Windows-1252 text is converted before comparing. The contact is
  // plain ASCII and needs no conversion.
  EXPECT_STREQ(qpdf_oh_get_utf8_value(q, qpdf_oh_get_key(q, v, "/Reason")), cp1252::ToUtf8(kDatos.Razon).c_str());
  EXPECT_STREQ(qpdf_oh_get_utf8_value(q, qpdf_oh_get_key(q, v, "/Location")), cp1252::ToUtf8(kDatos.Sitio).c_str());
  EXPECT_STREQ(qpdf_oh_get_utf8_value(q, qpdf_oh_get_key(q, v, "/ContactInfo")), kDatos.Contacto.c_str());
  qpdf_cleanup(&q);
}

TEST(PdfFirma, EncryptedDocumentSignsAndStaysEncrypted) {
  fixtures::TempDir dir;
  const std::string plano = dir.path + "plano.pdf", entrada = dir.path + "cifrado.pdf";
  files::WriteWhole(plano, fixtures::PdfGirado());
  // The first password opens the document, the second is the owner's, and 256 is the key length in
  // bits. FirmaPdf is given the first.
  fixtures::Run("qpdf --encrypt intermedia propietario 256 -- '" + plano + "' '" + entrada + "'");
  const std::string pfx = Certificado(dir.path, "actual", "");
  const std::string salida = dir.path + "firmado.pdf";
  FirmaPdf(entrada, "intermedia", salida, pfx, kClave, kDatos);
  const std::string sig = Firma(salida, "-upw intermedia");
  EXPECT_NE(sig.find("Signature is Valid."), std::string::npos) << sig;
  EXPECT_NE(sig.find("Total document signed"), std::string::npos) << sig;
  int status = 0;
  fixtures::Run("pdfinfo '" + salida + "' >/dev/null 2>&1", &status);
  // Without a password pdfinfo must fail, which shows that the signed copy is still encrypted.
  EXPECT_NE(status, 0);
}

TEST(PdfFirma, FailuresRaiseTheirStepAndLeaveTheFilesAsTheyWere) {
  fixtures::TempDir dir;
  const std::string entrada = dir.path + "informe.pdf";
  const std::string pdf = fixtures::PdfGirado();
  files::WriteWhole(entrada, pdf);
  const std::string bueno = Certificado(dir.path, "actual", "");
  const std::string caducado = Caducado(dir.path);
  files::WriteWhole(dir.path + "basura.pfx", "no es un certificado");
  // Half of the document: the end, where a reader looks for the cross-reference table, is missing.
  files::WriteWhole(dir.path + "roto.pdf", pdf.substr(0, pdf.size() / 2));
  struct Caso {
    std::string entrada, pfx, clave;
    int codigo;
  };
  // Each row has one thing wrong. A missing certificate file has its own code, while an unusable
  // one and a wrong password share another; a cut PDF and a missing one also share theirs.
  const Caso casos[] = {
      {entrada, dir.path + "falta.pfx", kClave, EPdfFirma::kCertificadoIlegible},
      {entrada, dir.path + "basura.pfx", kClave, EPdfFirma::kCertificadoNoCarga},
      {entrada, bueno, "otra clave", EPdfFirma::kCertificadoNoCarga},
      {entrada, caducado, kClave, EPdfFirma::kCertificadoCaducado},
      {dir.path + "roto.pdf", bueno, kClave, EPdfFirma::kPdfIlegible},
      {dir.path + "falta.pdf", bueno, kClave, EPdfFirma::kPdfIlegible},
  };
  const std::string salida = dir.path + "salida.pdf";
  // The output already exists, so a failed run that emptied, replaced or removed it would be
  // noticed.
  files::WriteWhole(salida, "anterior");
  for (const Caso& c : casos) {
    // Stays 0 when nothing is thrown.
    int codigo = 0;
    try {
      FirmaPdf(c.entrada, "", salida, c.pfx, c.clave, kDatos);
    } catch (const EPdfFirma& e) {
      codigo = e.Codigo;
      // The message must not reveal the certificate's password.
      EXPECT_EQ(std::string(e.what()).find(kClave), std::string::npos) << e.what();
    }
    EXPECT_EQ(codigo, c.codigo) << c.pfx << " " << c.entrada;
    EXPECT_EQ(files::ReadWhole(salida), "anterior");
  }
  EXPECT_EQ(files::ReadWhole(entrada), pdf);
  // The pattern counts hidden names other than "." and "..", so a leftover temporary file with a
  // leading dot would give more than 0.
  EXPECT_EQ(fixtures::Run("ls -a '" + dir.path + "' | grep -c '^\\.[^.]'"), "0\n");  // no temporary left
}
