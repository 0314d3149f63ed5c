/*
 * Signs a PDF by filling in a signature field whose size is reserved beforehand. ConCampoVacio
 * produces the document with placeholders for /ByteRange and /Contents; FirmaPdf locates them,
 * writes the real range, signs the bytes on both sides of the gap with libcrypto and puts the
 * result into the gap. Each replacement keeps the length of the file, since a shift of one byte
 * would make the range false. The certificate is loaded and its dates checked before the PDF is
 * touched, and the output is written last.
 */
#include "platform/pdf/PdfFirma.h"

#include <sys/stat.h>

#include <ctime>
#include <memory>

#include "platform/text/Cp1252.h"
#include "platform/crypto/CryptoApi.h"
#include "platform/base/Files.h"
#include "platform/pdf/Qpdf.h"

namespace {

// libcrypto, opened at the first signature of the process.
const cryptoapi::Funciones& Ssl() { return cryptoapi::Crypto(); }

// Bytes kept for the CMS signature in /Contents (written as twice as many
// hexadecimal digits): room for the signer's certificate and a chain of a few.
constexpr std::size_t kFirmaMax = 16384;
// ConCampoVacio hands this over as a number and FirmaPdf looks for the same digits to recognise
// the range it may overwrite. Its ten digits also hold room for the real offsets.
const std::string kRangoProvisional = "1111111111";

// One deleter for the libcrypto types used here; the overload is picked by pointer type. For a
// certificate stack it frees the certificates as well as the stack.
struct Libera {
  void operator()(PKCS12* p) const { Ssl().PKCS12_free(p); }
  void operator()(EVP_PKEY* p) const { Ssl().EVP_PKEY_free(p); }
  void operator()(X509* p) const { Ssl().X509_free(p); }
  void operator()(STACK_OF(X509) * p) const {
    Ssl().sk_pop_free(reinterpret_cast<OPENSSL_STACK*>(p), reinterpret_cast<OPENSSL_sk_freefunc>(Ssl().X509_free));
  }
  void operator()(BIO* p) const { Ssl().BIO_free(p); }
  void operator()(CMS_ContentInfo* p) const { Ssl().CMS_ContentInfo_free(p); }
};
template <class T>
using Propio = std::unique_ptr<T, Libera>;

std::string ErrorSsl() {
  std::string out;
  char buf[256];
  // Empties this thread's error queue, oldest first, and joins the entries with "; ". FirmaPdf
  // clears the queue at its start so that errors of earlier work do not show up in its messages.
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

std::string FechaPdf() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  gmtime_r(&now, &t);
  char buf[32];
  std::strftime(buf, sizeof buf, "D:%Y%m%d%H%M%SZ", &t);
  return buf;
}

// The document with an empty signature field (made by the qpdf module):
// /ByteRange and /Contents are placeholders that are filled in once the
// file's bytes are known.
std::string ConCampoVacio(const std::string& entrada, const std::string& clave, const TDatosFirma& datos) {
  modqpdf::CampoFirma campo;
  campo.campo = cp1252::ToUtf8(datos.Campo);
  campo.razon = cp1252::ToUtf8(datos.Razon);
  campo.sitio = cp1252::ToUtf8(datos.Sitio);
  campo.contacto = cp1252::ToUtf8(datos.Contacto);
  campo.fecha = FechaPdf();
  // Counted in bytes of signature; in the file the gap takes two digits for each.
  campo.hueco = kFirmaMax;
  campo.rangoProvisional = std::stoll(kRangoProvisional);
  // Two separate steps so that the codes differ: a qpdf module that does not open is a failure of
  // the signature, while an error in the call itself is reported as an unreadable PDF.
  const modqpdf::Funciones* qpdf = nullptr;
  try {
    qpdf = &modqpdf::Qpdf();
  } catch (const Exception& e) {
    throw EPdfFirma(EPdfFirma::kFirma, e.Message());
  }
  try {
    return modqpdf::Llama([&](std::string& f) { return qpdf->ConCampoFirma(entrada, clave, campo, f); });
  } catch (const Exception& e) {
    throw EPdfFirma(EPdfFirma::kPdfIlegible, e.Message());
  }
}

}  // namespace

void FirmaPdf(const std::string& entrada, const std::string& clave, const std::string& salida,
              const std::string& pfx, const std::string& clavePfx, const TDatosFirma& datos) {
  // Has to precede PKCS12_parse, which needs the legacy ciphers for old files.
  CargaProveedores();
  Ssl().ERR_clear_error();
  std::string bytesPfx;
  try {
    bytesPfx = files::ReadWhole(pfx);
  } catch (const std::exception&) {
    throw EPdfFirma(EPdfFirma::kCertificadoIlegible, "No pudimos leer el certificado " + pfx);
  }
  // The BIO reads straight from bytesPfx without copying it, so the string must stay alive and
  // unchanged while the BIO is in use.
  Propio<BIO> in(Ssl().BIO_new_mem_buf(bytesPfx.data(), static_cast<int>(bytesPfx.size())));
  Propio<PKCS12> p12(in ? Ssl().d2i_PKCS12_bio(in.get(), nullptr) : nullptr);
  EVP_PKEY* pkey = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* ca = nullptr;
  if (!p12 || !Ssl().PKCS12_parse(p12.get(), clavePfx.c_str(), &pkey, &cert, &ca))
    throw EPdfFirma(EPdfFirma::kCertificadoNoCarga,
                    "El certificado " + pfx + " no carga (fichero o clave no v\341lidos): " + ErrorSsl());
  // The parse hands over raw pointers that the caller must free. They get owners at once, before
  // the checks below can throw.
  Propio<EVP_PKEY> clavePrivada(pkey);
  Propio<X509> certificado(cert);
  Propio<STACK_OF(X509)> cadena(ca);
  if (!pkey || !cert)
    throw EPdfFirma(EPdfFirma::kCertificadoNoCarga, "El certificado " + pfx + " no trae clave privada");
  // The comparison is negative for a time in the past and positive for one in the future: a past
  // notAfter means expired, a future notBefore means not yet valid.
  if (Ssl().X509_cmp_current_time(Ssl().X509_get0_notAfter(cert)) < 0 ||
      Ssl().X509_cmp_current_time(Ssl().X509_get0_notBefore(cert)) > 0)
    throw EPdfFirma(EPdfFirma::kCertificadoCaducado, "El certificado " + pfx + " no est\341 vigente");

  std::string pdf = ConCampoVacio(entrada, clave, datos);

  const std::string hueco = "<" + std::string(2 * kFirmaMax, '0') + ">";
  const std::size_t inicio = pdf.find(hueco);
  // The gap is recognised by its content alone, "<", 32768 zeros and ">", so it must occur exactly
  // once; a second match would leave open which one to fill.
  if (inicio == std::string::npos || pdf.find(hueco, inicio + 1) != std::string::npos)
    throw EPdfFirma(EPdfFirma::kFirma, "PDF: no encontramos el hueco de la firma en " + entrada);
  const std::size_t fin = inicio + hueco.size();
  // /ByteRange of the same object (qpdf writes the /Sig dictionary on its own).
  const std::size_t obj = pdf.rfind(" obj", inicio);
  const std::size_t endobj = pdf.find("endobj", fin);
  // A failed find gives npos, the largest value, which carries through the finds that follow and
  // is caught by the comparisons with endobj.
  const std::size_t clave_rango = pdf.find("/ByteRange", obj == std::string::npos ? 0 : obj);
  const std::size_t abre = pdf.find('[', clave_rango);
  const std::size_t cierra = pdf.find(']', abre);
  if (obj == std::string::npos || clave_rango >= endobj || abre >= endobj || cierra >= endobj ||
      pdf.substr(abre, cierra - abre).find(kRangoProvisional) == std::string::npos)
    throw EPdfFirma(EPdfFirma::kFirma, "PDF: no encontramos el rango de la firma en " + entrada);
  // Offset and length of the part before the gap, then of the part after it. For a file of 50000
  // bytes with the gap at 10000, fin is 42770 and the range reads "0 10000 42770 7230".
  std::string rango = "0 " + std::to_string(inicio) + " " + std::to_string(fin) + " " +
                      std::to_string(pdf.size() - fin);
  const std::size_t sitio = cierra - abre - 1;
  if (rango.size() > sitio) throw EPdfFirma(EPdfFirma::kFirma, "PDF: rango de firma demasiado largo");
  // Padded with spaces to the exact width of the placeholder, as the offsets just computed hold
  // only while nothing moves.
  rango.resize(sitio, ' ');
  pdf.replace(abre + 1, sitio, rango);

  // Taken after the range is in place, because /ByteRange is itself among the signed bytes. The
  // gap is left out together with its angle brackets, as the range says.
  std::string firmado = pdf.substr(0, inicio) + pdf.substr(fin);
  Propio<BIO> datosBio(Ssl().BIO_new_mem_buf(firmado.data(), static_cast<int>(firmado.size())));
  // CMS_DETACHED keeps the document out of the signature, and CMS_BINARY stops the conversion of
  // line ends, which would change the signed bytes. The certificates in ca go along so that a
  // reader can build the chain.
  Propio<CMS_ContentInfo> cms(
      datosBio ? Ssl().CMS_sign(cert, pkey, ca, datosBio.get(), CMS_DETACHED | CMS_BINARY) : nullptr);
  if (!cms) throw EPdfFirma(EPdfFirma::kFirma, "No pudimos firmar " + entrada + ": " + ErrorSsl());
  unsigned char* der = nullptr;
  const int n = Ssl().i2d_CMS_ContentInfo(cms.get(), &der);
  if (n <= 0) throw EPdfFirma(EPdfFirma::kFirma, "No pudimos codificar la firma: " + ErrorSsl());
  const std::string hex = Hex(der, static_cast<std::size_t>(n));
  // i2d_CMS_ContentInfo allocated this buffer, so it goes back to libcrypto's own allocator.
  Ssl().CRYPTO_free(der, OPENSSL_FILE, OPENSSL_LINE);
  if (hex.size() > 2 * kFirmaMax)
    throw EPdfFirma(EPdfFirma::kFirma, "La firma no cabe en el hueco reservado");
  // Starts after the "<". The digits left over stay zero: a signature of 2000 bytes fills 4000 of
  // the 32768 and leaves 28768. DER carries its own length, so the zeros after it are not taken
  // for signature data.
  pdf.replace(inicio + 1, hex.size(), hex);

  struct stat st {};
  // If the input's mode cannot be read, 0666 is used instead.
  const mode_t mode = stat(entrada.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0666;
  try {
    files::WriteAtomic(salida, pdf, mode);
  } catch (const std::exception& e) {
    throw EPdfFirma(EPdfFirma::kEscritura, e.what());
  }
}
