// The request as the web server handed it over: its action, its fields and
// the client's address.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/text/StringList.h"

struct TPeticion {
  // ACCION of the fields as the preparation read it, or the action the
  // entry's answer is for (the patient login answers for LISTA).
  std::string Accion;
  // Whether the request opens a session (a login even with a session id).
  bool AbreSesion = false;
  // The request's name=value fields (query string or form).
  TStringList Campos;
  // The client's address (the field IP), as the preparation read it: what a
  // session is bound to and a patient-facing login counts its attempts on.
  std::string IP;
};

// Request fields whose values never reach the log or a page: passwords,
// session ids and report tokens are credentials.
bool EsCampoSecreto(const std::string& name);
// The request's fields as the log shows them: secret fields by name only,
// each value cut to a bounded length with its full length noted, and the
// whole list bounded, so that a huge request cannot fill the log folder.
std::string CamposParaLog(const TStringList& campos);

// Request fields to set, in order (name, value), as a lookup or a handler
// finds them; AplicaCampos sets them into the request's fields in that order.
using TCamposNuevos = std::vector<std::pair<std::string, std::string>>;
void AplicaCampos(TStringList& campos, const TCamposNuevos& nuevos);
