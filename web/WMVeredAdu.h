// The web module: process start-up (number and date formats, Env.txt) and the
// single default action that turns one CGI request into its answer.
#pragma once

#include <memory>
#include <string>

#include "platform/cgi/Cgi.h"

class TDMVEREDADU;

class TWMVeredAdu {
 public:
  TWMVeredAdu();
  ~TWMVeredAdu();
  // Start-up, once per process.
  void WebModuleCreate();
  // The default action: fills `response` for `request`. Never raises.
  void WebModule1WebActionItem1Action(const TWebRequest& request, TWebResponse& response);
  // Whether the request left work for after its answer (TrasLaRespuesta).
  bool HayTrabajoAplazado() const { return Aplazado != nullptr; }
  // That work, once the answer has been written, in the process that
  // answered (TRespuesta::TrasLaRespuesta).
  void TrabajoAplazado();
  // Whether that work left something for a detached copy of the process
  // (TRespuesta::Desprendido), and that, run once in the copy or, when no
  // copy could be made, here.
  bool HayTrabajoDesprendido() const;
  void TrabajoDesprendido();

 private:
  // The data module of a request whose work goes on after its answer.
  std::unique_ptr<TDMVEREDADU> Aplazado;
  // Env.txt is there but could not be read: the keys it holds are unknown,
  // and every request is answered "service unavailable".
  bool EntornoIlegible = false;
};

// What loading Env.txt found.
enum class EstadoEntorno { Leido, Ausente, Ilegible };
// Loads the name=value lines of Env.txt (beside the program) into the environment.
EstadoEntorno TUA();
// Logs the name of each installation key that no setting gave, so that its
// built-in value is in use (never a value).
void RegistraClavesIncorporadas();
// Sets one environment variable; 0 on success, else the system's error code.
int SetEnvVarValue(const std::string& name, const std::string& value);
// The remote query channel's answer to an XORDER request.
std::string TrataXCode(const std::string& xorder);
// A requested generated file must be a bare file name.
bool EsNombreSimple(const std::string& name);
