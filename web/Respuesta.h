// The answer being built: the page or the file to send, the texts the page
// shows, and the work left for after the answer.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "web/ValoresPagina.h"

struct TRespuesta {
  // The page (or the text of another content type).
  std::string HTMLRespuesta;
  // The content type of HTMLRespuesta when it is not an HTML page.
  std::string TipoRespuesta;
  // A file to send in place of the page, and the name it is downloaded as.
  std::string FicheroEnvio;
  std::string NombreDescarga;
  // The texts of the ERROR and AVISO tags.
  std::string TextoError;
  std::string TextoAviso;
  // The values the handlers gave the page's fields.
  TValoresPagina ValoresPagina;
  // The paging links of a list page ([ANT], [SIG]).
  std::string EnlaceAnterior, EnlaceSiguiente;
  // Cleared on the error page of an error that must give no details (a
  // report refused).
  bool Detalle = true;
  // Work that must not delay the answer, nor tell by its time what the
  // request found (the new password stored): run once the answer has been
  // written and the web server's pipe closed, in the process that answered,
  // shielded from the web server's signals; it may use the database.
  std::vector<std::function<void()>> TrasLaRespuesta;
  // What that work leaves to a copy of the process in a session of its own
  // (the mail, whose server may keep it waiting for long), which the web
  // server's ending of the program cannot reach. It uses memory and the
  // network only: the copy shares the database connection of the process
  // that answered and must not touch it.
  std::vector<std::function<void()>> Desprendido;
};
