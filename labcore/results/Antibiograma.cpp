/*
 * Turns an antibiogram text into a germ list and, per antibiotic, a row of sensitivities and a row
 * of MICs, then answers single cells of them. LeeString reads the germ line first, since the germ
 * count sets the width of the later rows, then the antibiotics and their rows. The getters read
 * what the last parse left and answer an empty text or '-' outside its ranges.
 */
#include "labcore/results/Antibiograma.h"

#include <algorithm>

#include "foundation/Tipos.h"
#include "platform/text/DelimitedText.h"
#include "platform/base/SysUtils.h"

namespace {

std::vector<std::string> Campos(std::string_view linea) {
  std::vector<std::string> campos;
  std::size_t inicio = 0;
  // Runs one step past the end so that the last field is closed too: "2\A\" gives "2", "A" and an
  // empty field, and an empty line gives one empty field.
  for (std::size_t i = 0; i <= linea.size(); ++i) {
    if (i == linea.size() || linea[i] == '\\') {
      campos.emplace_back(linea.substr(inicio, i - inicio));
      inicio = i + 1;
    }
  }
  return campos;
}

// Field n (1-based) of a split line, empty when missing.
std::string Campo(const std::vector<std::string>& campos, long long n) {
  if (n < 1 || n > static_cast<long long>(campos.size())) return {};
  return campos[static_cast<std::size_t>(n - 1)];
}

int Cuenta(const std::vector<std::string>& campos) {
  return std::clamp(StrToIntDef(Campo(campos, 1), 0), 0, tAntibiograma::kMaximo);
}

}  // namespace

void tAntibiograma::Clear() {
  germenes_.clear();
  antibioticos_.Clear();
  sensible_.clear();
  cmi_.clear();
}

void tAntibiograma::LeeString(std::string_view texto) {
  Clear();
  lineas_.SetText(texto);
  const auto linea = [&](std::size_t n) -> std::string_view {  // 1-based, empty when missing
    return n >= 1 && n <= lineas_.Count() ? std::string_view(lineas_[n - 1]) : std::string_view();
  };

  const std::vector<std::string> g = Campos(linea(1));
  const long long n = StrToIntDef(Campo(g, 1), 0);
  // The offsets use the declared n, not the capped count, because the blocks are laid out for all
  // n germs. With n = 2, germ 1 takes fields 2 and 3, its colony count is field 6 and its further
  // values are fields 8 and 9.
  for (long long i = 1; i <= std::min<long long>(n, kMaximo); ++i)
    germenes_.push_back({Campo(g, 2 * i), Campo(g, 2 * i + 1), Campo(g, 2 * n + 1 + i),
                         Campo(g, 3 * n + 2 * i), Campo(g, 3 * n + 2 * i + 1)});
  const std::size_t ng = germenes_.size();

  const std::vector<std::string> a = Campos(linea(2));
  const int m = Cuenta(a);
  for (int j = 1; j <= m; ++j) antibioticos_.SetValue(Campo(a, 2 * j), Campo(a, 2 * j + 1));

  const std::size_t kept = antibioticos_.Count();
  for (std::size_t k = 1; k <= kept; ++k) {
    std::string sen;
    // A missing line stays empty and reads as '-'; a line that is present, even an empty one, is
    // padded or cut to one letter per germ.
    if (k + 2 <= lineas_.Count()) {
      sen = std::string(linea(k + 2));
      sen.resize(ng, 'x');
    }
    sensible_.push_back(std::move(sen));

    std::string cmi;
    if (kept + k + 2 <= lineas_.Count()) {
      std::vector<std::string> campos = SplitDelimitedText(linea(kept + k + 2), '\\');
      campos.resize(ng);
      for (std::size_t i = 0; i < campos.size(); ++i) {
        if (i) cmi += '\\';
        cmi += campos[i];
      }
    }
    cmi_.push_back(std::move(cmi));
  }
  lineas_.Clear();
}

const tAntibiograma::Germen* tAntibiograma::germen(int i) const {
  if (i < 1 || i > getNG() || i > kMaximo) return nullptr;
  return &germenes_[static_cast<std::size_t>(i - 1)];
}

std::string tAntibiograma::getCG(int i) const {
  const Germen* g = germen(i);
  return g ? g->codigo : std::string();
}

std::string tAntibiograma::getDG(int i) const {
  const Germen* g = germen(i);
  return g ? g->descripcion : std::string();
}

std::string tAntibiograma::getCOL(int i) const {
  const Germen* g = germen(i);
  return g ? g->colonias : std::string();
}

std::string tAntibiograma::getCA(int j) const {
  return antibiotico(j) ? antibioticos_.Names(static_cast<std::size_t>(j - 1)) : std::string();
}

std::string tAntibiograma::getDA(int j) const {
  return antibiotico(j) ? antibioticos_.ValueFromIndex(static_cast<std::size_t>(j - 1)) : std::string();
}

char tAntibiograma::getSEN(int i, int j) const {
  if (!antibiotico(j) || i < 1) return '-';
  const std::string& s = sensible_[static_cast<std::size_t>(j - 1)];
  return static_cast<std::size_t>(i) <= s.size() ? s[static_cast<std::size_t>(i - 1)] : '-';
}

std::string tAntibiograma::getCMI(int i, int j) const {
  if (!antibiotico(j)) return {};
  return Tipos::ExtraeCampo(cmi_[static_cast<std::size_t>(j - 1)], i, '\\');
}
