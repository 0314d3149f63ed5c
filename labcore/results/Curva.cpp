/*
 * Parses a timed curve into sorted times, a list of tests and a map of values keyed by locator,
 * the test name plus a signed time. LeeString must take the whole "@" list before it looks up
 * values, because the locators are built from the final times and tests. Values hang on names
 * rather than positions, so a time added later does not detach them.
 */
#include "labcore/results/Curva.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "foundation/Tipos.h"
#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"

void tCurva::Clear() {
  tiempos_.clear();
  pruebas_.clear();
  valores_.clear();
  marcada_ = false;
  lineas_.Clear();
}

// Inserting shifts the later times, so positions answered earlier can go stale: with -15, 0 and
// 30, adding 10 answers 3 and moves 30 to position 4. A time already present answers its position
// without calling OnCambio.
int tCurva::AddTime(int minutos) {
  if (minutos < -kTiempoMaximo || minutos > kTiempoMaximo) return 0;
  const auto it = std::lower_bound(tiempos_.begin(), tiempos_.end(), minutos);
  const int posicion = static_cast<int>(it - tiempos_.begin()) + 1;
  if (it != tiempos_.end() && *it == minutos) return posicion;
  tiempos_.insert(it, minutos);
  if (OnCambio) OnCambio(*this);
  return posicion;
}

void tCurva::LeeString(std::string_view texto) {
  Clear();
  lineas_.SetText(texto);

  const std::string lista = lineas_.Values("@");
  const int n = Tipos::NCampos(lista, ',');
  for (int k = 1; k <= n; ++k) {
    const std::string item = Trim(Tipos::ExtraeCampo(lista, k, ','));
    int minutos;
    if (item == "*") {
      marcada_ = true;
    } else if (Tipos::EsIdent(item)) {
      if (std::find(pruebas_.begin(), pruebas_.end(), item) == pruebas_.end()) pruebas_.push_back(item);
    } else if (TryStrToInt(item, minutos)) {
      AddTime(minutos);
    }
  }

  // The first line of each name wins, names compared ignoring case.
  std::unordered_map<std::string, std::string> porNombre;
  for (const std::string& l : lineas_) {
    const std::size_t eq = l.find('=');
    if (eq != std::string::npos) porNombre.emplace(AnsiUpperCase(l.substr(0, eq)), l.substr(eq + 1));
  }
  for (int i = 1; i <= getNumTiempos(); ++i)
    for (int j = 1; j <= getNumPruebas(); ++j) {
      const std::string loc = Localizador(i, j);
      const auto it = porNombre.find(AnsiUpperCase(loc));
      // An empty value is not stored, yet as the first line of its name it still hides later ones.
      // The key keeps the locator's own spelling, which getValor looks up exactly.
      if (it != porNombre.end() && !it->second.empty()) valores_[loc] = it->second;
    }
  lineas_.Clear();
}

int tCurva::getTiempo(int i) const {
  return i >= 1 && i <= getNumTiempos() ? tiempos_[static_cast<std::size_t>(i - 1)] : 0;
}

std::string tCurva::getPrueba(int j) const {
  return j >= 1 && j <= getNumPruebas() ? pruebas_[static_cast<std::size_t>(j - 1)] : std::string();
}

std::string tCurva::Localizador(int i, int j) const {
  if (i < 1 || i > getNumTiempos() || j < 1 || j > getNumPruebas()) return {};
  const int t = getTiempo(i);
  const std::string& prueba = pruebas_[static_cast<std::size_t>(j - 1)];
  if (t == 0) return prueba;
  return prueba + (t > 0 ? "+" : "-") + IntToStr(t > 0 ? t : -static_cast<std::int64_t>(t));
}

std::string tCurva::getValor(int i, int j) const {
  const auto it = valores_.find(Localizador(i, j));
  return it == valores_.end() ? std::string() : it->second;
}

std::string tCurva::FuncionToStr(int minutos) {
  const std::int64_t m = minutos;
  const std::int64_t absoluto = m < 0 ? -m : m;
  if (m == 0) return "Basal";
  // Minutes are kept up to 360, so 360 gives "360m" and 390 gives "6h 30m". From 2880 on the odd
  // minutes are dropped: 3030 gives "2d 02h".
  if (absoluto <= 360) return IntToStr(m) + "m";
  if (absoluto >= 2880) return Format("%dd %.2dh", m / 1440, (m % 1440) / 60);
  return Format("%dh %.2dm", m / 60, m % 60);
}
