/*
 * Records portal events in WEBDNILOG and, for login events, keeps the failure count of the DNI's
 * account up to date. The log row is written before the count is looked up, so an event for an
 * unknown or unconfirmed DNI is still recorded. The count may sit in either of two account tables,
 * which are searched in order.
 */
#include "web/portal/Accesos.h"

#include <cstdint>

#include "foundation/Log.h"
#include "platform/base/DateTime.h"
#include "platform/base/SysUtils.h"
#include "web/Fila.h"

namespace portal {

void registraintentoerrorneo(TNucleus& n, const std::string& dni, const std::string& evento) {
  const std::string sql = "INSERT INTO WEBDNILOG (dni, alta, tipo) VALUES (:DNI, :ALTA, :TIPO)";
  RegLOG().Registra(sql);
  n.EjecutaQuery(sql, true, {Param("DNI", dni), ParamFecha("ALTA", Now()), Param("TIPO", evento)});
  std::string cuenta;
  // Tells a missing row from a row with an empty count: only a missing one sends the search on to
  // WEBDniAccesoB.
  bool existe = false;
  try {
    {
      TFila f(n, "SELECT intentos FROM WEBDniAcceso WHERE dni=:DNI", {Param("DNI", dni)});
      if (f.Existe()) {
        existe = true;
        cuenta = f.Texto("intentos");
      }
    }
    if (!existe) cuenta = n.LeeDato("SELECT intentos FROM WEBDniAccesoB WHERE dni=:DNI", {Param("DNI", dni)});
  } catch (const std::exception& e) {
    RegLOG().Registra(e.what());
    return;
  }
  if (Trim(cuenta).empty()) return;  // not confirmed: nothing is counted
  // A stored "2" becomes 3 on a failure; text that is not a number counts as 0, so it becomes 1.
  const std::int64_t nueva = evento == "Entrada" ? 0 : StrToInt64Def(Trim(cuenta), 0) + 1;
  // The table without this DNI simply matches no row.
  for (const char* tabla : {"WEBDniAcceso", "WEBDniAccesoB"})
    n.EjecutaQuery(std::string("UPDATE ") + tabla + " SET intentos=:N WHERE dni=:DNI", true,
                   {Param("N", nueva), Param("DNI", dni)});
}

void registraintento(TNucleus& n, const std::string& dni, const std::string& evento, const std::string& sid,
                     const std::string& fecha) {
  std::int64_t s = 0, f = 0;
  // Both must parse, or the event is logged without either.
  const bool conAnalisis = TryStrToInt64(Trim(sid), s) && TryStrToInt64(Trim(fecha), f);
  const std::string sql = conAnalisis
                              ? "INSERT INTO WEBDNILOG (dni, alta, tipo, sid, fecha) VALUES (:DNI, :ALTA, :TIPO, :SID, :FECHA)"
                              : "INSERT INTO WEBDNILOG (dni, alta, tipo) VALUES (:DNI, :ALTA, :TIPO)";
  RegLOG().Registra(sql);
  Parametros p{Param("DNI", dni), ParamFecha("ALTA", Now()), Param("TIPO", evento)};
  if (conAnalisis) {
    p.push_back(Param("SID", s));
    p.push_back(Param("FECHA", f));
  }
  n.EjecutaQuery(sql, true, p);
}

}  // namespace portal
