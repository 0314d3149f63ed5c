// The request as the web server handed it over: its fields, read-only once
// kept, and what the preparation reads from them once (the action, the
// client's address, the patient id).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/StringList.h"

class TPeticion {
 public:
  TPeticion() = default;
  // The request of these fields, as the web server handed them over; they
  // are not changed after.
  explicit TPeticion(TStringList campos) : Campos_(std::move(campos)) {}

  // The request's name=value fields (query string or form).
  const TStringList& Campos() const { return Campos_; }

  // ACCION of the fields as the preparation read it, or the action the
  // entry's answer is for (the patient login answers for LISTA).
  std::string Accion;
  // Whether the request opens a session (a login even with a session id).
  bool AbreSesion = false;
  // The client's address (the field IP), as the preparation read it: what a
  // session is bound to and a patient-facing login counts its attempts on.
  std::string IP;
  // The patient id the request names: its CENTRO and PID fields joined, and
  // once the session is accepted, that id normalised for the session user.
  // What reads the field PID reads this; none before the preparation.
  std::optional<std::string> PID;

 private:
  // The unit tests of the module's parts set the fields through this.
  friend struct TAccesoModulo;
  TStringList Campos_;
};

// Request fields whose values never reach the log or a page: passwords,
// session ids and report tokens are credentials.
bool EsCampoSecreto(const std::string& name);
// The request's fields as the log shows them: secret fields by name only,
// each value cut to a bounded length with its full length noted, and the
// whole list bounded, so that a huge request cannot fill the log folder.
std::string CamposParaLog(const TStringList& campos);

// Fields to set, in order (name, value), as a lookup or a handler finds them;
// AplicaCampos sets them into a list of fields in that order.
using TCamposNuevos = std::vector<std::pair<std::string, std::string>>;
void AplicaCampos(TStringList& campos, const TCamposNuevos& nuevos);
