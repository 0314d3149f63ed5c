// Handlers of subsystems that this build does not provide yet: reports, the
// field lookups, day batches, stored documents and request forms. Each
// raises the notice naming what the user asked for; a page row shows it on
// its page (or on the page the user came from, where the row's own page
// would tell of work that was not done), a row that makes the whole answer
// on the error page. Never an empty or wrong page.
#include <utility>

#include "foundation/Log.h"
#include "platform/Cp1252.h"
#include "web/DMVeredadu.h"

ENoDisponible::ENoDisponible(const std::string& que, std::string pagina)
    : EMensajeWeb("Función no disponible en esta instalación: "_w + que), Pagina(std::move(pagina)) {}

namespace {
[[noreturn]] void NoDisponible(const std::string& que, const std::string& pagina = {}) {
  RegLOG().Registra("No disponible: " + que);
  throw ENoDisponible(que, pagina);
}
}  // namespace

bool TDMVEREDADU::EsperaLibre() {
  // One request per process: the flag is always free here.
  Ocupado = true;
  return true;
}

std::string TDMVEREDADU::TrataRTabla() { NoDisponible("búsqueda de campos"_w); }
void TDMVEREDADU::HazLote(int, char) { NoDisponible("lote de informes"); }
void TDMVEREDADU::IniEnvios() { NoDisponible("envíos del día"_w); }
void TDMVEREDADU::HazPDF(std::int64_t, int, const std::string&) { NoDisponible("documentos guardados"); }
std::string TDMVEREDADU::Evoluciona(const std::string&, int) { NoDisponible("evolución"_w); }
