// Formula evaluator under arbitrary input: the first byte picks the kind of
// formula and the entry point, the rest is the formula. Whatever the input,
// the evaluator must answer with a result or one of its error codes.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "languages/Formula.h"

namespace {

// Variable texts chosen by the name: numbers, censored values, texts, an
// empty value, an unknown name and a handler that fails.
std::string Texto(TFormula&, const std::string& name, bool& existe) {
  static const char* const kTextos[] = {"4", "<5", ">3", "abc", "", "-2.5", "1e300", "H", " <8 ", "0"};
  std::size_t h = 0;
  for (unsigned char c : name) h = h * 31 + c;
  switch (h % 12) {
    case 10: existe = false; return {};
    case 11: throw std::runtime_error("handler failure");
    default: return kTextos[h % 12];
  }
}

void Expect(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const unsigned mode = data[0];
  const std::string formula(reinterpret_cast<const char*>(data + 1), size - 1);

  TFormula f;
  f.Formula = formula;
  f.Tipo = (mode & 1) ? tfLogica : tfNumerica;
  f.Formato = (mode & 2) ? tfSQL : tfNativo;
  f.OnVariable = Texto;
  switch ((mode >> 2) % 3) {
    case 0: f.calcula(); break;
    case 1: f.check(); break;
    default: f.Formatea(); break;
  }
  Expect(f.Error >= 0 && f.Error <= 16);
  if (f.Error != 0) {
    Expect(f.Resultado.empty());
    Expect(!f.getMensaje().empty());
    Expect(f.Posicion() > 0);
  } else {
    Expect(f.Posicion() == 0);
  }
  if (f.Tipo == tfNumerica && ((mode >> 2) % 3) == 0) {
    try {
      (void)HazExpresion(formula);
    } catch (const std::exception&) {
    }
  }
  (void)Formula::selector(formula);
  return 0;
}
