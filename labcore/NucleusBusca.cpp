// Lookups over the loaded results, the conditions that choose report
// destinations, and the access code of an analysis.
#include <cstring>

#include "foundation/codes/Crc32.h"
#include "labcore/Nucleus.h"
#include "platform/base/SysUtils.h"

namespace {

// Splits at the first "@": "GLU@S" gives GLU and S, while "GLU" gives an empty sample.
void PartesClave(const std::string& key, std::string& code, std::string& sample) {
  const std::size_t at = key.find('@');
  code = key.substr(0, at);
  sample = at == std::string::npos ? "" : key.substr(at + 1);
}

// Without the cast, accented letters would be negative where char is signed and would count as
// blanks.
bool EsBlanco(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

// Returns the 1-based position of the first match, or -1. Each step moves Actual, so after a
// failed search it is the last result, not none; callers must go by the return value.
int TNucleus::BuscaPrueba(const std::string& key) {
  std::string code, sample;
  PartesClave(key, code, sample);
  const int n = static_cast<int>(Resultados.size());
  // The loop does not run on an empty list, so a pointer from earlier results is cleared here.
  if (n == 0) Actual = nullptr;
  for (int i = 1; i <= n; ++i) {
    SeleccionaValor(i);
    // A result stored with sample "-" matches whatever sample the key asks for.
    if (Actual->PRUEBA == code && (Actual->MUESTRA == sample || Actual->MUESTRA == "-")) return i;
  }
  return -1;
}

// The key is still split, so that "GLU@S" is looked up as GLU.
int TNucleus::BuscaPruebaNoMuestra(const std::string& key) {
  std::string code, sample;
  PartesClave(key, code, sample);
  const int n = static_cast<int>(Resultados.size());
  if (n == 0) Actual = nullptr;
  for (int i = 1; i <= n; ++i) {
    SeleccionaValor(i);
    if (Actual->PRUEBA == code) return i;
  }
  return -1;
}

// Searches backwards, so the last of several equal results wins. The sample must match exactly,
// with no exception for "-", and Actual moves only when something is found.
bool TNucleus::BuscaPruebaValor(const std::string& key) {
  std::string code, sample;
  PartesClave(key, code, sample);
  for (int i = static_cast<int>(Resultados.size()); i >= 1; --i) {
    const tResultado& r = Resultados[static_cast<std::size_t>(i) - 1];
    if (r.PRUEBA == code && r.MUESTRA == sample) return SeleccionaValor(i);
  }
  return false;
}

// Returns the last pending result named in the list, but the loop runs to the end and leaves
// Actual on the last result; a caller that wants the one found must select it.
int TNucleus::BuscaDoble(const std::string& list) {
  int found = -1;
  const int n = static_cast<int>(Resultados.size());
  if (n == 0) Actual = nullptr;
  for (int i = 1; i <= n; ++i) {
    SeleccionaValor(i);
    // strchr also finds the terminating null, so an empty status must be excluded first.
    const bool pending = Actual->STATUS != '\0' && std::strchr("DFPRdfr", Actual->STATUS) != nullptr;
    // The delimiters prevent partial matches: ",GLU@" is not found in ",GLUC@".
    if (pending && list.find("," + Actual->PRUEBA + "@") != std::string::npos) found = i;
  }
  return found;
}

// Terms DEMO<n>=values, DEMO<n><>values, SID>=n, SID<=n, groups in
// parentheses, joined by "&" and "|". A term sets the result to true or
// leaves it as it was; a group's result replaces it.
bool TNucleus::MiraCondicion(const std::string& condition) {
  std::string text = Trim(condition);
  bool result = false;
  while (!text.empty()) {
    if (text[0] == '(') {
      const std::size_t close = text.find(')');
      std::string group = close == std::string::npos ? text : text.substr(0, close);
      const std::string rest = close == std::string::npos ? "" : text.substr(close + 1);
      // Blanks out the "(", otherwise the recursive call would take the same group again without
      // end.
      group[0] = ' ';
      result = MiraCondicion(group);
      text = Trim(rest);
      if (text.empty()) break;
      // Stops once the outcome is settled: true before "|" or false before "&". Otherwise the
      // operator is dropped and the rest is examined.
      if ((text[0] == '|' && result) || (text[0] == '&' && !result)) break;
      text = Trim(text.substr(1));
      continue;
    }
    // The operator of the term.
    std::size_t op = text.find('=');
    std::size_t opLen = 1;
    bool negate = false;
    if (op == std::string::npos) {
      op = text.find("<>");
      if (op != std::string::npos) {
        opLen = 2;
        negate = true;
      } else {
        // A SID term without "=" gets one, so "SID>500" is read as "SID>=500" and includes 500.
        std::size_t s = text.find("SID>");
        if (s != std::string::npos) text.insert(s + 4, "=");
        s = text.find("SID<");
        if (s != std::string::npos) text.insert(s + 4, "=");
        op = text.find('=');
      }
    }
    if (op == std::string::npos) break;
    // The cut falls at the "=", so for "SID>=500" the name keeps its sign and is "SID>", as
    // compared below.
    const std::string name = UpperCase(Trim(text.substr(0, op)));
    text = text.substr(op + opLen);

    if (name.compare(0, 4, "DEMO") == 0) {
      const int n = StrToIntDef(name.substr(4), -1);
      // A column outside 0..19 or an empty one ends the evaluation with the result unchanged.
      if (n < 0 || n > 19 || Adatos->demo[static_cast<std::size_t>(n)].empty()) break;
      const std::string& column = Adatos->demo[static_cast<std::size_t>(n)];
      std::string values = Trim(text.substr(0, text.find_first_of("|&")));
      while (!values.empty()) {
        std::string value;
        const std::size_t q1 = values.find('"');
        if (q1 != std::string::npos) {
          const std::size_t q2 = values.find('"', q1 + 1);
          value = q2 == std::string::npos ? values.substr(q1 + 1) : values.substr(q1 + 1, q2 - q1 - 1);
          values = q2 == std::string::npos ? "" : values.substr(q2 + 1);
        } else {
          values = Trim(values);
          std::size_t end = 0;
          while (end < values.size() && !EsBlanco(values[end])) ++end;
          value = values.substr(0, end);
          values = values.substr(end);
          // Reached when only blanks remain, for example after the last quoted value.
          if (value.empty()) break;
        }
        if (value == column) {
          result = true;
          break;
        }
      }
      if (negate) result = !result;
      break;
    }
    // SID terms: the first value, then what follows it.
    const std::string t = TrimLeft(text);
    std::size_t end = 0;
    while (end < t.size() && !EsBlanco(t[end]) && t[end] != '&' && t[end] != '|') ++end;
    // Text that is not a number gives 0, which the m > 0 tests below reject.
    const int m = StrToIntDef(t.substr(0, end), 0);
    const std::string after = Trim(t.substr(end));
    if (name.compare(0, 4, "SID>") == 0) {
      // m is tested first, so SID is converted only for a usable limit; StrToInt raises when SID
      // is not a number. With SID 700, "SID>=500&SID<=900" passes here, and the recursive call
      // then checks 700 against 900.
      if (m > 0 && StrToInt(Adatos->SID) >= m) {
        if (after.empty())
          result = true;
        else if (after[0] == '&')
          result = MiraCondicion(after.substr(1));
      }
    } else if (name.compare(0, 4, "SID<") == 0) {
      if (m > 0 && m >= StrToInt(Adatos->SID)) result = true;
    }
    break;
  }
  return result;
}

// The code is the checksum of the three values joined by the configured separators, so changing a
// separator changes the codes.
std::string TNucleus::HazPwdHash(const std::string& pid, const std::string& sid, const std::string& fecha) const {
  const std::uint32_t crc = crc2(pid + SeparadorCodigo2() + sid + SeparadorCodigo1() + fecha);
  std::string code = IntToHex(crc, 8);
  for (char& c : code) {
    // G and H are not hexadecimal digits, so different checksums still give different codes:
    // 0012ABCD becomes GGH2ABCD.
    if (c == '0') c = 'G';
    else if (c == '1') c = 'H';
  }
  return code;
}
