// The dispatch status list of the session user's group (tag LISTAESTADO): one
// row per day of its dispatch table, with its incomplete, complete and sent
// counts and links to their batches; fully sent days older than a week are
// purged.
#include <vector>

#include "foundation/Fechas.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"
#include "web/Fila.h"
#include "web/batches/Lotes.h"

namespace {

// Gives two cells in either case, the count and its button, so the columns stay aligned; a count
// of zero or less leaves the button cell empty. `tipo` is the batch kind as HazLote knows it, C or
// R.
std::string Enlace(const TAjustes& ajustes, long long cuenta, const char* que, const std::string& dia, int fecha,
                   const char* tipo) {
  if (cuenta <= 0) return "<TD>0</TD><TD></TD>";
  return CambiaIdioma(ajustes, Format("<TD>%d</TD><TD><input type=\"image\" src=\"../public/images/pdf.gif\" "
                                "alt=\"Informes %s %s\" border=\"0\" onclick=\"return HazParametros(%d,'C','%s')\"></TD>",
                                cuenta, que, dia, static_cast<long long>(fecha), tipo));
}

const char* Clase(int k) { return k % 2 == 1 ? "<tr class=\"par\"   align=\"center\">" : "<tr class=\"impar\" align=\"center\">"; }

// An empty table says why, in its only row and cell.
std::string SinEnvios(const TAjustes& ajustes) {
  return CambiaIdioma(ajustes, "<tr class=\"info\"><td>Ningún envío encontrado</td></tr>\r\n"_w);
}

}  // namespace

namespace lotes {

// Reads all the day totals first, then purges or prints each day. A user without a group, which
// includes the group LDAP in GrupoDe, gets the notice and no query is run.
std::string ListaEstado(TNucleus& n, const TUSRWEB& usuario, const TAjustes& ajustes) {
  const std::string grupo = GrupoDe(usuario);
  if (grupo.empty()) return SinEnvios(ajustes);
  // Must come before the sums: a row at -1 would be subtracted from the sent count, so 1, 1 and -1
  // would add up to 1 instead of 3.
  n.EjecutaQuery("UPDATE ENVIOSWEB SET ENVIADO=1 WHERE CENTRO=:CENTRO AND ENVIADO=-1", true, {Param("CENTRO", grupo)});
  struct Dia { int fecha; long long filas, completos, enviados; };
  std::vector<Dia> dias;
  {
    // COMPLETO and ENVIADO are 0 or 1 in each row that IniEnvios writes, so their sums count rows.
    TFila f(n,
            "SELECT FECHA, COUNT(*) AS FILAS, SUM(COMPLETO) AS COMPLETOS, SUM(ENVIADO) AS ENVIADOS FROM ENVIOSWEB "
            "WHERE CENTRO=:CENTRO GROUP BY FECHA ORDER BY FECHA DESC",
            {Param("CENTRO", grupo)});
    for (; f.Existe(); f.Siguiente())
      dias.push_back({static_cast<int>(f.Numero("FECHA")), f.Numero("FILAS"), f.Numero("COMPLETOS"), f.Numero("ENVIADOS")});
  }
  const int semana = InstanteToFecha(Now() - 7);
  std::string r;
  int k = 0;
  long long incompletos = 0, pendientes = 0, enviados = 0, filas = 0;
  for (const Dia& d : dias) {
    // The comparison is strict, so the day exactly seven days back is still shown. A purged day
    // skips the totals and `k`, which keeps the row colours alternating.
    if (d.enviados >= d.filas && d.fecha < semana) {
      n.EjecutaQuery("DELETE FROM ENVIOSWEB WHERE CENTRO=:CENTRO AND FECHA=:FECHA", true,
                     {Param("CENTRO", grupo), Param("FECHA", d.fecha)});
      continue;
    }
    const std::string dia = FechaToStr(d.fecha);
    r += Clase(k);
    r += CambiaIdioma(ajustes, Format("<TD><input type=\"image\" src=\"../public/images/consulta.gif\" alt=\"Consulta "
                             "Análisis %s\" border=\"0\" onclick=\"return HazParametros(%d,'L','')\"></TD>"_w,
                                      dia, static_cast<long long>(d.fecha)));
    r += "<td align=\"right\">" + dia + "</td>";
    // With 10 rows, 7 complete and 4 of them sent, the row shows 3 incomplete, 3 to send, 4 sent
    // and 10 in all.
    r += Format("<td>%d</td>", d.filas - d.completos);
    r += Enlace(ajustes, d.completos - d.enviados, "Completos", dia, d.fecha, "C");
    r += Enlace(ajustes, d.enviados, "Recibidos", dia, d.fecha, "R");
    r += Format("<td>%d</td>", d.filas);
    r += "</TR>\r\n";
    incompletos += d.filas - d.completos;
    pendientes += d.completos - d.enviados;
    enviados += d.enviados;
    filas += d.filas;
    ++k;
  }
  // Tests the rows printed, not `dias`: the purge may have removed every day that was read.
  if (k == 0) return SinEnvios(ajustes);
  // A single day would only be repeated by a total, so the total row needs at least two.
  if (k > 1) {
    r += Clase(k);
    r += Format("<td colspan=2></td><td>%d</td>", incompletos);
    // Date 0 stands for every day, as HazLote adds no date filter for it. The sent total has no
    // button, but an empty cell holds its column.
    r += Enlace(ajustes, pendientes, "Completos", "", 0, "C");
    r += Format("<td>%d</td><td></td><td>%d</td>", enviados, filas);
    r += "</tr>\r\n";
  }
  return r;
}

}  // namespace lotes
