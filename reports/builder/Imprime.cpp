// Creation of the report builder, its parameters with their defaults and
// language variants, and the language dictionary.
#include "reports/builder/Imprime.h"

#include <algorithm>

#include "foundation/Fechas.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "labcore/NucleusConsulta.h"
#include "platform/text/Cp1252.h"

// The handlers capture this builder's address, which holds because the class can be neither copied
// nor assigned. Tokens of PARSER go to HazToken, those of ParserAux to ParserAuxToken, and formula
// variables to FLAVariable.
TDMImprime::TDMImprime(TNucleus& nucleo) : Nucleo(nucleo) {
  Salida.PARSER.OnToken = [this](TParser& sender, std::string& token) { HazToken(sender, token); };
  Salida.ParserAux.OnToken = [this](TParser& sender, std::string& token) { ParserAuxToken(sender, token); };
  Salida.FLA.OnVariable = [this](TFormula& sender, const std::string& name, bool& existe) {
    return FLAVariable(sender, name, existe);
  };
  for (const char* line : {"D\\P\\Prueba\\-\\0\\I\\0", "R\\P\\Resultado\\-\\0\\D\\0", "U\\P\\Unidades\\-\\0\\I\\0",
                           "P\\P\\\\N\\0\\C\\0", "V\\P\\Valores de referencia\\-\\-1\\C\\0"})
    Cursor.IMP.Add(line);
  Lineas.HayPatologicos = false;
  Encargo.SeccionesBloqueadas.clear();
  Encargo.Ingles = false;
  Lineas.Modo = ' ';
  // Both queries share the data core's connection. AQry has to exist before LeeFirmantes borrows
  // it below.
  AQry = std::make_unique<odbc::TQuery>(*Nucleo.Conexion);
  AuxQry = std::make_unique<odbc::TQuery>(*Nucleo.Conexion);
  Impresas.Impresiones = -1;
  Impresas.Eliminadas.clear();

  Firmantes = LeeFirmantes(Nucleo, *AQry);
}

TDMImprime::~TDMImprime() = default;

// The first '|' parts the mark put beside a test from the footer that explains it. The bracket
// token in the footer is left as text here, for the template expander to answer.
std::string AcreditacionDefecto() {
  return " (^)|<br><br><table width=100%><tr><td>&nbsp;&nbsp;&nbsp;&nbsp;</td><td>[$ENAC:100]</td>"
         "<td valign=top><font size=1><i>"
         "Sólo las pruebas marcadas con ^ están amparadas por la acreditación del laboratorio."_w
         "</i></font></td></tr></table><br>";
}
