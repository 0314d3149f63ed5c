// Reference ranges and result flags.
//
// A test's reference definition is a list of lines separated by CR LF; each
// line has eight fields separated by '\':
//
//   sex \ age from \ age to \ low \ high \ normal texts \ type \ comment
//
// sex: H, M, '0'..'9' or a character 161..220; anything else means any sex.
// Ages are age codes ("35a", "3m", "2s", "10d"). Type: N normal range,
// P pathological range, R alarm range, I interpretation, Y interpretation
// comment (for I and Y the comment is a pattern with one "%s" for the value);
// lines of any other type are ignored. A line may start with a group tag
// "#n#" and then belongs to group n only.
//
// The sex argument is the patient's sex code (its first character counts;
// empty means not recorded), the age argument the patient's age code at the
// analysis (empty means unknown). Dictionaries and option lists may be null.
// Nothing here raises: bad numbers, bad age codes and bad patterns fall back
// as each function says.
#pragma once

#include <string>
#include <string_view>

#include "platform/text/StringList.h"

namespace Tipos {

// The line applies to a patient of that sex and age.
bool ComprobaSexoEdad(std::string_view sexo, std::string_view edad, std::string_view linea);

// How a value stands against one line: L, H, N, P, or X when the line says
// nothing about it.
char ComprobaRango(std::string_view valor, std::string_view linea);

// 'S' when the value lies inside the line (interpretation lines), else 'N'.
char ComprobaRangoI(std::string_view valor, std::string_view linea);

// The group tag "#n#" for group n > 0 when the definition holds it, else empty.
std::string EtiquetaGrupo(std::string_view referencia, int grupo);

// The line without its group tag when it belongs to the selected group
// (`grupo` as made by EtiquetaGrupo), an empty text when it must be ignored.
void RevisaGrupo(std::string_view linea, std::string_view grupo, std::string& resultado);

// Result flag: '-' no result, N normal, H high, L low, P pathological,
// I inconsistent, '>' / '<' beyond an alarm limit, R alarm by text.
char EsPato(std::string_view sexo, std::string_view edad, std::string_view valor,
            std::string_view referencia, int grupo = 0);

// The value, or the value placed into the comment of the single I line that
// accepts it.
std::string Interpreta(std::string_view sexo, std::string_view edad, std::string_view valor,
                       std::string_view referencia, const TStringList* diccionario = nullptr,
                       int grupo = 0);

// The comment of the single Y line that accepts the value, else empty.
std::string InterpretaComenta(std::string_view sexo, std::string_view edad, std::string_view valor,
                              std::string_view referencia, const TStringList* diccionario = nullptr,
                              int grupo = 0);

// Reference values to print for the patient, one line per applicable range,
// joined by CR LF. Options (name=value): PONPATOS, PRIMOCOM, FACTOR,
// DECIMALES, INFERIOR, SUPERIOR, RANGO, UDS. With `primerRango`, it gets the
// numeric range of the first printed line that has limits ("low:high",
// "0:high" or "low:-", limits as printed), or empty when none has.
std::string TextoPato(std::string_view sexo, std::string_view edad, std::string_view referencia,
                      const TStringList* opciones = nullptr, const TStringList* diccionario = nullptr,
                      int grupo = 0, std::string* primerRango = nullptr);

// A plainer reference-values text of the applicable normal lines, joined by CR LF.
std::string TextosRef(std::string_view sexo, std::string_view edad, std::string_view referencia);

}  // namespace Tipos
