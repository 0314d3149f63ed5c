// Report tokens under arbitrary templates: the report builder of a loaded
// demo analysis (SQLite) expands each input as a template through its own
// expander. Every token must answer or fail the report with one of its
// errors; the expansion must end (jumps are capped) and never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "labcore/Nucleus.h"
#include "reports/builder/Imprime.h"
#include "tests/db/Sitio.h"

namespace {

struct Fixture {
  std::unique_ptr<testdb::Sitio> sitio;
  std::unique_ptr<TNucleus> nucleo;
  std::unique_ptr<TDMImprime> builder;
};

Fixture& F() {
  static Fixture f;
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fixture& f = F();
  f.sitio = std::make_unique<testdb::Sitio>(testdb::Kind::SQLite, testdb::Sitio::Demo);
  f.sitio->Ini("SQLNULO=-\r\n");
  f.nucleo = std::make_unique<TNucleus>("nucleus.ini");
  if (!f.nucleo->CargaAnalisis("99101", "20240612")) __builtin_trap();
  f.builder = std::make_unique<TDMImprime>(*f.nucleo);
  // Lines loaded and ordered as at the document head.
  TDMImprime& b = *f.builder;
  b.Encargo.MarcaPatologicos = true;
  b.Textos.CargaIdioma(b.Nucleo);
  b.Precarga(false, false, false);
  b.Adicionales();
  b.RevisaTextual();
  b.Cursor.Total = static_cast<int>(b.Lineas.Orden.size());
  b.HazCabG();
  // Freed before the process-wide settings the site folder touches.
  std::atexit([] {
    F().builder.reset();
    F().nucleo.reset();
    F().sitio.reset();
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TDMImprime& b = *F().builder;
  b.Cursor.Saltos = 0;
  b.Cursor.Posicion = size > 0 ? data[0] % (b.Cursor.Total + 2) : 0;
  b.Salida.PARSER.Inicializa();
  b.Salida.PARSER.Plantilla().SetText(std::string(reinterpret_cast<const char*>(data), size));
  b.Salida.PARSER.Parse();
  b.Lineas.ItemActual = nullptr;
  if (b.Salida.PARSER.Documento().size() > (64u << 20)) __builtin_trap();
  return 0;
}
