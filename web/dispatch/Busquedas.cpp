/*
 * Turns request fields into database lookups for the row handlers. Values travel as parameters,
 * while column names are built here from fixed text and a digit.
 */
#include "web/dispatch/Busquedas.h"

#include "labcore/Nucleus.h"
#include "platform/base/SysUtils.h"
#include "web/Fila.h"

std::optional<TAnalisis> AnalisisPorDemograficos(TNucleus& n, const TStringList& campos,
                                                 const std::string& condicionAcceso) {
  std::string columna, valor;
  // Each filled field replaces the one before, so with XDEMO1 and XDEMO7 the search uses DEMO7
  // alone.
  for (int i = 0; i < 10; ++i) {
    const std::string v = Trim(campos.Values("XDEMO" + IntToStr(i)));
    if (!v.empty()) {
      columna = "DEMO" + IntToStr(i);
      valor = v;
    }
  }
  const std::string orden = campos.Values("ORDERPLACERNUMBER");
  // Checked last, so an order number wins over any XDEMO field.
  if (!orden.empty()) {
    columna = "DEMO4";
    valor = orden;
  }
  if (columna.empty()) return std::nullopt;
  std::string where = columna + "=:VALOR AND BAJA=" + n.T3000;
  if (!Trim(n.condicion).empty()) where += " AND " + n.condicion;
  if (!Trim(condicionAcceso).empty()) where += " AND " + condicionAcceso;
  TFila fila(n, "SELECT SID, FECHA FROM ADATOS WHERE " + where + " ORDER BY FECHA DESC, SID DESC",
             {Param("VALOR", valor)});
  // The order is newest date first, then highest SID, so the first row is the answer.
  if (!fila.Existe()) return std::nullopt;
  return TAnalisis{fila.Numero("SID"), static_cast<int>(fila.Numero("FECHA"))};
}

TCamposNuevos CamposDeCatalogo(TNucleus& n, const std::string& codigo) {
  TCamposNuevos campos;
  {
    TFila fila(n, "SELECT * FROM PRUEBAS WHERE CODIGO=:CODIGO AND BAJA=" + n.T3000, {Param("CODIGO", codigo)});
    if (fila.Existe())
      for (std::size_t i = 0; i < fila.Columnas(); ++i)
        campos.emplace_back(fila.NombreColumna(i), fila.Texto(fila.NombreColumna(i)));
  }
  TFila fila(n, "SELECT DATOS FROM CATALOGO WHERE CODIGO=:CODIGO AND ESTADO='S'", {Param("CODIGO", codigo)});
  // Without a published entry the PRUEBAS columns gathered so far are still returned.
  if (!fila.Existe()) return campos;
  const TStringList datos(fila.Texto("DATOS"));
  for (const std::string& linea : datos) {
    const std::size_t eq = linea.find('=');
    // The name starts at the second character, so "XNOMBRE=abc" gives NOMBRE and abc, while "X=1"
    // would give an empty name and is skipped.
    if (eq == std::string::npos || eq < 2) continue;
    campos.emplace_back(linea.substr(1, eq - 1), linea.substr(eq + 1));
  }
  return campos;
}
