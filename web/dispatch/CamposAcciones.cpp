/*
 * Turns raw request fields into the values that actions and lists work with: numbers, batch dates,
 * patient ids and list filters. The functions keep no state and touch no database.
 */
#include "web/dispatch/CamposAcciones.h"

#include "foundation/Tipos.h"
#include "platform/base/DateTime.h"
#include "platform/base/SysUtils.h"

namespace {

bool EsLetra(char c) { return c >= 'A' && c <= 'Z'; }
bool EsDigito(char c) { return c >= '0' && c <= '9'; }
}  // namespace

int NumeroDeCampo(const std::string& campo) { return StrToIntDef(Trim(campo), 0); }

std::string TrataDemos(const std::string& text) { return "DEMO2=" + Tipos::PoneComas(text); }

// The first field wins when it holds a positive number; empty or zero passes on to the second. The
// result is nullopt for a malformed date and 0 when no date was given, so callers must tell the
// two apart.
std::optional<int> FechaDeLote(const std::string& campoFecha, const std::string& campoAux) {
  TDateTime dia = 0;
  const std::string f = Trim(campoFecha);
  int n = 0;
  if (!f.empty()) {
    if (!TryStrToInt(f, n) || n < 0) return std::nullopt;
    if (n > 0) {
      // 20240315 splits into 2024, 3 and 15; the encoding serves only to refuse days that do not
      // exist.
      if (!TryEncodeDate(n / 10000, n / 100 % 100, n % 100, dia)) return std::nullopt;
      return n;
    }
  }
  const std::string aux = Trim(campoAux);
  if (aux.empty()) return 0;
  int partes[3] = {0, 0, 0};
  std::size_t desde = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t barra = aux.find('/', desde);
    // A slash must follow the first two parts and none may follow the third, so "15/3" and
    // "15/3/2024/1" are both refused.
    if ((barra == std::string::npos) != (i == 2)) return std::nullopt;
    const std::string parte = Trim(aux.substr(desde, barra == std::string::npos ? std::string::npos : barra - desde));
    if (!TryStrToInt(parte, partes[i]) || partes[i] <= 0) return std::nullopt;
    desde = barra + 1;
  }
  if (!TryEncodeDate(partes[2], partes[1], partes[0], dia)) return std::nullopt;
  // "15/3/2024" becomes 20240315, the same form as the first field.
  return partes[2] * 10000 + partes[1] * 100 + partes[0];
}

std::string PIDNormalizado(const std::string& pid, const std::string& usuario, const std::string& ajustesSws) {
  if (ajustesSws.find(usuario + "=SI") == std::string::npos) return pid;
  std::string p = UpperCase(pid);
  // Only digits closed by one letter are changed: "00012345Z" becomes "12345". Anything else goes
  // back exactly as it came, without the upper case.
  bool forma = !p.empty() && EsLetra(p.back());
  for (std::size_t i = 0; forma && i + 1 < p.size(); ++i) forma = EsDigito(p[i]);
  if (!forma) return pid;
  p.pop_back();
  while (p.size() > 1 && p[0] == '0') p.erase(0, 1);
  return p;
}

TFiltrosLista FiltrosDeLista(const TStringList& campos, const TUSRWEB& usuario, bool paciente) {
  TFiltrosLista f;
  std::string pid = campos.Values("PID");
  // A patient who names neither PID nor SID gets their own id as the filter.
  if (paciente && Trim(pid).empty() && Trim(campos.Values("SID")).empty()) f.campoPID = pid = usuario.Codigo;
  f.pid = Trim(pid);
  if (usuario.Codigo == "SAP" && !f.pid.empty()) {
    // Short ids are padded to ten places, so "4711" becomes "0000004711"; longer ones stay whole.
    if (f.pid.size() < 10) f.pid.insert(0, 10 - f.pid.size(), '0');
    f.campoPID = f.pid;
  }
  f.extra4 = Trim(campos.Values("EXTRA4"));
  f.nombre = Trim(campos.Values("NOMBRE"));
  f.sid = StrToInt64Def(Trim(campos.Values("SID")), 0);
  f.fecha = NumeroDeCampo(campos.Values("FECHA"));
  return f;
}
