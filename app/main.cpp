// yrweb: the laboratory's web front end as a CGI program. The web server
// starts it once per request; it reads the request from the environment and
// standard input and writes the answer to standard output.
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/Log.h"
#include "platform/cgi/Cgi.h"
#include "platform/cgi/TrasLaRespuesta.h"
#include "web/WMVeredAdu.h"

namespace {

// A page fault costs more than most of what a short request computes: the
// heap's first megabytes are taken at once and marked for huge pages, so
// that the memory a request touches comes 2 MB at a time, not 4 KB (where
// the kernel has no huge page at hand it gives small ones, as before).
void ReservaMemoria() {
  constexpr std::size_t kReserva = 16u << 20, kGrande = 2u << 20;
  void* p = std::malloc(kReserva);
  if (!p) return;
  const auto inicio = (reinterpret_cast<std::uintptr_t>(p) + kGrande - 1) & ~(kGrande - 1);
  const auto fin = (reinterpret_cast<std::uintptr_t>(p) + kReserva) & ~(kGrande - 1);
  if (fin > inicio) madvise(reinterpret_cast<void*>(inicio), fin - inicio, MADV_HUGEPAGE);
  std::free(p);
}

}  // namespace

int main() {
  // Every file the program makes (database journals, logs, reports, lists)
  // is its own user's only; a client gone away ends a write with an error
  // instead of ending the process.
  umask(077);
  signal(SIGPIPE, SIG_IGN);
  // One request a process: the heap is kept for the process's life instead
  // of being given back to the kernel and taken again between the steps of
  // a report (each round trip costs page faults, zeroed pages and TLB
  // flushes on every core), and large buffers come from it too.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_TOP_PAD, 4 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  ReservaMemoria();
  TWMVeredAdu module;
  module.WebModuleCreate();
  const TWebRequest request = TWebRequest::FromEnvironment(STDIN_FILENO);
  TWebResponse response;
  module.WebModule1WebActionItem1Action(request, response);
  if (!module.HayTrabajoAplazado()) {
    response.Send(STDOUT_FILENO);
    return 0;
  }
  // What is left (a new password stored, its mail) runs once the answer is
  // out, where the web server's ending of the program cannot cut it short.
  TTrasLaRespuesta tras;
  response.Send(STDOUT_FILENO);
  tras.CierraSalida();
  module.TrabajoAplazado();
  if (module.HayTrabajoDesprendido()) {
    int error = 0;
    switch (tras.Desprende(error)) {
      case TTrasLaRespuesta::Proceso::Copia:
        module.TrabajoDesprendido();
        _exit(0);
      case TTrasLaRespuesta::Proceso::SinCopia:
        RegLOG().Registra(std::string("Correo en el mismo proceso: ") + std::strerror(error));
        module.TrabajoDesprendido();
        break;
      case TTrasLaRespuesta::Proceso::Original: break;
    }
  }
  return 0;
}
