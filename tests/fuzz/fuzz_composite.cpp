// The antibiogram, curve and worksheet readers on arbitrary payloads: every
// getter, in range and out of it, answers without a fault, and the readers'
// own rules hold (times sorted and unique, tests identifiers, counts bounded).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/Tipos.h"
#include "labcore/results/Antibiograma.h"
#include "labcore/results/Curva.h"
#include "labcore/results/Planilla.h"

// The three readers take the same bytes in turn, each into its own object. Their indexes start at
// 1, so the loops also ask for index 0 or below and for one past the count.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);

  tAntibiograma a;
  a.LeeString(in);
  // Checking the counts first also bounds the loops below, which run to them.
  if (a.getNG() < 0 || a.getNG() > tAntibiograma::kMaximo) std::abort();
  if (a.getNA() < 0 || a.getNA() > tAntibiograma::kMaximo) std::abort();
  for (int j = 0; j <= a.getNA() + 1; ++j) {
    a.getCA(j);
    a.getDA(j);
    for (int i = -1; i <= a.getNG() + 1; ++i) {
      const char s = a.getSEN(i, j);
      // Outside the grid the answer must be '-'; inside it, any character is accepted.
      if ((i < 1 || j < 1 || i > a.getNG() || j > a.getNA()) && s != '-') std::abort();
      a.getCMI(i, j);
    }
  }
  for (int i = -1; i <= a.getNG() + 1; ++i) {
    a.getCG(i);
    a.getDG(i);
    a.getCOL(i);
  }

  tCurva c;
  c.LeeString(in);
  for (int i = 1; i <= c.getNumTiempos(); ++i) {
    const int t = c.getTiempo(i);
    if (t < -tCurva::kTiempoMaximo || t > tCurva::kTiempoMaximo) std::abort();
    // Strictly rising times prove both order and uniqueness, since an equal neighbour aborts too.
    if (i > 1 && c.getTiempo(i - 1) >= t) std::abort();
    if (tCurva::FuncionToStr(t).empty()) std::abort();
  }
  for (int j = 1; j <= c.getNumPruebas(); ++j)
    if (!Tipos::EsIdent(c.getPrueba(j))) std::abort();
  for (int i = 0; i <= c.getNumTiempos() + 1; ++i)
    for (int j = 0; j <= c.getNumPruebas() + 1; ++j) {
      const std::string v = c.getValor(i, j);
      // A cell without a locator must not yield a value; a locator with an empty value is allowed.
      if (c.Localizador(i, j).empty() && !v.empty()) std::abort();
    }
  if (size >= 4) {
    int m = 0;
    // The first four bytes form a big-endian number: 00 00 01 2C gives 300. Shifting as unsigned
    // avoids overflowing a signed int, and high bytes still reach negative times.
    for (std::size_t k = 0; k < 4; ++k) m = static_cast<int>(static_cast<unsigned>(m) << 8 | data[k]);
    tCurva::FuncionToStr(m);
    const int pos = c.AddTime(m);
    // Position 0 is accepted as a time that was not placed; any other position must read back the
    // same time.
    if (pos != 0 && c.getTiempo(pos) != m) std::abort();
  }

  tPlanilla p;
  p.LeeString(in);
  for (int i = 0; i <= p.getNumItems() + 1; ++i) {
    p.getItemStr(i);
    p.getItemValue(i);
  }
  return 0;
}
