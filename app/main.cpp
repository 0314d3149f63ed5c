// yrweb: the laboratory's web front end as a CGI program. The web server
// starts it once per request; it reads the request from the environment and
// standard input and writes the answer to standard output.
#include <unistd.h>

#include "platform/Cgi.h"
#include "web/WMVeredAdu.h"

int main() {
  TWMVeredAdu module;
  module.WebModuleCreate();
  const TWebRequest request = TWebRequest::FromEnvironment(STDIN_FILENO);
  TWebResponse response;
  module.WebModule1WebActionItem1Action(request, response);
  // A file is deleted only once it has gone out whole.
  if (response.Send(STDOUT_FILENO)) module.DespuesDeEnviar();
  return 0;
}
