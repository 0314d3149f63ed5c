// The report formulas: the formula token "=..." and the conditional jump
// token "?cond:L1:L2:L3", the variables their formulas read (report values,
// analysis and patient fields and the results of the analysis), and the host
// variable of per-test scripts.
#pragma once

#include <functional>
#include <string>

class TFormula;
class TNucleus;
class tItemPrueba;
struct CursorInforme;
struct EncargoInforme;
struct ImpresionesInforme;
struct LineasInforme;
struct SalidaInforme;
struct TextosInforme;

namespace formulas {

// The report line whose key is code "@" sample (code alone when either is
// empty; the line at the current position when code is empty), made the
// current line when there is one; a formula in a sample's context reads
// only that sample's line.
tItemPrueba* BuscaMod(const CursorInforme& cursor, LineasInforme& lineas, const std::string& code,
                      const std::string& muestra);
// The formula's variable handler: report values, analysis and patient
// fields and the results of the analysis; sender.Tag counts pending results.
// firma answers the signature fields ('N', 'I' or 'R').
std::string FLAVariable(TNucleus& nucleo, const EncargoInforme& encargo, const CursorInforme& cursor,
                        LineasInforme& lineas, ImpresionesInforme& impresas, TFormula& sender,
                        const std::string& name, bool& existe, const std::function<std::string(char)>& firma);
// The host variable of per-test scripts: ResultadoScript for every name,
// writable only as RESULTADO.
std::string* Datos(LineasInforme& lineas, const std::string& name, bool escritura);
// The answers of the formula token "=..." and of the conditional jump token
// "?cond:L1:L2:L3" (upper-cased token text), computed by the document's
// formula; a jump moves the document's expander.
std::string Formula(const TextosInforme& textos, SalidaInforme& salida, const LineasInforme& lineas,
                    const std::string& t);
std::string SaltoCondicional(const TNucleus& nucleo, const TextosInforme& textos, SalidaInforme& salida,
                             CursorInforme& cursor, LineasInforme& lineas, const std::string& t);

}  // namespace formulas
