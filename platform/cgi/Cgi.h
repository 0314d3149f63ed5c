// platform/cgi: stands in for the web server interface: the CGI request and response, and the template page producer.
// The CGI request and answer: the web server starts the program once per
// request with the request in the environment and on standard input, and
// takes the answer from standard output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/StringList.h"
#include "platform/base/SysUtils.h"

// A request text that cannot be decoded.
class EWebBrokerException : public Exception {
 public:
  using Exception::Exception;
};

// URL decoding of one field: "+" is a blank, "%XX" the byte XX; any other
// use of "%" raises EWebBrokerException.
std::string HTTPDecode(std::string_view text);
// Splits a query or form text at "&" into decoded name=value lines.
void ExtractHTTPFields(std::string_view text, TStringList& fields);

class TWebRequest {
 public:
  // Reads the request from the CGI environment; a POST body comes from `in` (a file descriptor).
  static TWebRequest FromEnvironment(int in);

  std::string Method;       // REQUEST_METHOD, upper case
  std::string QueryString;  // QUERY_STRING
  std::string ContentType;  // CONTENT_TYPE
  std::string Content;      // the body as read
  std::string RemoteAddr;   // REMOTE_ADDR
  // Empty when the body could be read whole; otherwise why not.
  std::string ContentError;

  // Decoded fields; they raise EWebBrokerException for a text that cannot be decoded.
  void QueryFields(TStringList& out) const;
  void ContentFields(TStringList& out) const;

  static constexpr std::int64_t kMaxContent = 16 * 1024 * 1024;
};

class TWebResponse {
 public:
  int StatusCode = 200;
  std::string ContentType;
  std::string Content;
  bool SetContentLength = true;
  std::string ContentDisposition;  // the header value, when set
  std::string ContentFile;         // a file sent as the body in place of Content
  bool BorraFichero = false;       // ContentFile is removed once Send has opened it

  // Writes status line, headers and body to `out`; true when everything was written.
  bool Send(int out) const;
};
