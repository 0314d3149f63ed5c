// Patients: the confinement of a patient session to that patient's own
// analyses, and the logins by patient id and password or access code and by
// analysis number. The logins take the request's fields and the attempt
// counter, and change the session user and the list they open; what only the
// data module can do (writing the session file, preparing the list, laying
// out the report) they ask of it through TPasosPaciente.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "labcore/Nucleus.h"
#include "platform/text/StringList.h"
#include "web/dispatch/Contestacion.h"
#include "web/session/SesionWeb.h"
#include "web/session/UsrWeb.h"
#include "web/lists/Listado.h"
#include "web/portal/IntentosPaciente.h"

namespace directas {

// The refusal text of a request for what the session may not reach.
std::string AccesoNoValido(const TUSRWEB& usuario, const std::string& motivo);

// A session opened for a patient: every analysis it reaches is that patient's.
bool SesionDePaciente(const TUSRWEB& usuario);
// Raises the refusal (EMensajeWeb) when a patient session asks for another patient's data.
void CompruebaPaciente(const TUSRWEB& usuario, const std::string& pid);
// The user's access condition, confined to the patient for a patient session.
std::string CondicionAcceso(const TUSRWEB& usuario);

// One counted attempt of a patient-facing login (the portal's counter).
using Intento = TIntentosPaciente::Intento;

struct TPasosPaciente {
  // Writes the session file of the patient login; false when it could not.
  std::function<bool()> grabaUso;
  // Prepares the analysis list of the session's patient.
  std::function<void()> preparaListado;
  // Lays out the report of (sid, fecha) with the other dates of `otras`, in
  // the English layout when `ingles`: its file or its own page.
  std::function<TContestacion(std::int64_t sid, int fecha, const std::string& otras, bool ingles)> informe;
};

// PACIENTE: the login by patient id (PID, else USR) and the session user's
// password, or with PWDHASH the access code of one of the patient's
// analyses. `plantillaLista` is the template of the list it opens. The
// attempt is counted on the key "PACIENTE:" and the patient id, before the
// password is compared. Answers the list's page, the report or a refusal's page.
TContestacion LoginPaciente(TNucleus& n, const TStringList& campos, TSesionWeb& sesion, TListado& listado,
                          const std::string& plantillaLista, TIntentosPaciente& intentos,
                          const TPasosPaciente& pasos);

// UNO and INGLES: the report of the analysis number PWD of the patient key
// USR (the column USAUNO, by default the patient id, or the patient's
// column USADOS), in the English layout when `ingles`. The attempt is
// counted on the key "UNO:" and USR without its leading zeros. Answers the
// report or a refusal's page.
TContestacion InformeUno(TNucleus& n, const TStringList& campos, TUSRWEB& usuario, bool ingles,
                       TIntentosPaciente& intentos, const TPasosPaciente& pasos);

}  // namespace directas
