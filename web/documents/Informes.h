// Report delivery: the reports right of the session user, the profile a
// report is made with, the access check of the analysis and the report
// producer's answer. Each part takes the state it reads: the data core, the
// session user, the site settings.
#pragma once

#include <cstdint>
#include <string>

#include "labcore/Nucleus.h"
#include "web/ErroresWeb.h"
#include "web/session/UsrWeb.h"

namespace documentos {

// The refusal of a user without the reports right: its error page gives no
// details of the request.
class EInformesDenegados : public EMensajeSinDetalle {
 public:
  EInformesDenegados();
};
// Raises EInformesDenegados unless the user may see reports.
void ExigeVerInformes(const TUSRWEB& usuario);

// The name an analysis's report or document is downloaded as.
std::string NombreDescarga(std::int64_t sid, int fecha);
// The output file of one report request in the folder `dir`: the analysis
// in hexadecimal, the time and a random part, so that two requests never
// share a file.
std::string FicheroInforme(const std::string& dir, std::int64_t sid, int fecha);

// The session user as a report is made for him: the report kind of the site
// when he has none, and for a user without a group or a directory user the
// centre whose range of analyses holds `sid` (a site without the table of
// centres prints the letterhead).
TUSRWEB PerfilDeInforme(TNucleus& n, TUSRWEB usuario, std::int64_t sid);
// Raises the refusal unless the analysis is one the user may see under his
// access condition `condicion`: live, and reported unless he sees
// validations.
void CompruebaAccesoInforme(TNucleus& n, const TUSRWEB& usuario, const std::string& condicion, std::int64_t sid,
                            int fecha);

// What the report producer answered: its page ("*": the report is the file)
// and the file to send (empty: none, the page is the answer).
struct TInforme {
  std::string html;
  std::string fichero;
};
// The report of the analysis into `fichero`; modo I and F make it in English
// or French.
TInforme HazInforme(TNucleus& n, const TUSRWEB& usuario, std::int64_t sid, int fecha, const std::string& otras,
                    char modo, const std::string& fichero);
// The report of the analysis in English into `fichero`.
TInforme NewHazInforme(TNucleus& n, const TUSRWEB& usuario, std::int64_t sid, int fecha, char modo,
                       const std::string& fichero);

}  // namespace documentos
