// yrweb: the laboratory's web front end as a CGI program. The web server
// starts it once per request; it reads the request from the environment and
// standard input and writes the answer to standard output.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "platform/Cgi.h"
#include "web/WMVeredAdu.h"

int main() {
  // Every file the program makes (database journals, logs, reports, lists)
  // is its own user's only; a client gone away ends a write with an error
  // instead of ending the process.
  umask(077);
  signal(SIGPIPE, SIG_IGN);
  TWMVeredAdu module;
  module.WebModuleCreate();
  const TWebRequest request = TWebRequest::FromEnvironment(STDIN_FILENO);
  TWebResponse response;
  module.WebModule1WebActionItem1Action(request, response);
  response.Send(STDOUT_FILENO);
  return 0;
}
