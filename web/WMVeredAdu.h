// The web module: process start-up (number and date formats, Env.txt) and the
// single default action that turns one CGI request into its answer.
#pragma once

#include <string>

#include "platform/cgi/Cgi.h"

class TWMVeredAdu {
 public:
  // Start-up, once per process.
  void WebModuleCreate();
  // The default action: fills `response` for `request`. Never raises.
  void WebModule1WebActionItem1Action(const TWebRequest& request, TWebResponse& response);
};

// Loads the name=value lines of Env.txt (beside the program) into the environment.
void TUA();
// Sets one environment variable; 0 on success, else the system's error code.
int SetEnvVarValue(const std::string& name, const std::string& value);
// The remote query channel's answer to an XORDER request.
std::string TrataXCode(const std::string& xorder);
// A requested generated file must be a bare file name.
bool EsNombreSimple(const std::string& name);
