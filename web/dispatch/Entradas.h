// The entries of a request, one row each in the order they are tried: the
// report verification code, the field lookup, the link of a stored request,
// the start page, the portal, report-link and patient-login entries, the
// actions of a session and, last, any other action. A row says how the
// request is recognised, who may run it, whether it needs the session check
// and the session user's profile, whether the housekeeping of old files runs
// first, and which handler answers it.
#pragma once

#include "platform/text/StringList.h"
#include "web/dispatch/Contestacion.h"
#include "web/session/UsrWeb.h"

struct TContexto;

namespace entradas {

// How a row's request is recognised.
enum class Reconoce {
  CampoK,          // the field K is given (whatever the action)
  AccionExacta,    // ACCION is the row's name, as written
  SinAccion,       // no ACCION and the field the row names is given
  Inicio,          // no ACCION at all
  Accion,          // ACCION is the row's name, in any case
  OtraAccion,      // any other ACCION
};

// What the dispatcher checks of the session before the handler: nothing (the
// handler checks what it needs), the session or login of the request, or
// that check only when the request carries a session id (else the start page).
enum class Sesion { Propia, Exigida, SiHayId };

// Whether the housekeeping of generated and session files runs before the row.
enum class Limpieza { Antes, No };

// Whether the session user's profile is loaded before the handler runs.
enum class Perfil { Carga, NoCarga };

// What the entry answers: data (the verification code's answer, the field
// lookup, the stored request), whose errors reach the web action and whose
// ready answers the log does not name; or a page of the site, whose errors
// give the error page and whose ready answers (a file, a finished page) the
// log names "*".
enum class Clase { Datos, Pagina };

// Who may run a row: the session user's rights, and whether the session is
// a patient's.
using Derecho = bool (*)(const TUSRWEB& u, bool paciente);

struct TEntrada;
// A row's handler: it gets the request's state and its row, and answers.
using Manejador = TContestacion (*)(TContexto& c, const TEntrada& fila);

struct TEntrada {
  const char* nombre;
  Reconoce reconoce;
  Sesion sesion;
  Limpieza limpieza;
  Perfil perfil;
  Clase clase;
  // nullptr: no rights are checked before the handler.
  Derecho puede;
  // The row's template (nullptr: the handler makes the whole answer).
  const char* plantilla;
  // nullptr: the row's template is the answer.
  Manejador maneja;
  // The row's own refusal, on the page without details (nullptr: the general one).
  const char* negativa;
  // The action the answer's page is for when it is not the row's own (the
  // patient login answers with the patient's list); nullptr: the row's.
  const char* conduce;
  // A login: the session user's code and password are checked even when the
  // request carries a session id.
  bool abreSesion;
  // Its requests write: their action token is the one a repeat is checked
  // against, and the one the session file keeps.
  bool graba;
};

// The row of the request of these fields; always one (the last row takes
// any action that no row names).
const TEntrada& Busca(const TStringList& campos);
// The row of a session's action of that name, in any case; nullptr when none.
const TEntrada* DeAccion(const std::string& accion);
// The template of a session's action (raises when the table has no row of it).
const char* PlantillaDe(const std::string& accion);

}  // namespace entradas
