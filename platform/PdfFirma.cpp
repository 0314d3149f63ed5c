/*
 * Adds an invisible signature to a PDF, using the key and certificate of a PKCS#12 file. FirmaPdf
 * checks the certificate first, then ConCampoVacio rewrites the document in memory with fixed-size
 * placeholders for the range and the signature. FirmaPdf next fills in the range, signs everything
 * outside the signature's hole and puts the result into the hole. Both patches must keep the
 * length of the text, or the measured offsets and the PDF's cross-reference table would no longer
 * match. The output file is written last, and failures are thrown as EPdfFirma with a code for the
 * stage.
 */
#include "platform/PdfFirma.h"

#include <sys/stat.h>

// The C interface of qpdf: its C++ headers do not compile with Clang 14 in C++20.
#include <qpdf/qpdf-c.h>

#include <ctime>
#include <memory>

#include "platform/Cp1252.h"
#include "platform/CryptoApi.h"
#include "platform/Files.h"

namespace {

// libcrypto, opened at the first signature of the process.
const cryptoapi::Funciones& Ssl() { return cryptoapi::Crypto(); }

// Bytes kept for the CMS signature in /Contents (written as twice as many
// hexadecimal digits): room for the signer's certificate and a chain of a few.
constexpr std::size_t kFirmaMax = 16384;
// Ten digits in each of three places, so that any offset of up to ten digits fits when the real
// range replaces them.
const std::string kRangoProvisional = "1111111111";

// One deleter for all the C handles, with the overload chosen by pointer type, so each is released
// on every exit, exceptions included.
struct Libera {
  void operator()(PKCS12* p) const { Ssl().PKCS12_free(p); }
  void operator()(EVP_PKEY* p) const { Ssl().EVP_PKEY_free(p); }
  void operator()(X509* p) const { Ssl().X509_free(p); }
  // Frees the certificates in the stack as well as the stack itself.
  void operator()(STACK_OF(X509) * p) const {
    Ssl().sk_pop_free(reinterpret_cast<OPENSSL_STACK*>(p), reinterpret_cast<OPENSSL_sk_freefunc>(Ssl().X509_free));
  }
  void operator()(BIO* p) const { Ssl().BIO_free(p); }
  void operator()(CMS_ContentInfo* p) const { Ssl().CMS_ContentInfo_free(p); }
  void operator()(qpdf_data q) const { qpdf_cleanup(&q); }
};
template <class T>
using Propio = std::unique_ptr<T, Libera>;

// Empties the library's error queue into one line. FirmaPdf clears the queue at its start so that
// older errors do not show up here.
std::string ErrorSsl() {
  std::string out;
  char buf[256];
  while (unsigned long e = Ssl().ERR_get_error()) {
    Ssl().ERR_error_string_n(e, buf, sizeof buf);
    if (!out.empty()) out += "; ";
    out += buf;
  }
  return out.empty() ? "sin detalle" : out;
}

// Old PKCS#12 files are enciphered with RC2-40, which only the legacy provider
// has; loading it switches off the implicit default provider, so both are
// loaded, once per process.
void CargaProveedores() {
  // The static initialiser runs once, even when several threads arrive together.
  static const bool cargados = [] {
    Ssl().PROVIDER_load(nullptr, "legacy");
    Ssl().PROVIDER_load(nullptr, "default");
    return true;
  }();
  (void)cargados;
}

std::string Hex(const unsigned char* p, std::size_t n) {
  static const char d[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    out += d[p[i] >> 4];
    out += d[p[i] & 15];
  }
  return out;
}

// The time is UTC, which the closing Z declares.
std::string FechaPdf() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  gmtime_r(&now, &t);
  char buf[32];
  std::strftime(buf, sizeof buf, "D:%Y%m%d%H%M%SZ", &t);
  return buf;
}

void Reemplaza(qpdf_data q, qpdf_oh dict, const char* key, qpdf_oh value) {
  qpdf_oh_replace_key(q, dict, key, value);
}

qpdf_oh Texto(qpdf_data q, const std::string& text1252) {
  return qpdf_oh_new_unicode_string(q, cp1252::ToUtf8(text1252).c_str());
}

// The document with an empty signature field: /ByteRange and /Contents are
// placeholders that are filled in once the file's bytes are known.
std::string ConCampoVacio(const std::string& entrada, const std::string& clave, const TDatosFirma& datos) {
  Propio<_qpdf_data> pq(qpdf_init());
  qpdf_data q = pq.get();
  qpdf_set_suppress_warnings(q, QPDF_TRUE);
  // Always throws, so the code after a call to it runs only when the step went well.
  auto falla = [&](const std::string& paso) {
    std::string msg = "PDF: no pudimos " + paso + " " + entrada;
    if (qpdf_has_error(q)) msg += std::string(": ") + qpdf_get_error_full_text(q, qpdf_get_error(q));
    else if (qpdf_more_warnings(q)) msg += ": fichero con errores";
    throw EPdfFirma(EPdfFirma::kPdfIlegible, msg);
  };
  // qpdf repairs damaged files and only warns, so a warning counts as a failure here: a repaired
  // document is not signed.
  if ((qpdf_read(q, entrada.c_str(), clave.empty() ? nullptr : clave.c_str()) & QPDF_ERRORS) ||
      qpdf_more_warnings(q))
    falla("leer");
  if (qpdf_get_num_pages(q) < 1) falla("leer las p\341ginas de");

  qpdf_oh sig = qpdf_oh_new_dictionary(q);
  Reemplaza(q, sig, "/Type", qpdf_oh_new_name(q, "/Sig"));
  Reemplaza(q, sig, "/Filter", qpdf_oh_new_name(q, "/Adobe.PPKLite"));
  Reemplaza(q, sig, "/SubFilter", qpdf_oh_new_name(q, "/adbe.pkcs7.detached"));
  // The first number of the range is really 0, as signing starts at the first byte; the other
  // three are placeholders.
  qpdf_oh rango = qpdf_oh_new_array(q);
  qpdf_oh_append_item(q, rango, qpdf_oh_new_integer(q, 0));
  for (int i = 0; i < 3; ++i)
    qpdf_oh_append_item(q, rango, qpdf_oh_new_integer(q, std::stoll(kRangoProvisional)));
  Reemplaza(q, sig, "/ByteRange", rango);
  // qpdf writes this binary string as hexadecimal zeros between angle brackets, the pattern that
  // FirmaPdf searches for.
  const std::string ceros(kFirmaMax, '\0');
  Reemplaza(q, sig, "/Contents", qpdf_oh_new_binary_string(q, ceros.data(), ceros.size()));
  Reemplaza(q, sig, "/M", qpdf_oh_new_string(q, FechaPdf().c_str()));
  if (!datos.Razon.empty()) Reemplaza(q, sig, "/Reason", Texto(q, datos.Razon));
  if (!datos.Sitio.empty()) Reemplaza(q, sig, "/Location", Texto(q, datos.Sitio));
  if (!datos.Contacto.empty()) Reemplaza(q, sig, "/ContactInfo", Texto(q, datos.Contacto));
  // As an indirect object the dictionary gets its own "obj ... endobj" in the output, and FirmaPdf
  // looks for /ByteRange within those bounds.
  sig = qpdf_make_indirect_object(q, sig);

  const qpdf_oh page = qpdf_get_page_n(q, 0);
  qpdf_oh campo = qpdf_oh_new_dictionary(q);
  Reemplaza(q, campo, "/Type", qpdf_oh_new_name(q, "/Annot"));
  Reemplaza(q, campo, "/Subtype", qpdf_oh_new_name(q, "/Widget"));
  Reemplaza(q, campo, "/FT", qpdf_oh_new_name(q, "/Sig"));
  Reemplaza(q, campo, "/T", Texto(q, datos.Campo));
  Reemplaza(q, campo, "/V", sig);
  qpdf_oh rect = qpdf_oh_new_array(q);
  for (int i = 0; i < 4; ++i) qpdf_oh_append_item(q, rect, qpdf_oh_new_integer(q, 0));
  Reemplaza(q, campo, "/Rect", rect);
  Reemplaza(q, campo, "/F", qpdf_oh_new_integer(q, 132));  // hidden and locked: an invisible signature
  Reemplaza(q, campo, "/P", page);
  // Made indirect because the page's /Annots and the form's /Fields must both refer to this same
  // object.
  campo = qpdf_make_indirect_object(q, campo);

  // Existing annotations are kept; an array is created only when the page has none. The form and
  // its fields below are treated likewise.
  qpdf_oh annots = qpdf_oh_get_key(q, page, "/Annots");
  if (!qpdf_oh_is_array(q, annots)) {
    annots = qpdf_oh_new_array(q);
    Reemplaza(q, page, "/Annots", annots);
  }
  qpdf_oh_append_item(q, annots, campo);

  const qpdf_oh root = qpdf_get_root(q);
  qpdf_oh form = qpdf_oh_get_key(q, root, "/AcroForm");
  if (!qpdf_oh_is_dictionary(q, form)) {
    form = qpdf_make_indirect_object(q, qpdf_oh_new_dictionary(q));
    Reemplaza(q, root, "/AcroForm", form);
  }
  qpdf_oh fields = qpdf_oh_get_key(q, form, "/Fields");
  if (!qpdf_oh_is_array(q, fields)) {
    fields = qpdf_oh_new_array(q);
    Reemplaza(q, form, "/Fields", fields);
  }
  qpdf_oh_append_item(q, fields, campo);
  // 3 is 1 + 2: the document holds signatures, and it should only be changed by appending.
  Reemplaza(q, form, "/SigFlags", qpdf_oh_new_integer(q, 3));

  if ((qpdf_init_write_memory(q) & QPDF_ERRORS) || (qpdf_write(q) & QPDF_ERRORS) ||
      qpdf_more_warnings(q))
    falla("reescribir");
  // The buffer belongs to q, which is freed on return, so the bytes are copied out.
  return std::string(reinterpret_cast<const char*>(qpdf_get_buffer(q)), qpdf_get_buffer_length(q));
}

}  // namespace

void FirmaPdf(const std::string& entrada, const std::string& clave, const std::string& salida,
              const std::string& pfx, const std::string& clavePfx, const TDatosFirma& datos) {
  CargaProveedores();
  Ssl().ERR_clear_error();
  std::string bytesPfx;
  try {
    bytesPfx = files::ReadWhole(pfx);
  } catch (const std::exception&) {
    throw EPdfFirma(EPdfFirma::kCertificadoIlegible, "No pudimos leer el certificado " + pfx);
  }
  // The BIO reads bytesPfx in place without a copy, so that string must outlive it.
  Propio<BIO> in(Ssl().BIO_new_mem_buf(bytesPfx.data(), static_cast<int>(bytesPfx.size())));
  Propio<PKCS12> p12(in ? Ssl().d2i_PKCS12_bio(in.get(), nullptr) : nullptr);
  EVP_PKEY* pkey = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* ca = nullptr;
  if (!p12 || !Ssl().PKCS12_parse(p12.get(), clavePfx.c_str(), &pkey, &cert, &ca))
    throw EPdfFirma(EPdfFirma::kCertificadoNoCarga,
                    "El certificado " + pfx + " no carga (fichero o clave no v\341lidos): " + ErrorSsl());
  // PKCS12_parse hands over ownership of all three; the raw pointers stay in use below while these
  // owners live.
  Propio<EVP_PKEY> clavePrivada(pkey);
  Propio<X509> certificado(cert);
  Propio<STACK_OF(X509)> cadena(ca);
  if (!pkey || !cert)
    throw EPdfFirma(EPdfFirma::kCertificadoNoCarga, "El certificado " + pfx + " no trae clave privada");
  // The comparison is negative for a time already past and positive for one still to come.
  if (Ssl().X509_cmp_current_time(Ssl().X509_get0_notAfter(cert)) < 0 ||
      Ssl().X509_cmp_current_time(Ssl().X509_get0_notBefore(cert)) > 0)
    throw EPdfFirma(EPdfFirma::kCertificadoCaducado, "El certificado " + pfx + " no est\341 vigente");

  std::string pdf = ConCampoVacio(entrada, clave, datos);

  // 32768 zeros and two brackets, 32770 characters. It must occur exactly once, or the place of
  // the signature would be in doubt.
  const std::string hueco = "<" + std::string(2 * kFirmaMax, '0') + ">";
  const std::size_t inicio = pdf.find(hueco);
  if (inicio == std::string::npos || pdf.find(hueco, inicio + 1) != std::string::npos)
    throw EPdfFirma(EPdfFirma::kFirma, "PDF: no encontramos el hueco de la firma en " + entrada);
  const std::size_t fin = inicio + hueco.size();
  // /ByteRange of the same object (qpdf writes the /Sig dictionary on its own).
  const std::size_t obj = pdf.rfind(" obj", inicio);
  const std::size_t endobj = pdf.find("endobj", fin);
  // A failed find gives npos, which is never below endobj, so the comparisons below also catch a
  // missing key or bracket.
  const std::size_t clave_rango = pdf.find("/ByteRange", obj == std::string::npos ? 0 : obj);
  const std::size_t abre = pdf.find('[', clave_rango);
  const std::size_t cierra = pdf.find(']', abre);
  if (obj == std::string::npos || clave_rango >= endobj || abre >= endobj || cierra >= endobj ||
      pdf.substr(abre, cierra - abre).find(kRangoProvisional) == std::string::npos)
    throw EPdfFirma(EPdfFirma::kFirma, "PDF: no encontramos el rango de la firma en " + entrada);
  // With the hole at 1000 and a file of 40000 bytes, fin is 33770 and the range reads "0 1000
  // 33770 6230".
  std::string rango = "0 " + std::to_string(inicio) + " " + std::to_string(fin) + " " +
                      std::to_string(pdf.size() - fin);
  const std::size_t sitio = cierra - abre - 1;
  if (rango.size() > sitio) throw EPdfFirma(EPdfFirma::kFirma, "PDF: rango de firma demasiado largo");
  // Blanks fill the rest of the array, so nothing after it moves.
  rango.resize(sitio, ' ');
  pdf.replace(abre + 1, sitio, rango);

  // Built after the range is filled in, because the range is itself among the signed bytes. The
  // hole is left out with its brackets.
  std::string firmado = pdf.substr(0, inicio) + pdf.substr(fin);
  Propio<BIO> datosBio(Ssl().BIO_new_mem_buf(firmado.data(), static_cast<int>(firmado.size())));
  // Detached leaves the document out of the signature, and binary stops line ends from being
  // converted; ca adds the certificate chain.
  Propio<CMS_ContentInfo> cms(
      datosBio ? Ssl().CMS_sign(cert, pkey, ca, datosBio.get(), CMS_DETACHED | CMS_BINARY) : nullptr);
  if (!cms) throw EPdfFirma(EPdfFirma::kFirma, "No pudimos firmar " + entrada + ": " + ErrorSsl());
  unsigned char* der = nullptr;
  const int n = Ssl().i2d_CMS_ContentInfo(cms.get(), &der);
  if (n <= 0) throw EPdfFirma(EPdfFirma::kFirma, "No pudimos codificar la firma: " + ErrorSsl());
  const std::string hex = Hex(der, static_cast<std::size_t>(n));
  Ssl().CRYPTO_free(der, OPENSSL_FILE, OPENSSL_LINE);
  if (hex.size() > 2 * kFirmaMax)
    throw EPdfFirma(EPdfFirma::kFirma, "La firma no cabe en el hueco reservado");
  // Overwrites only the first digits after "<"; the zeros left over remain as padding.
  pdf.replace(inicio + 1, hex.size(), hex);

  struct stat st {};
  // The output takes the permissions of the input, or 0666 when they cannot be read.
  const mode_t mode = stat(entrada.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0666;
  try {
    files::WriteAtomic(salida, pdf, mode);
  } catch (const std::exception& e) {
    throw EPdfFirma(EPdfFirma::kEscritura, e.what());
  }
}
