// Reference-range lines and result flags on arbitrary input. The input is
// split at 0x01 bytes into: sex code, age code, value, group number,
// reference definition, options (name=value lines) and dictionary.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "labcore/results/Referencias.h"
#include "platform/text/StringList.h"

namespace {

// Cuts at the first n - 1 separators, so the last part keeps any later 0x01 bytes. Missing parts
// come back empty: with n = 7, a text with one separator gives two parts and five empty ones, and
// callers can index all n.
std::vector<std::string> Partes(std::string_view in, std::size_t n) {
  std::vector<std::string> p;
  while (p.size() + 1 < n) {
    const std::size_t sep = in.find('\x01');
    if (sep == std::string_view::npos) break;
    p.emplace_back(in.substr(0, sep));
    in.remove_prefix(sep + 1);
  }
  p.emplace_back(in);
  p.resize(n);
  return p;
}

bool EndsWithLineBreak(const std::string& s) { return !s.empty() && (s.back() == '\n' || s.back() == '\r'); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> p = Partes(std::string_view(reinterpret_cast<const char*>(data), size), 7);
  const std::string &sexo = p[0], &edad = p[1], &valor = p[2], &def = p[4];
  // Maps the first byte to -1..10, and an empty part to 0: '0' is 48, giving -1, and '5' is 53,
  // giving 4. The unsigned cast keeps bytes above 127 from giving a negative remainder.
  const int grupo = p[3].empty() ? 0 : static_cast<unsigned char>(p[3][0]) % 12 - 1;
  const TStringList opciones(p[5]);
  const TStringList diccionario(p[6]);

  const char flag = Tipos::EsPato(sexo, edad, valor, def, grupo);
  if (std::string_view("-NHLPI<>R").find(flag) == std::string_view::npos) std::abort();
  // Holds both ways: a missing value must give '-', and a present one must give some other flag.
  if ((valor.empty() || valor == "-") != (flag == '-')) std::abort();

  const TStringList lineas(def);
  // Each definition line is also tried alone, so lines that the sex, age or group might pass over
  // still reach the range checks.
  for (const std::string& l : lineas) {
    if (std::string_view("LHNPX").find(Tipos::ComprobaRango(valor, l)) == std::string_view::npos) std::abort();
    const char i = Tipos::ComprobaRangoI(valor, l);
    if (i != 'S' && i != 'N') std::abort();
    Tipos::ComprobaSexoEdad(sexo, edad, l);
  }

  const std::string interpretado = Tipos::Interpreta(sexo, edad, valor, def, &diccionario, grupo);
  if ((valor.empty() || valor == "-") && !interpretado.empty()) std::abort();
  Tipos::InterpretaComenta(sexo, edad, valor, def, &diccionario, grupo);

  // The cast gives both list elements one type, which the braced list needs; the passes run
  // without options and then with them.
  for (const TStringList* o : {static_cast<const TStringList*>(nullptr), &opciones}) {
    // Declared inside the loop so that a range found without options cannot satisfy the check of
    // the second pass.
    std::string primerRango;
    Tipos::TextoPato(sexo, edad, def, o, &diccionario, grupo, &primerRango);
    if (!primerRango.empty() && primerRango.find(':') == std::string::npos) std::abort();
  }
  const std::string ref = Tipos::TextosRef(sexo, edad, def);
  if (EndsWithLineBreak(ref)) std::abort();  // every line is bracketed and trimmed
  return 0;
}
