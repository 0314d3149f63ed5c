// The lower-case tokens of the report templates: the patient, the analysis,
// its dates and requested tests, the demographic, extra and policy columns.
#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "foundation/Fechas.h"
#include "foundation/Tipos.h"
#include "labcore/Nucleus.h"
#include "labcore/NucleusVariables.h"
#include "platform/base/DateTime.h"
#include "platform/base/SysUtils.h"

namespace {

// Answers a template token with text from the current patient, the analysis or the report clock.
// DevuelveToken first tries the numbered column families, then compares the name with the fixed
// tokens, and finally returns this one-character zero text, which callers can tell from a known
// token whose value is empty. The functions in variables cut numbers out of names and items out of
// the request list, and the script variable resolver uses them too.
const std::string kDesconocido(1, '\0');

std::string SinComas(const std::string& s) { return StringReplace(s, ",", "", rfReplaceAll); }

// dd/mm/yyyy of an 8-character yyyymmdd text, the text itself otherwise.
std::string ConBarras(const std::string& d) {
  return d.size() == 8 ? d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4) : d;
}

// Characters `from` (1-based) to `to` of a text, as far as they exist.
std::string Trozo(const std::string& s, std::size_t from, std::size_t to) {
  // Checked first because substr throws when its start lies beyond the end; a text that stops
  // inside the range gives the part it has.
  if (from > s.size()) return "";
  return s.substr(from - 1, to - from + 1);
}

}  // namespace

// "demo12" after "demo" gives 12, while "demo" alone and "democod3" give -1. Callers can therefore
// test for a number with >= 0.
int variables::NumeroTras(std::string_view name, std::string_view prefix) {
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return -1;
  const std::string_view rest = name.substr(prefix.size());
  // Four digits at most keep the conversion far from integer overflow.
  if (rest.size() > 4) return -1;
  for (char c : rest)
    if (c < '0' || c > '9') return -1;
  return StrToInt(rest);
}

// "+GLU\-URE\+NA@S\" gives "GLU" and "NA@S": items without "+" are skipped, samples stay attached,
// and the first empty item ends the list.
std::vector<std::string> variables::ItemsPedidos(const std::string& pruebas) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < pruebas.size()) {
    const std::size_t end = std::min(pruebas.find('\\', pos), pruebas.size());
    const std::string item = pruebas.substr(pos, end - pos);
    pos = end + 1;
    if (item.empty()) break;
    if (item[0] == '+') out.push_back(item.substr(1));
  }
  return out;
}

std::string variables::PruebasPedidas(const std::string& pruebas) {
  std::string out;
  for (const std::string& item : ItemsPedidos(pruebas)) out += (out.empty() ? "" : ",") + item;
  return out;
}

// Names are compared in lower case, so callers must convert them first. Paciente and Adatos must
// both be set, as they are dereferenced at once.
std::string TNucleus::DevuelveToken(const std::string& name) {
  const TPaciente& p = *Paciente;
  const Tadatos& a = *Adatos;
  struct Prefijo {
    std::string_view text;
    int limit;
  };
  // Longer prefixes come before the shorter ones they contain: with "extra" first, "extracod3"
  // would stop there as unknown. The position in this table is also the case number of the switch
  // below, so both must change together.
  static constexpr Prefijo kPrefijos[] = {{"extracod", 10}, {"extra", 10}, {"democod", 20}, {"demo", 20}, {"poliza", 10}};
  for (std::size_t k = 0; k < std::size(kPrefijos); ++k) {
    if (name.compare(0, kPrefijos[k].text.size(), kPrefijos[k].text) != 0) continue;
    const int n = variables::NumeroTras(name, kPrefijos[k].text);
    // A name that begins with one of the prefixes is settled here and does not reach the fixed
    // tokens below.
    if (n < 0 || n >= kPrefijos[k].limit) return kDesconocido;
    const auto i = static_cast<std::size_t>(n);
    switch (k) {
      case 0: return p.extra[i];
      case 1: return p.extras[i];
      case 2: return a.demo[i];
      case 3: return a.demos[i];
      default: return a.F[i];
    }
  }

  // A date that is not a number counts as 0 instead of raising an error.
  const int fecha = StrToIntDef(Trim(a.FECHA), 0);
  if (name == "pid") return p.pid;
  if (name == "ape1") return SinComas(p.ape1);
  if (name == "ape2") return SinComas(p.ape2);
  if (name == "nombre") return SinComas(p.nombre);
  if (name == "todo") return p.Todo();
  if (name == "fnac") return FechaToStr(StrToIntDef(Trim(p.fnac), 0));
  if (name == "ffnac") return p.fnac;
  if (name == "edad") return p.Edad;
  if (name == "sexo") {
    if (SameText(p.sexo, "H")) return "Hombre";
    if (SameText(p.sexo, "M")) return "Mujer";
    return "";
  }
  if (name == "ssexo") return p.sexo;
  if (name == "xpid") return p.xpid;
  if (name == "compac") return Tipos::LimpiaComenta(p.compac);
  // The patient's own web password, for the letters of the patient portal;
  // a secret: never logged.
  if (name == "password") return p.PWD;
  if (name == "sid") return a.SID;
  if (name == "fecha") return FechaToDDMMAAAA(fecha);
  if (name == "ffecha") return a.FECHA;
  if (name == "comana") return Tipos::LimpiaComenta(a.comana);
  if (name == "ahora") return FormatDateTime("yyyymmddhhnnss", Now());
  // Day, month and two-digit year without separators, taken from positions 7-8, 5-6 and 3-4 of
  // yyyymmdd.
  if (name == "dfecha") return Trozo(a.FECHA, 7, 8) + Trozo(a.FECHA, 5, 6) + Trozo(a.FECHA, 3, 4);
  if (name == "sfnac")
    return p.fnac.size() == 8 ? Trozo(p.fnac, 7, 8) + Trozo(p.fnac, 5, 6) + Trozo(p.fnac, 3, 4) : p.fnac;
  if (name == "dfnac") return ConBarras(p.fnac);
  if (name == "nfecha") return ConBarras(a.FECHA);
  if (name == "pruebas") return variables::PruebasPedidas(a.pruebas);
  if (name == "registros") return "0";
  if (name == "cuantas") return IntToStr(static_cast<std::int64_t>(Resultados.size()));
  if (name == "fechainforme") return FormatDateTime("yyyymmddhhnnss", FechaInforme());
  if (name == "nedad") {
    // Only an age in years carries an "a": "44a" gives "44", while "3m" gives "0".
    const std::size_t at = p.Edad.find_first_of("aA");
    return at == std::string::npos ? "0" : std::string(p.Edad).erase(at, 1);
  }
  if (name == "pid2" || name == "sid2") return "";
  if (name == "fextracion") return FechaToStr(a.FEXTRACCION);
  if (name == "ffextracion") return IntToStr(a.FEXTRACCION);
  if (name == "fechai") return Trozo(a.FECHA, 7, 8) + Trozo(a.FECHA, 5, 6) + Trozo(a.FECHA, 1, 4);
  // The stored letters are Spanish, H for a man and M for a woman, so M changes its meaning in the
  // international code; another value gives U.
  if (name == "sexoi") return p.sexo == "H" ? "M" : p.sexo == "M" ? "F" : "U";
  // Counts the closing "\" marks, so items without a "+" are included, unlike in "pruebas".
  if (name == "peticiones") return IntToStr(Tipos::CountOfChar(a.pruebas, '\\'));
  if (name == "halta") return FormatDateTime("hh:nn:ss", a.alta);
  if (name == "hinforme") return FormatDateTime("hh:nn:ss", FechaInforme());
  if (name == "auxfecha") return a.AUXFECHA;
  return kDesconocido;
}
