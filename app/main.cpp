// yrweb: the laboratory's web front end as a CGI program. The web server
// starts it once per request; it reads the request from the environment and
// standard input and writes the answer to standard output.
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "platform/cgi/Cgi.h"
#include "web/WMVeredAdu.h"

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
  TWMVeredAdu module;
  module.WebModuleCreate();
  const TWebRequest request = TWebRequest::FromEnvironment(STDIN_FILENO);
  TWebResponse response;
  module.WebModule1WebActionItem1Action(request, response);
  response.Send(STDOUT_FILENO);
  return 0;
}
