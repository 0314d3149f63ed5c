/*
 * TCP client over one non-blocking socket, made to look blocking to its caller. Conecta opens the
 * socket and keeps it in fd_; Envia and LeeHastaCierre need that connection and raise ETcp without
 * it. Each of them fixes a deadline at its start, tries the system call, and waits in Espera when
 * the call cannot go on. The deadline is a point on the steady clock, so changes of the system
 * time do not move it.
 */
#include "platform/net/Tcp.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/text/Cp1252.h"

namespace {

using Reloj = std::chrono::steady_clock;

// Held at 0 because poll takes a negative time as "wait for ever". With 0 it returns at once but
// still reports a socket that is ready.
int Restante(Reloj::time_point fin) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(fin - Reloj::now()).count();
  return ms > 0 ? static_cast<int>(ms) : 0;
}

// Waits for `eventos` on the socket until `fin`; false on time-out.
bool Espera(int fd, short eventos, Reloj::time_point fin) {
  for (;;) {
    pollfd p{fd, eventos, 0};
    // The time left is worked out again on each pass, so a signal that interrupts poll does not
    // lengthen the wait.
    const int r = ::poll(&p, 1, Restante(fin));
    // poll also returns a positive count for an error or a hang-up; the caller's next call on the
    // socket brings that out.
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) throw ETcp(std::string("poll: ") + std::strerror(errno));
  }
}

}  // namespace

TClienteTcp::~TClienteTcp() { Desconecta(); }

void TClienteTcp::Desconecta() {
  if (fd_ >= 0) ::close(fd_);
  // The -1 marks the object as not connected and lets Desconecta run twice, as when the destructor
  // follows an explicit call, without closing a descriptor number that may be in use elsewhere by
  // then.
  fd_ = -1;
}

void TClienteTcp::Conecta(const std::string& host, int port, int ms) {
  Desconecta();
  if (port <= 0 || port > 65535) throw ETcp("puerto incorrecto " + std::to_string(port));
  // One deadline for all the addresses of the host: those tried later get what the earlier ones
  // left.
  const auto fin = Reloj::now() + std::chrono::milliseconds(ms);
  addrinfo pista{};
  pista.ai_family = AF_UNSPEC;
  pista.ai_socktype = SOCK_STREAM;
  addrinfo* lista = nullptr;
  const int e = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &pista, &lista);
  if (e != 0) throw ETcp("host " + host + ": " + ::gai_strerror(e));
  std::string error = "sin direcciones";
  for (addrinfo* a = lista; a; a = a->ai_next) {
    // Non-blocking so that connect returns EINPROGRESS and Espera can bound the wait. The socket
    // stays in that mode, which is why send and recv below handle EAGAIN.
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) {
      error = std::strerror(errno);
      continue;
    }
    int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
    if (r != 0 && errno == EINPROGRESS) {
      if (!Espera(fd, POLLOUT, fin)) {
        ::close(fd);
        ::freeaddrinfo(lista);
        throw ETcp("tiempo de conexión agotado con "_w + host);
      }
      // A writable socket means that the attempt has ended, not that it succeeded; SO_ERROR holds
      // the result. It is copied to errno so that an immediate and a delayed failure share the
      // code below.
      int so = 0;
      socklen_t len = sizeof so;
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &so, &len);
      r = so == 0 ? 0 : -1;
      errno = so;
    }
    if (r == 0) {
      fd_ = fd;
      break;
    }
    // Read before close, which may change errno. The message finally raised is that of the last
    // address tried.
    error = std::strerror(errno);
    ::close(fd);
  }
  ::freeaddrinfo(lista);
  if (fd_ < 0) throw ETcp("conexión con "_w + host + ":" + std::to_string(port) + ": " + error);
}

void TClienteTcp::Envia(const std::string& datos, int ms) {
  if (fd_ < 0) throw ETcp("no conectado");
  const auto fin = Reloj::now() + std::chrono::milliseconds(ms);
  std::size_t hecho = 0;
  while (hecho < datos.size()) {
    // send may take just part of the data, so hecho marks where to go on. MSG_NOSIGNAL turns a
    // connection closed by the peer into an EPIPE error instead of a SIGPIPE that would end the
    // process.
    const ssize_t n = ::send(fd_, datos.data() + hecho, datos.size() - hecho, MSG_NOSIGNAL);
    if (n > 0) {
      hecho += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      if (!Espera(fd_, POLLOUT, fin)) throw ETcp("tiempo de envío agotado"_w);
    } else {
      throw ETcp(std::string("envío: "_w) + std::strerror(errno));
    }
  }
}

std::string TClienteTcp::LeeHastaCierre(int ms, std::size_t limite) {
  if (fd_ < 0) throw ETcp("no conectado");
  const auto fin = Reloj::now() + std::chrono::milliseconds(ms);
  std::string r;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    // Zero bytes mean that the peer has closed, the one way this method returns normally. On an
    // error what was read so far is discarded.
    if (n == 0) return r;
    if (n > 0) {
      r.append(buf, static_cast<std::size_t>(n));
      // Tested after each block: an answer of exactly limite bytes passes, and the text can exceed
      // the limit by one buffer at most before this raises.
      if (r.size() > limite) throw ETcp("respuesta demasiado larga");
    } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
      if (!Espera(fd_, POLLIN, fin)) throw ETcp("tiempo de lectura agotado");
    } else {
      throw ETcp(std::string("lectura: ") + std::strerror(errno));
    }
  }
}
