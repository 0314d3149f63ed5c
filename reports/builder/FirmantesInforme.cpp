// The signers' hierarchy and the external laboratories that reports name.
#include "reports/builder/FirmantesInforme.h"

#include <algorithm>

#include "labcore/AjustesProceso.h"
#include "labcore/Nucleus.h"
#include "labcore/NucleusConsulta.h"
#include "platform/text/Cp1252.h"

FirmantesInforme::Externo* FirmantesInforme::BuscaExterno(const std::string& name) {
  for (Externo& e : Externos)
    if (AnsiSameText(e.nombre, name)) return &e;
  return nullptr;
}

FirmantesInforme LeeFirmantes(TNucleus& nucleo, odbc::TQuery& q) {
  FirmantesInforme f;
  // External laboratories: user codes that stand for them, or, with
  // ExternoFijo, the tests done outside with their laboratory.
  std::string sql =
      "SELECT ITEMS,DESCRIPCION FROM CONSTS\r\nWHERE BLOQUE='IDUSR'\r\n  AND VALORT='EXTERNO'\r\n"
      "  AND ITEMS>' '\r\n  AND DESCRIPCION>' '";
  if (AjustesProceso.ExternoFijo)
    sql = "select codigo,labexterno from pruebas where labexterno>' '  and baja=" + nucleo.T3000;
  {
    consulta::Prepara(q, sql, {});
    consulta::Cierra c{q};
    q.Open();
    for (; !q.Eof(); q.Next()) f.Externos.push_back({q.Field(0).AsString(), q.Field(1).AsString(), 0});
  }
  // Hierarchy of the signers.
  {
    consulta::Prepara(q, "SELECT CODIGO,JERARQUIA FROM USUARIOS\r\nWHERE JERARQUIA>0", {});
    consulta::Cierra c{q};
    q.Open();
    for (; !q.Eof(); q.Next()) {
      const std::string code = q.Field(0).AsString();
      auto it = std::lower_bound(f.Jerarquias.begin(), f.Jerarquias.end(), code,
                                 [](const auto& e, const std::string& k) { return AnsiCompareText(e.first, k) < 0; });
      if (it != f.Jerarquias.end() && AnsiSameText(it->first, code)) continue;
      f.Jerarquias.insert(it, {code, static_cast<int>(q.Field(1).AsInteger())});
    }
  }
  return f;
}
