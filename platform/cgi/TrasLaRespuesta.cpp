#include "platform/cgi/TrasLaRespuesta.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

sigset_t SenalesDeFin() {
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, SIGTERM);
  sigaddset(&s, SIGHUP);
  sigaddset(&s, SIGINT);
  return s;
}

}  // namespace

TTrasLaRespuesta::TTrasLaRespuesta() {
  const sigset_t fin = SenalesDeFin();
  sigprocmask(SIG_BLOCK, &fin, nullptr);
}

void TTrasLaRespuesta::CierraSalida() {
  const int nulo = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (nulo < 0) return;
  dup2(nulo, STDIN_FILENO);
  dup2(nulo, STDOUT_FILENO);
  dup2(nulo, STDERR_FILENO);
  close(nulo);
}

TTrasLaRespuesta::Proceso TTrasLaRespuesta::Desprende(int& error) {
  error = 0;
  const pid_t pid = fork();
  if (pid > 0) return Proceso::Original;
  if (pid < 0) {
    error = errno;
    return Proceso::SinCopia;
  }
  setsid();
  // The server's signals, sent to the group before setsid or still to come,
  // are dropped: a pending signal whose action becomes "ignore" is
  // discarded. The mask held back is the copy's until it ends.
  signal(SIGTERM, SIG_IGN);
  signal(SIGHUP, SIG_IGN);
  signal(SIGINT, SIG_IGN);
  return Proceso::Copia;
}
