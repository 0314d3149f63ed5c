/*
 * Answers a confirmation link in stages: the text must equal the stored one, the time written in
 * its first fourteen digits must be recent enough, and the final UPDATE must still find it. A
 * failed stage returns its own page with the account unchanged. A waiting password is read from
 * its file before the UPDATE, which stores it together with the activation.
 */
#include "web/portal/Confirmacion.h"

#include <cmath>

#include "foundation/Log.h"
#include "platform/base/DateTime.h"
#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"
#include "web/Fila.h"
#include "web/portal/Paginas.h"
#include "web/portal/Portal.h"

namespace portal {
namespace {

// Gives 0 for a part that is cut short or not numeric. As a month or day, 0 makes the date invalid
// and the link late; as an hour, it is midnight.
int Numero(const std::string& s, std::size_t desde, std::size_t n) {
  if (s.size() < desde + n) return 0;
  int v = 0;
  return TryStrToInt(s.substr(desde, n), v) ? v : 0;
}

}  // namespace

std::string HazConfirmaDNI(const TAjustes& ajustes, TNucleus& nucleus, const std::string& dni,
                           const std::string& confirma) {
  // Remembers which table supplied the text, so that the UPDATE goes to the same one.
  bool remoto = false;
  std::string guardado = nucleus.LeeDato("SELECT confirmante FROM WEBDniAcceso WHERE dni=:DNI", {Param("DNI", dni)});
  if (guardado.empty()) {
    guardado = nucleus.LeeDato("SELECT confirmante FROM WEBDniAccesoB WHERE dni=:DNI", {Param("DNI", dni)});
    remoto = true;
  }
  // No stored text matches nothing, an empty one included.
  if (guardado.empty() || guardado != confirma) return PaginaPortal(ajustes, "NoCoincideDNI.htm", {{"[DNI]", dni}});
  TDateTime dia = 0, hora = 0;
  bool tarde = !TryEncodeDate(Numero(confirma, 0, 4), Numero(confirma, 4, 2), Numero(confirma, 6, 2), dia) ||
               !TryEncodeTime(Numero(confirma, 8, 2), Numero(confirma, 10, 2), Numero(confirma, 12, 2), 0, hora);
  if (!tarde) {
    // Date differences are in days, hence the factor; rounding absorbs the floating-point error.
    const long long segundos = std::llround((Now() - (dia + hora)) * 86400.0);
    // A time after now cannot come from this server's clock: not accepted.
    if (segundos < 0 || segundos >= 86400) {
      tarde = true;
    } else {
      // Packs the age as decimal hhnnss: 18429 seconds give 50709, logged as "050709". The limit
      // of one day above keeps it within six digits, so the padding length cannot go below zero.
      // Exactly six hours (60000) still passes.
      const long long hhnnss = (segundos / 3600) * 10000 + (segundos / 60 % 60) * 100 + segundos % 60;
      std::string texto = IntToStr(hhnnss);
      texto.insert(0, 6 - texto.size(), '0');
      RegLOG().Registra("tiempo " + texto);
      tarde = hhnnss > 60000;
    }
  }
  if (tarde) return PaginaPortal(ajustes, "Mas30DNI.htm", {{"[DNI]", dni}});
  // A new password asked for with this text takes effect now.
  const std::string fichero = FicheroNuevaClave(ajustes, dni);
  std::string nueva;
  if (files::FileExists(fichero)) {
    try {
      const TStringList pendiente(files::ReadWhole(fichero));
      // A file written for another confirmation text is ignored, and the account keeps its
      // password.
      if (pendiente.Values("CONFIRMA") == confirma) nueva = pendiente.Values("PWD");
    } catch (const std::exception& e) {
      RegLOG().Registra(e.what());
    }
  }
  // The link is used once: the text is cleared with the activation, and
  // only the request that clears it activates.
  const std::string tabla = remoto ? "WEBDniAccesoB" : "WEBDniAcceso";
  Parametros p{Param("DNI", dni), Param("CONF", confirma)};
  // Bound only when the statement below names :PWD.
  if (!nueva.empty()) p.push_back(Param("PWD", nueva));
  bool activada = false;
  try {
    TFila f(nucleus,
            "WITH X AS (SELECT 1) UPDATE " + tabla + " SET intentos=0, confirmante=NULL" +
                (nueva.empty() ? "" : ", pwd=:PWD") + " WHERE dni=:DNI AND confirmante=:CONF RETURNING dni",
            p);
    // RETURNING yields a row only if this UPDATE matched; an exception leaves the flag false as
    // well.
    activada = f.Existe();
  } catch (const std::exception& e) {
    RegLOG().Registra(std::string("Error en: ") + e.what());
  }
  if (!activada) return PaginaPortal(ajustes, "NoCoincideDNI.htm", {{"[DNI]", dni}});
  // Deleted only after the UPDATE succeeded, so a failed one leaves the waiting password in place.
  files::DeleteFile(fichero);
  if (!nueva.empty()) return PaginaPortalO(ajustes, "NuevaClaveActivada.htm", "ActivadoDNI.htm", {{"[DNI]", dni}});
  return PaginaPortal(ajustes, "ActivadoDNI.htm", {{"[DNI]", dni}});
}

}  // namespace portal
