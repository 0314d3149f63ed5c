// The report links of the portal lists (INFORMEKEPLA, INFORMEWEB1,
// INFORMEWEB): each opens under the portal session it carries and gives the
// report of that session's own patient, with its row in the portal log.
// What only the data module can do (the session check, laying out the
// report) they ask of it through TPasosEnlace.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "labcore/Nucleus.h"
#include "platform/text/StringList.h"
#include "web/Ajustes.h"
#include "web/dispatch/Contestacion.h"
#include "web/session/SesionWeb.h"

namespace directas {

struct TPasosEnlace {
  // The check of the session the link carries; `motivo` gets the refusal reason.
  std::function<bool(std::string& motivo)> compruebaSesion;
  // Lays out the local report of (sid, fecha): its file or its own page.
  std::function<TContestacion(std::int64_t sid, int fecha)> informe;
};

// What a report link answers: the report (a file, or the page the report or
// the remote service made), or, refused, the start page with the refusal in
// `error` (the page's ERROR).
struct TEnlace {
  TContestacion contestacion;
  std::string error;
};

// The analysis (SID, date) that the link's KODE stands for; both empty when
// it stands for none.
struct TKode {
  std::string sid, fecha;
};
TKode DecodificaKode(const std::string& kode);

// INFORMEKEPLA: the remote report of (CENTRO, KODE), asked of the remote
// report service.
TEnlace InformeKepla(TNucleus& n, const TAjustes& ajustes, const TStringList& campos, TSesionWeb& sesion,
                     const TPasosEnlace& pasos);
// INFORMEWEB1: the stored PDF (pdfcinsert) of KODE when it is the session patient's.
TEnlace InformeWeb1(TNucleus& n, const TAjustes& ajustes, const TStringList& campos, TSesionWeb& sesion,
                    const TPasosEnlace& pasos);
// INFORMEWEB: the local report of KODE when it is the session patient's analysis.
TEnlace InformeWeb(TNucleus& n, const TStringList& campos, TSesionWeb& sesion, const TPasosEnlace& pasos);

}  // namespace directas
