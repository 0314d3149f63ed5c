/*
 * Reads a CGI request from the environment and a descriptor, and writes the response to another.
 * FromEnvironment does not raise for a bad body: it notes the problem in ContentError, and
 * ContentFields raises it when the form fields are asked for. Query and form both go through
 * ExtractHTTPFields, which splits, and HTTPDecode, which decodes. Send writes the headers first,
 * then either the file or the text in Content, and answers false when the output or the file
 * fails.
 */
#include "platform/cgi/Cgi.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// write may take only part of the data, or be interrupted by a signal, so it is repeated until
// nothing is left.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Header values never carry line breaks or other control characters.
std::string HeaderValue(std::string_view v) {
  std::string r;
  for (char c : v)
    if (static_cast<unsigned char>(c) >= 32 && c != 127) r += c;
  return r;
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

}  // namespace

std::string HTTPDecode(std::string_view text) {
  std::string r;
  r.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      r += ' ';
    } else if (c == '%') {
      // A "%" too near the end counts as having a bad digit, so "%4" raises instead of reading
      // past the text.
      const int hi = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
      const int lo = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
      if (hi < 0 || lo < 0)
        throw EWebBrokerException("Error decoding URL style (%XX) encoded string at position " +
                                  std::to_string(i));
      r += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      r += c;
    }
  }
  return r;
}

void ExtractHTTPFields(std::string_view text, TStringList& fields) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t amp = text.find('&', start);
    if (amp == std::string_view::npos) amp = text.size();
    const std::string_view item = text.substr(start, amp - start);
    // Decoded only after the split, so an encoded "&" stays inside its field: "a=1%262&b=3" gives
    // "a=1&2" and "b=3".
    if (!item.empty()) fields.Add(HTTPDecode(item));
    start = amp + 1;
  }
}

TWebRequest TWebRequest::FromEnvironment(int in) {
  TWebRequest r;
  r.Method = UpperCase(Env("REQUEST_METHOD"));
  r.QueryString = Env("QUERY_STRING");
  r.ContentType = Env("CONTENT_TYPE");
  r.RemoteAddr = Env("REMOTE_ADDR");
  const std::string lenText = Env("CONTENT_LENGTH");
  // No length means no body, which is not an error.
  if (lenText.empty()) return r;
  std::int64_t len = -1;
  if (!TryStrToInt64(lenText, len) || len < 0) {
    r.ContentError = "CONTENT_LENGTH no es un número"_w;
    return r;
  }
  if (len > kMaxContent) {
    r.ContentError = "CONTENT_LENGTH demasiado grande";
    return r;
  }
  // Sized only after the limit check, so an announced length alone cannot claim more memory than
  // kMaxContent.
  r.Content.resize(static_cast<std::size_t>(len));
  std::size_t got = 0;
  while (got < r.Content.size()) {
    const ssize_t n = read(in, r.Content.data() + got, r.Content.size() - got);
    if (n < 0 && errno == EINTR) continue;
    // An early end of the input or a read error: the part received is kept but marked incomplete
    // below.
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got < r.Content.size()) {
    r.Content.resize(got);
    r.ContentError = "Cuerpo de la petición incompleto"_w;
  }
  return r;
}

void TWebRequest::QueryFields(TStringList& out) const { ExtractHTTPFields(QueryString, out); }

void TWebRequest::ContentFields(TStringList& out) const {
  if (!ContentError.empty()) throw EWebBrokerException(ContentError);
  // Parameters after ";", such as a charset, are cut off before comparing. A body without a type
  // is taken as a form; other types add no fields.
  const std::string type = LowerCase(Trim(ContentType.substr(0, ContentType.find(';'))));
  if (!type.empty() && type != "application/x-www-form-urlencoded") return;
  ExtractHTTPFields(Content, out);
}

bool TWebResponse::Send(int out) const {
  std::string head = "Status: " + std::to_string(StatusCode) + " " + Reason(StatusCode) + "\r\n";
  if (!ContentType.empty()) {
    head += "Content-Type: " + HeaderValue(ContentType) + "\r\n";
    // Pages and files carry patient data: kept by no cache, shown in no
    // other site's frame.
    head += "Cache-Control: no-store\r\nX-Frame-Options: DENY\r\n"
            "Content-Security-Policy: frame-ancestors 'none'\r\n";
  }
  if (!ContentDisposition.empty())
    head += "Content-Disposition: " + HeaderValue(ContentDisposition) + "\r\n";
  if (!ContentFile.empty()) {
    const int fd = open(ContentFile.c_str(), O_RDONLY | O_CLOEXEC);
    // A file sent once goes from the folder as soon as it is open: neither a
    // client that leaves early nor the web server ending the process after
    // the last byte can leave it behind.
    if (BorraFichero) unlink(ContentFile.c_str());
    if (fd < 0) return false;
    // The open descriptor still reaches the file after unlink, so its size and bytes can be read.
    struct stat st;
    if (fstat(fd, &st) != 0) {
      close(fd);
      return false;
    }
    const std::int64_t size = st.st_size;
    // Nothing is written until the file is open and measured, so the failures above leave the
    // output untouched.
    head += "Content-Length: " + std::to_string(size) + "\r\n\r\n";
    bool ok = WriteAll(out, head.data(), head.size());
    char buf[65536];
    while (ok) {
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // 0 is the end of the file; a negative result is a read error, met when the headers have
        // already gone out.
        ok = n == 0;
        break;
      }
      ok = WriteAll(out, buf, static_cast<std::size_t>(n));
    }
    close(fd);
    return ok;
  }
  if (SetContentLength) head += "Content-Length: " + std::to_string(Content.size()) + "\r\n";
  head += "\r\n";
  return WriteAll(out, head.data(), head.size()) && WriteAll(out, Content.data(), Content.size());
}
