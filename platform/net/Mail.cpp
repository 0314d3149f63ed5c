/*
 * Builds a complete MIME message in memory and hands it to an SMTP server through libcurl. Envia
 * drives everything: it checks the server and both addresses, has Texto assemble headers, HTML
 * body and optional attachment, then sets up one transfer in which Lee feeds that text to libcurl
 * piece by piece. The checks must come first, because the header and URL code puts host and
 * addresses into its output unescaped. Input texts are Windows-1252 and are turned into UTF-8
 * before encoding. Failures end in an Exception, and an unreadable attachment stops the work
 * before a connection is opened.
 */
#include "platform/net/Mail.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <memory>

#include "platform/text/Cp1252.h"
#include "platform/crypto/CryptoApi.h"
#include "platform/net/CurlApi.h"
#include "platform/crypto/Digest.h"
#include "platform/base/Files.h"
#include "platform/net/Http.h"
#include "platform/base/SysUtils.h"

namespace mail {
namespace {

std::string Base64(const std::string& bytes) {
  // EncodeBlock writes 4 characters for each started group of 3 bytes and then a terminating zero,
  // hence the extra 1. For 4 bytes the buffer holds 4 * 2 + 1 = 9, the call returns 8, and the
  // resize below cuts the zero off.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = cryptoapi::Crypto().EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// Base64 in lines of 76 characters, each ended by CR LF.
std::string Base64Lineas(const std::string& bytes) {
  const std::string b = Base64(bytes);
  std::string r;
  // The last, shorter line gets its CR LF too, so whatever Texto appends next starts on a new
  // line. Empty input gives no line at all.
  for (std::size_t i = 0; i < b.size(); i += 76) r += b.substr(i, 76) + "\r\n";
  return r;
}

// Control characters count as not ASCII here. A header text with a CR or LF therefore takes the
// encoded path, where PalabrasCodificadas drops it, and cannot start a header line of its own.
bool EsAscii(const std::string& texto) {
  for (char c : texto) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 || b > 126) return false;
  }
  return true;
}

// Encoded words (RFC 2047) of at most 75 characters each, folded onto lines
// of their own: a word holds at most 45 bytes of UTF-8 (60 of Base64) and
// never splits a character.
std::string PalabrasCodificadas(const std::string& texto1252) {
  std::string limpio;
  for (char c : texto1252)
    if (static_cast<unsigned char>(c) >= 32) limpio += c;
  const std::string utf8 = cp1252::ToUtf8(limpio);
  // 45 is a multiple of 3, so a full word has no Base64 padding. Its 60 characters plus the 12 of
  // "=?UTF-8?B?" and "?=" make 72, under the limit of 75.
  constexpr std::size_t kBytes = 45;
  std::string r;
  std::size_t i = 0;
  while (i < utf8.size()) {
    // The cut may fall inside a character and is then moved back. With 46 bytes that end in a
    // two-byte character, fin starts at 45, on the second byte of that character, and goes back to
    // 44: the words hold 44 and 2 bytes.
    std::size_t fin = std::min(utf8.size(), i + kBytes);
    // Back to the start of a character: continuation bytes are 10xxxxxx.
    while (fin < utf8.size() && fin > i && (static_cast<unsigned char>(utf8[fin]) & 0xC0) == 0x80) --fin;
    // The space after CR LF marks a continuation of the same header. Decoders drop the white space
    // between two adjacent encoded words, so the text joins up again without a gap.
    if (!r.empty()) r += "\r\n ";
    r += "=?UTF-8?B?" + Base64(utf8.substr(i, fin - i)) + "?=";
    i = fin;
  }
  return r;
}

// An unstructured header value (the subject): ASCII as it stands, anything
// else as encoded words.
std::string Cabecera(const std::string& texto1252) {
  return EsAscii(texto1252) ? texto1252 : PalabrasCodificadas(texto1252);
}

// A display name: ASCII as a quoted string, anything else as encoded words
// (which a quoted string would not decode).
std::string Nombre(const std::string& texto1252) {
  if (!EsAscii(texto1252)) return PalabrasCodificadas(texto1252);
  std::string r = "\"";
  for (char c : texto1252) {
    // Inside a quoted string these two characters need a backslash: a"b becomes "a\"b".
    if (c == '"' || c == '\\') r += '\\';
    r += c;
  }
  return r + "\"";
}

// A file name parameter: ASCII quoted, anything else in RFC 2231's form.
std::string ParametroFichero(const std::string& nombre1252) {
  if (EsAscii(nombre1252)) return "filename=\"" + nombre1252 + "\"";
  std::string r = "filename*=UTF-8''";
  static const char kHex[] = "0123456789ABCDEF";
  for (char c : cp1252::ToUtf8(nombre1252)) {
    const auto b = static_cast<unsigned char>(c);
    // Letters, digits and the listed signs stay as they are; other bytes become % and two
    // hexadecimal digits, so a space gives %20 and ñ, two bytes in UTF-8, gives %C3%B1.
    if (std::isalnum(b) || std::strchr("!#$&+-.^_`|~", c)) {
      r += c;
    } else {
      r += '%';
      r += kHex[b >> 4];
      r += kHex[b & 15];
    }
  }
  return r;
}

// A message id unique to this message, on the sender's domain.
std::string IdMensaje(const std::string& remitente) {
  // Needs a sender that contains "@"; Envia has checked that before it calls Texto.
  return "<" + RandomHex(16) + "." + std::to_string(std::time(nullptr)) + "@" +
         remitente.substr(remitente.find('@') + 1) + ">";
}

std::string Frontera() {
  // Base64 has no "_" in its alphabet, so no line of an encoded body can be mistaken for this
  // boundary. The "=" in it is why the header quotes the value.
  return "=_yrweb_" + RandomHex(12);
}

std::string FechaRFC() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  // The offset is a literal because gmtime_r has already given the time in UTC.
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S +0000", &tm);
  return buf;
}

std::string NombreDeFichero(const std::string& path) {
  // Both separators count, so Windows paths work as well. A path that ends in a separator gives an
  // empty name.
  const std::size_t p = path.find_last_of("/\\");
  return p == std::string::npos ? path : path.substr(p + 1);
}

std::string Texto(const Mensaje& m) {
  std::string t;
  t += "Date: " + FechaRFC() + "\r\n";
  t += "Message-ID: " + IdMensaje(m.remitente) + "\r\n";
  t += "From: " + Nombre(m.remitente) + " <" + m.remitente + ">\r\n";
  t += "To: " + (m.nombreDestino.empty() ? std::string() : Nombre(m.nombreDestino) + " ") + "<" + m.destinatario +
       ">\r\n";
  t += "Subject: " + Cabecera(m.asunto) + "\r\n";
  t += "MIME-Version: 1.0\r\n";
  // This block starts with its own content headers and the blank line that ends them. It can thus
  // close the main headers of a message without attachment, or stand as the first part of a
  // multipart one.
  const std::string html = "Content-Type: text/html; charset=UTF-8\r\n"
                           "Content-Transfer-Encoding: base64\r\n\r\n" +
                           Base64Lineas(cp1252::ToUtf8(m.cuerpoHtml));
  if (m.adjunto.empty()) return t + html;
  const std::string datos = files::ReadWhole(m.adjunto);
  const std::string f = Frontera();
  t += "Content-Type: multipart/mixed; boundary=\"" + f + "\"\r\n\r\n";
  t += "--" + f + "\r\n" + html;
  std::string nombre;
  // Control characters, quotes and backslashes are dropped because ParametroFichero puts an ASCII
  // name between quotes without escaping it.
  for (char c : NombreDeFichero(m.adjunto))
    if (static_cast<unsigned char>(c) >= 32 && c != '"' && c != '\\') nombre += c;
  t += "--" + f + "\r\nContent-Type: application/octet-stream\r\n"
       "Content-Transfer-Encoding: base64\r\n"
       "Content-Disposition: attachment; " + ParametroFichero(nombre) + "\r\n\r\n" +
       Base64Lineas(datos);
  // The two hyphens after the boundary mark the end of the last part.
  t += "--" + f + "--\r\n";
  return t;
}

// Read position of one transfer. It points to the text without owning it, so the text must outlive
// the transfer.
struct Lectura {
  const std::string* texto;
  std::size_t pos = 0;
};

// Read callback for libcurl: copies as much as fits and advances pos. With 100000 bytes of text
// and room for 65536, the calls give 65536, then 34464, then 0, which libcurl takes as the end of
// the data.
std::size_t Lee(char* buffer, std::size_t size, std::size_t n, void* datos) {
  auto* l = static_cast<Lectura*>(datos);
  const std::size_t cabe = size * n;
  const std::size_t quedan = l->texto->size() - l->pos;
  const std::size_t k = quedan < cabe ? quedan : cabe;
  std::memcpy(buffer, l->texto->data() + l->pos, k);
  l->pos += k;
  return k;
}

// Owns the easy handle and the recipient list, so both are released when Envia throws. f has to be
// declared before h, since members are initialised in that order and h is made through f.
struct Curl {
  const curlapi::Funciones& f;
  CURL* h;
  curl_slist* rcpt = nullptr;
  Curl() : f(curlapi::Curl()), h(f.easy_init()) {}
  ~Curl() {
    if (rcpt) f.slist_free_all(rcpt);
    if (h) f.easy_cleanup(h);
  }
  Curl(const Curl&) = delete;
  Curl& operator=(const Curl&) = delete;
};

}  // namespace

bool DireccionValida(const std::string& d) {
  // A mailbox as SMTP takes it (RFC 5321): a dot-string local part of at
  // most 64 characters, "@", and a domain of dotted labels of letters,
  // digits and inner hyphens; ASCII only, as the client does not ask for
  // SMTPUTF8. Quoted local parts and address literals are not taken.
  const std::size_t at = d.find('@');
  // The position of the first "@" equals the length of the local part, so 0 means an empty one. A
  // second "@" lands in the domain and fails the label check there.
  if (at == std::string::npos || at == 0 || at > 64 || d.size() > 254) return false;
  const std::string local = d.substr(0, at), dominio = d.substr(at + 1);
  auto atext = [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 128 && (std::isalnum(b) || std::strchr("!#$%&'*+-/=?^_`{|}~", c));
  };
  // True just after an ordinary character. ".a" fails at its first character, "a..b" at the second
  // dot, and "a." in the test after the loop.
  bool puntoPermitido = false;
  for (char c : local) {
    if (c == '.') {
      if (!puntoPermitido) return false;
      puntoPermitido = false;
    } else if (atext(c)) {
      puntoPermitido = true;
    } else {
      return false;
    }
  }
  if (!puntoPermitido) return false;  // empty, or ends with a dot
  if (dominio.empty()) return false;
  std::size_t desde = 0;
  // One label per pass: for "mail.example.org" desde is 0, 5 and 13. A leading, doubled or final
  // dot leaves an empty label, which is refused; a domain without a dot is accepted.
  while (true) {
    const std::size_t punto = dominio.find('.', desde);
    const std::string etiqueta = dominio.substr(desde, punto == std::string::npos ? std::string::npos : punto - desde);
    if (etiqueta.empty() || etiqueta.size() > 63 || etiqueta.front() == '-' || etiqueta.back() == '-') return false;
    for (char c : etiqueta) {
      const auto b = static_cast<unsigned char>(c);
      if (b >= 128 || !(std::isalnum(b) || c == '-')) return false;
    }
    if (punto == std::string::npos) return true;
    desde = punto + 1;
  }
}

void Envia(const Servidor& s, const Mensaje& m) {
  if (!http::EsNombreDeHost(s.host)) throw Exception("Servidor de correo no válido"_w);
  if (s.puerto <= 0 || s.puerto > 65535) throw Exception("Puerto de correo no válido"_w);
  if (!DireccionValida(m.destinatario)) throw Exception("Destinatario no válido"_w);
  if (!DireccionValida(m.remitente)) throw Exception("Remitente no válido"_w);
  const std::string texto = Texto(m);
  Curl c;
  if (!c.h) throw Exception("No se pudo preparar el envío del correo"_w);
  char error[CURL_ERROR_SIZE] = {0};
  // smtps starts TLS with the first byte. StartTls shares the smtp scheme with the plain mode and
  // is raised to TLS by an option further down.
  const std::string url = std::string(s.seguridad == Seguridad::TlsDirecto ? "smtps://" : "smtp://") +
                          s.host + ":" + std::to_string(s.puerto);
  const std::string de = "<" + m.remitente + ">";
  c.rcpt = c.f.slist_append(nullptr, ("<" + m.destinatario + ">").c_str());
  Lectura lectura{&texto};
  c.f.easy_setopt(c.h, CURLOPT_ERRORBUFFER, error);
  c.f.easy_setopt(c.h, CURLOPT_URL, url.c_str());
  c.f.easy_setopt(c.h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  // Keeps libcurl from using signals for its time-outs, which would disturb other threads of the
  // process.
  c.f.easy_setopt(c.h, CURLOPT_NOSIGNAL, 1L);
  c.f.easy_setopt(c.h, CURLOPT_CONNECTTIMEOUT, s.esperaConexion);
  c.f.easy_setopt(c.h, CURLOPT_TIMEOUT, s.esperaTotal);
  c.f.easy_setopt(c.h, CURLOPT_MAIL_FROM, de.c_str());
  c.f.easy_setopt(c.h, CURLOPT_MAIL_RCPT, c.rcpt);
  c.f.easy_setopt(c.h, CURLOPT_UPLOAD, 1L);
  c.f.easy_setopt(c.h, CURLOPT_READFUNCTION, Lee);
  c.f.easy_setopt(c.h, CURLOPT_READDATA, &lectura);
  c.f.easy_setopt(c.h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(texto.size()));
  if (!s.usuario.empty()) {
    c.f.easy_setopt(c.h, CURLOPT_USERNAME, s.usuario.c_str());
    c.f.easy_setopt(c.h, CURLOPT_PASSWORD, s.clave.c_str());
  }
  if (s.seguridad != Seguridad::Ninguna) {
    // With CURLUSESSL_ALL the transfer fails when the server offers no STARTTLS, instead of going
    // on in clear text with the user's password.
    if (s.seguridad == Seguridad::StartTls)
      c.f.easy_setopt(c.h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    // TLS 1.0 or later: the library's own minimum decides what is still accepted.
    c.f.easy_setopt(c.h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1));
    // The first option checks the certificate's chain, the second that it was issued for the host
    // in the URL; either one alone would leave the other unchecked.
    c.f.easy_setopt(c.h, CURLOPT_SSL_VERIFYPEER, 1L);
    c.f.easy_setopt(c.h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!s.certificados.empty()) c.f.easy_setopt(c.h, CURLOPT_CAINFO, s.certificados.c_str());
  }
  const CURLcode r = c.f.easy_perform(c.h);
  // libcurl may fail without filling the buffer. It was zeroed above, so an empty one falls back
  // to the general text of the code.
  if (r != CURLE_OK)
    throw Exception(std::string("Correo: ") + (error[0] ? error : c.f.easy_strerror(r)));
}

}  // namespace mail
