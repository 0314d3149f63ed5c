// The germ texts of microbiology blocks: a germ's name with its count, the
// heading and comment of a germ by its family, and the sensitivity table's
// caption.
#include "reports/builder/Germenes.h"

#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "labcore/Nucleus.h"
#include "labcore/NucleusConsulta.h"
#include "reports/builder/state/BloquesInforme.h"
#include "reports/builder/state/TextosInforme.h"
#include "reports/tokens/Textos.h"

namespace {

// Family and description of a germ code among the live germs of BACTERIA.
std::pair<std::string, std::string> Familia(TNucleus& n, const std::string& code) {
  // The two columns are read back as one string and split at the first '|'. The family is trimmed
  // because it becomes part of a parameter name. The description stays untouched, as PonGermen
  // uses it as a lookup key.
  const std::string fila = n.LeeDato(
      "SELECT FAMILIA, DESCRIPCION FROM BACTERIA WHERE CODIGO=:CODIGO AND CLASE='G' AND BAJA=" + n.T3000,
      {Param("CODIGO", code)});
  const std::size_t bar = fila.find('|');
  if (bar == std::string::npos) return {Trim(fila), ""};
  return {Trim(fila.substr(0, bar)), fila.substr(bar + 1)};
}

}  // namespace

namespace germenes {

// Germ numbers start at 1. A count ending in a digit gets the UFC text, so "100000" becomes " -
// 100000" plus that text, while a count in words such as "abundante" stays bare.
std::string TextoGermen(const TextosInforme& textos, const tAntibiograma& antibiograma, int i) {
  std::string t = Tipos::TrataHTML(textos.MiraIdiomas(antibiograma.getDG(i)));
  const std::string col = antibiograma.getCOL(i);
  if (!col.empty()) {
    t += " - " + Tipos::TrataHTML(col);
    if (col.back() >= '0' && col.back() <= '9') t += " " + textos.BuscaParam("UFC");
  }
  return SinTokens(t);
}

std::string PonGermen(TNucleus& nucleo, const TextosInforme& textos, BloquesInforme& bloques, int i) {
  const auto [familia, descripcion] = Familia(nucleo, bloques.Antibiograma.getCG(i));
  std::string cabecera = familia.empty() ? "" : textos.BuscaParam("GERMEN-" + familia);
  if (cabecera.empty()) cabecera = textos.BuscaParam("GERMEN");
  // Emptied before the query, so that a failed lookup cannot leave the previous germ's comment in
  // place.
  bloques.ComentarioGermen.clear();
  try {
    bloques.ComentarioGermen = nucleo.LeeDato("SELECT comenta FROM XBACTERIA WHERE descriptor=:DESCRIPTOR",
                                              {Param("DESCRIPTOR", descripcion)});
  } catch (const Exception& e) {
    // The comment is optional: a database error is logged and the heading is still returned.
    RegLOG().Registra("XBACTERIA: " + e.Message());
  }
  return cabecera;
}

std::string PonAnti1(TNucleus& nucleo, const TextosInforme& textos, const tAntibiograma& antibiograma, int i) {
  const std::string familia = Familia(nucleo, antibiograma.getCG(i)).first;
  std::string titulo = familia.empty() ? "" : textos.BuscaParam("TITATB-" + familia);
  if (titulo.empty()) titulo = textos.BuscaParam("TITATB");
  return titulo;
}

// marcas counts from 0 and germs from 1, so {true, false, true} compares the titles of germs 1 and
// 3. The first difference ends the search with the general title.
std::string PonAnti2(TNucleus& nucleo, const TextosInforme& textos, const tAntibiograma& antibiograma,
                     const std::vector<bool>& marcas) {
  std::string comun;
  bool alguno = false;
  for (std::size_t k = 0; k < marcas.size(); ++k) {
    if (!marcas[k]) continue;
    const std::string t = PonAnti1(nucleo, textos, antibiograma, static_cast<int>(k) + 1);
    // A separate flag marks the first title, because an empty title is also a value to compare.
    if (!alguno) {
      comun = t;
      alguno = true;
    } else if (t != comun) {
      return textos.BuscaParam("TITATB");
    }
  }
  return alguno ? comun : textos.BuscaParam("TITATB");
}

}  // namespace germenes
