// Profiles and requested tests: a profile's tests, the operands of a
// calculated test, and the result keys an analysis requests.
#include <algorithm>

#include "labcore/Nucleus.h"
#include "labcore/NucleusConsulta.h"
#include "languages/Formula.h"
#include "platform/base/SysUtils.h"

using consulta::Cierra;
using consulta::Prepara;

namespace {

// Expands requested codes into the tests behind them, reading the live rows of PRUEBAS through
// Consulta2. DesglosaPerfil recurses through nested profiles into a comma-separated list, while
// SacaPruebas scans a work text that grows as it goes. EsFormula returns a formula's operands in
// the same "+code\" form as the requests, so SacaPruebas can append them and meet them later in
// its own loop.
struct Ficha {
  std::string clase, muestra, formula, items;
};

// The live catalogue row of a code (on the second query, so that the first
// stays free for the caller); empty texts without a row.
Ficha LeeFicha(TNucleus& n, const std::string& code) {
  Prepara(*n.Consulta2, "SELECT CLASE, MUESTRA, FORMULA, ITEMS FROM PRUEBAS WHERE CODIGO=:CODIGO AND BAJA=" + n.T3000,
          {Param("CODIGO", code)});
  Cierra c{*n.Consulta2};
  n.Consulta2->Open();
  Ficha f;
  if (!n.Consulta2->Eof()) {
    f.clase = n.Consulta2->Field(0).AsString();
    f.muestra = n.Consulta2->Field(1).AsString();
    f.formula = n.Consulta2->Field(2).AsString();
    f.items = n.Consulta2->Field(3).AsString();
  }
  return f;
}

}  // namespace

std::string TNucleus::DesglosaPerfil(const std::string& code) {
  std::vector<std::string> path;
  return DesglosaPerfil(code, path);
}

// path: the profiles being expanded; a profile met again inside itself adds
// nothing, so a definition that contains itself cannot recurse without end.
std::string TNucleus::DesglosaPerfil(const std::string& code, std::vector<std::string>& path) {
  if (std::find(path.begin(), path.end(), code) != path.end()) return "";
  std::string items;
  {
    // The inner scope ends the Cierra guard before the loop, because the class lookup and the
    // recursive call below use the same Consulta2.
    Prepara(*Consulta2, "SELECT ITEMS FROM PRUEBAS WHERE CODIGO=:CODIGO AND CLASE='#' AND BAJA=" + T3000,
            {Param("CODIGO", code)});
    Cierra c{*Consulta2};
    Consulta2->Open();
    if (!Consulta2->Eof()) items = Consulta2->Field(0).AsString();
  }
  path.push_back(code);
  std::string out;
  for (const std::string& line : TStringList(items)) {
    const std::string member = line.substr(0, line.find('@'));
    if (member.empty()) continue;
    std::string clase;
    {
      Prepara(*Consulta2, "SELECT CLASE FROM PRUEBAS WHERE CODIGO=:CODIGO AND BAJA=" + T3000,
              {Param("CODIGO", member)});
      Cierra c{*Consulta2};
      Consulta2->Open();
      if (!Consulta2->Eof()) clase = Consulta2->Field(0).AsString();
    }
    if (clase == "1")
      out += member + ",";
    else if (clase == "#")
      out += DesglosaPerfil(member, path);
  }
  // Only ancestors stay in path, so a profile that appears under two sibling members is expanded
  // both times.
  path.pop_back();
  return out;
}

// With variables A, EDAD and B the result is "+A\+B\": age and sex are patient data, not tests. A
// formula that fails its check has no operands.
std::string EsFormula(const std::string& formula) {
  TFormula f;
  f.Formula = formula;
  f.check();
  if (f.Error != 0) return "";
  std::string out;
  for (const std::string& name : f.Variables)
    if (!SameText(name, "EDAD") && !SameText(name, "SEXO")) out += "+" + name + "\\";
  return out;
}

TStringList TNucleus::SacaPruebas() {
  std::string work = Adatos->pruebas;
  TStringList seen, result;
  std::size_t pos = 0;
  while (pos < work.size()) {
    const std::size_t end = std::min(work.find('\\', pos), work.size());
    std::string item = work.substr(pos, end - pos);
    pos = end + 1;
    if (item.empty()) break;
    if (item[0] != '+') continue;
    item.erase(0, 1);
    if (item.empty() || seen.IndexOf(item) >= 0) continue;
    // Items are remembered as written, so profiles or formulas that refer to each other cannot
    // keep the work text growing.
    seen.Add(item);
    const std::size_t at = item.find('@');
    const std::string code = item.substr(0, at);
    const std::string sample = at == std::string::npos ? "" : item.substr(at + 1);
    const Ficha ficha = LeeFicha(*this, code);
    if (!Trim(ficha.formula).empty()) work += EsFormula(ficha.formula);
    if (ficha.clase == "1") {
      // Only a test whose MUESTRA is "*" keeps its sample in the result key; for another one
      // "GLU@S" becomes "GLU".
      if (ficha.muestra != "*") {
        item = code;
        if (seen.IndexOf(item) < 0) seen.Add(item);
      }
      if (result.IndexOf(item) < 0) result.Add(item);
    } else if (ficha.clase == "#") {
      for (std::string line : TStringList(ficha.items)) {
        if (line.empty() || seen.IndexOf(line) >= 0) continue;
        // A sample requested for the profile passes to members without their own: "PERF@S" turns
        // "GLU" into "GLU@S". The changed text needs the second look in seen.
        if (!sample.empty() && line.find('@') == std::string::npos) line += "@" + sample;
        if (seen.IndexOf(line) >= 0) continue;
        work += "+" + line + "\\";
      }
    }
  }
  return result;
}
