#include "platform/net/Mail.h"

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
  for (std::size_t i = 0; i < b.size(); i += 76) r += b.substr(i, 76) + "\r\n";
  return r;
}

// A header value: ASCII as it stands, anything else as an encoded word.
std::string Cabecera(const std::string& texto1252) {
  bool ascii = true;
  for (char c : texto1252) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 || b > 126) ascii = false;
  }
  if (ascii) return texto1252;
  std::string limpio;
  for (char c : texto1252)
    if (static_cast<unsigned char>(c) >= 32) limpio += c;
  return "=?UTF-8?B?" + Base64(cp1252::ToUtf8(limpio)) + "?=";
}

std::string Frontera() {
  return "=_yrweb_" + RandomHex(12);
}

std::string FechaRFC() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S +0000", &tm);
  return buf;
}

std::string NombreDeFichero(const std::string& path) {
  const std::size_t p = path.find_last_of("/\\");
  return p == std::string::npos ? path : path.substr(p + 1);
}

std::string Texto(const Mensaje& m) {
  std::string t;
  t += "Date: " + FechaRFC() + "\r\n";
  t += "From: \"" + Cabecera(m.remitente) + "\" <" + m.remitente + ">\r\n";
  t += "To: " + Cabecera(m.nombreDestino) + " <" + m.destinatario + ">\r\n";
  t += "Subject: " + Cabecera(m.asunto) + "\r\n";
  t += "MIME-Version: 1.0\r\n";
  const std::string html = "Content-Type: text/html; charset=UTF-8\r\n"
                           "Content-Transfer-Encoding: base64\r\n\r\n" +
                           Base64Lineas(cp1252::ToUtf8(m.cuerpoHtml));
  if (m.adjunto.empty()) return t + html;
  const std::string datos = files::ReadWhole(m.adjunto);
  const std::string f = Frontera();
  t += "Content-Type: multipart/mixed; boundary=\"" + f + "\"\r\n\r\n";
  t += "--" + f + "\r\n" + html;
  std::string nombre;
  for (char c : NombreDeFichero(m.adjunto))
    if (static_cast<unsigned char>(c) >= 32 && c != '"' && c != '\\') nombre += c;
  t += "--" + f + "\r\nContent-Type: application/octet-stream\r\n"
       "Content-Transfer-Encoding: base64\r\n"
       "Content-Disposition: attachment; filename=\"" + Cabecera(nombre) + "\"\r\n\r\n" +
       Base64Lineas(datos);
  t += "--" + f + "--\r\n";
  return t;
}

struct Lectura {
  const std::string* texto;
  std::size_t pos = 0;
};

std::size_t Lee(char* buffer, std::size_t size, std::size_t n, void* datos) {
  auto* l = static_cast<Lectura*>(datos);
  const std::size_t cabe = size * n;
  const std::size_t quedan = l->texto->size() - l->pos;
  const std::size_t k = quedan < cabe ? quedan : cabe;
  std::memcpy(buffer, l->texto->data() + l->pos, k);
  l->pos += k;
  return k;
}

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
  const std::size_t at = d.find('@');
  if (at == std::string::npos || at == 0 || at + 1 >= d.size() || d.find('@', at + 1) != std::string::npos)
    return false;
  if (d.size() > 254) return false;
  for (char c : d) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= 32 || b == 127 || std::strchr("\"'(),;:<>[]\\", c)) return false;
  }
  return true;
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
  const std::string url = std::string(s.seguridad == Seguridad::TlsDirecto ? "smtps://" : "smtp://") +
                          s.host + ":" + std::to_string(s.puerto);
  const std::string de = "<" + m.remitente + ">";
  c.rcpt = c.f.slist_append(nullptr, ("<" + m.destinatario + ">").c_str());
  Lectura lectura{&texto};
  c.f.easy_setopt(c.h, CURLOPT_ERRORBUFFER, error);
  c.f.easy_setopt(c.h, CURLOPT_URL, url.c_str());
  c.f.easy_setopt(c.h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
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
    if (s.seguridad == Seguridad::StartTls)
      c.f.easy_setopt(c.h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    // TLS 1.0 or later: the library's own minimum decides what is still accepted.
    c.f.easy_setopt(c.h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1));
    c.f.easy_setopt(c.h, CURLOPT_SSL_VERIFYPEER, 1L);
    c.f.easy_setopt(c.h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!s.certificados.empty()) c.f.easy_setopt(c.h, CURLOPT_CAINFO, s.certificados.c_str());
  }
  const CURLcode r = c.f.easy_perform(c.h);
  if (r != CURLE_OK)
    throw Exception(std::string("Correo: ") + (error[0] ? error : c.f.easy_strerror(r)));
}

}  // namespace mail
