// The signers' hierarchy and the external laboratories that reports name.
#include "reports/builder/state/FirmantesInforme.h"

#include <algorithm>

#include "labcore/AjustesProceso.h"
#include "labcore/Nucleus.h"
#include "labcore/NucleusConsulta.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"
#include "reports/builder/state/TextosInforme.h"

// Scans in list order, so the first of several equal names wins. The pointer leads into Externos
// itself: callers can set the note through it, but adding to the vector may leave it dangling.
FirmantesInforme::Externo* FirmantesInforme::BuscaExterno(const std::string& name) {
  for (Externo& e : Externos)
    if (AnsiSameText(e.nombre, name)) return &e;
  return nullptr;
}

// A binary search, valid only while Jerarquias stays sorted by AnsiCompareText, the order in which
// LeeFirmantes inserts. The search stops at the first code not below the one sought, so without
// the equality test an unknown user would get a neighbour's rank.
int FirmantesInforme::Jerarquia(const std::string& usuario) const {
  auto j = std::lower_bound(Jerarquias.begin(), Jerarquias.end(), usuario,
                            [](const auto& e, const std::string& k) { return AnsiCompareText(e.first, k) < 0; });
  return j != Jerarquias.end() && AnsiSameText(j->first, usuario) ? j->second : -1;
}

FirmantesInforme LeeFirmantes(TNucleus& nucleo, odbc::TQuery& q) {
  FirmantesInforme f;
  // External laboratories: user codes that stand for them, or, with
  // ExternoFijo, the tests done outside with their laboratory.
  std::string sql =
      "SELECT ITEMS,DESCRIPCION FROM CONSTS\r\nWHERE BLOQUE='IDUSR'\r\n  AND VALORT='EXTERNO'\r\n"
      "  AND ITEMS>' '\r\n  AND DESCRIPCION>' '";
  // Both queries give the code first and the laboratory's name second, so the same loop reads
  // either of them.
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
      // Each code goes in at its sorted place under the same comparison that Jerarquia searches
      // with, so the lookup does not depend on the order of the database rows.
      auto it = std::lower_bound(f.Jerarquias.begin(), f.Jerarquias.end(), code,
                                 [](const auto& e, const std::string& k) { return AnsiCompareText(e.first, k) < 0; });
      if (it != f.Jerarquias.end() && AnsiSameText(it->first, code)) continue;
      f.Jerarquias.insert(it, {code, static_cast<int>(q.Field(1).AsInteger())});
    }
  }
  return f;
}

std::string HazExterno(FirmantesInforme& firmantes, const TextosInforme& textos) {
  const std::string formato = textos.BuscaParam("EXTERNO");
  int suma = 0;
  for (const FirmantesInforme::Externo& e : firmantes.Externos) suma += e.nota;
  std::string r;
  // The sum only tells whether some laboratory has a number; its size is not used.
  if (suma > 0 && !formato.empty()) {
    for (const FirmantesInforme::Externo& e : firmantes.Externos) {
      if (e.nota <= 0 || e.valor.empty()) continue;
      // The laboratory's name is data: escaped like every other value.
      const std::string nombre = Tipos::TrataHTML(e.valor);
      // The format comes from the parameters, so its placeholders may not fit a number followed by
      // a text. Nothing is appended before Format returns, so the fixed text replaces the failed
      // footnote whole.
      try {
        r += Format(formato, e.nota, nombre);
      } catch (const EConvertError&) {
        r += Format("(%d) resultado remitido por %s<BR>", e.nota, nombre);
      }
    }
  }
  // Runs even when no footnote was written, so old numbers never reach the next numbering.
  for (FirmantesInforme::Externo& e : firmantes.Externos) e.nota = 0;
  return r;
}
