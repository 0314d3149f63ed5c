// Writing lines onto the report document through its template expander.
#include "reports/builder/state/SalidaInforme.h"

namespace salida {

void Expande(SalidaInforme& salida, const std::vector<std::string>& lineas) {
  TParserPlantilla& p = salida.PARSER.Plantilla();
  p.Clear();
  for (const std::string& l : lineas) p.Add(l);
  salida.PARSER.Parse();
}

}  // namespace salida
