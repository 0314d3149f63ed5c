// What the ordinary road's row handlers read from the request fields: the
// day of a batch, the patient id as some sites send it, and the filters of
// the analysis list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/text/StringList.h"
#include "web/session/UsrWeb.h"

// A field's integer: its trimmed text read as one, 0 when it is none.
int NumeroDeCampo(const std::string& campo);

// The day of a batch: FECHA as an integer date, or when it is empty or 0
// AUXFECHA as day/month/year; neither given is 0, every day of the dispatch
// rows. None when a date is given that does not read as a day of the
// calendar: read as 0 it would batch, and mark printed, every day of the centre.
std::optional<int> FechaDeLote(const std::string& campoFecha, const std::string& campoAux);

// The patient id of the request for a user whose code the site's sws.ini
// names with "=SI" (`ajustesSws`, upper case): digits ending in a letter
// lose the letter and their leading zeros; any other id stays as given.
std::string PIDNormalizado(const std::string& pid, const std::string& usuario, const std::string& ajustesSws);

// The lists' demographic filter: DEMO2 equal to the quoted text.
std::string TrataDemos(const std::string& text);

// The filters of the analysis list from the request fields: a patient's
// list without a filter is his own, and the SAP user's ids are ten digits.
struct TFiltrosLista {
  std::string pid, extra4, nombre;
  std::int64_t sid = 0;
  int fecha = 0;
  // The value the PID field takes for the page, when it changes.
  std::optional<std::string> campoPID;
};
TFiltrosLista FiltrosDeLista(const TStringList& campos, const TUSRWEB& usuario, bool paciente);
