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
#include "web/session/SesionWeb.h"

namespace directas {

struct TPasosEnlace {
  // The check of the session the link carries; `motivo` gets the refusal reason.
  std::function<bool(std::string& motivo)> compruebaSesion;
  // Lays out the local report of (sid, fecha); true when it answered with a
  // page of its own (template "-").
  std::function<bool(std::int64_t sid, int fecha)> informe;
};

// What a report link makes for the answer.
struct TEnlace {
  // The template of the page: "*" the answer as made, "-" the page of
  // htmlPropio (or the report's own), "index.htm" the link refused.
  std::string plantilla;
  // When set, the answer's file becomes `fichero` ("" none).
  bool conFichero = false;
  std::string fichero;
  // The remote service's own page.
  std::string htmlPropio;
  // The refusal text of a refused link (the page's ERROR).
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
