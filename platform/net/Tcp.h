// A small blocking TCP client: connect with a time-out, send, and read what
// the peer sends until it closes the connection, within a time-out and a size
// limit. Every failure raises ETcp (connection refused, name not found,
// time-out, an answer over the limit).
#pragma once

#include <cstddef>
#include <string>

#include "platform/base/SysUtils.h"

class ETcp : public Exception {
 public:
  using Exception::Exception;
};

class TClienteTcp {
 public:
  TClienteTcp() = default;
  ~TClienteTcp();
  TClienteTcp(const TClienteTcp&) = delete;
  TClienteTcp& operator=(const TClienteTcp&) = delete;

  // Connects to host:port (a name or an address) within `ms` milliseconds.
  void Conecta(const std::string& host, int port, int ms);
  // Sends every byte of `datos` within `ms` milliseconds.
  void Envia(const std::string& datos, int ms);
  // Everything the peer sends until it closes; raises when the whole reading
  // takes longer than `ms` milliseconds or passes `limite` bytes.
  std::string LeeHastaCierre(int ms, std::size_t limite);
  void Desconecta();

 private:
  int fd_ = -1;
};
