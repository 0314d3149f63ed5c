// The tables of the list pages: the analysis table (one row per analysis, or
// per patient with that patient's analyses beneath) with its paging links and
// its CSV file, the monitor table and the patient table of the name and
// EXTRA4 searches. Each reads the page's view (the data core, the settings,
// the session user, the list's rows) and leaves in `listado` only what it
// reads for the table as it writes it.
#pragma once

#include <string>

#include "web/Pagina.h"
#include "web/lists/Listado.h"

namespace listas {

// The analysis table and the paging links (previous, next; empty when none)
// of a list page.
struct TablaListado {
  std::string html, anterior, siguiente;
};
// The table of the list that `listado` holds (nothing when none was
// prepared); `listado` is the page's own list (pg.listado), whose preloaded
// states and current patient the table sets as it goes. `acceso` is the
// session user's access condition for each patient's analyses, `filtro` the list
// filter the request applied (the paging links carry it) and `ficheroCSV` the
// name in the settings' pdf folder where the rows shown are written as CSV.
TablaListado HazListado(const TPagina& pg, TListado& listado, const std::string& acceso, const std::string& filtro,
                        const std::string& ficheroCSV);
// The monitor table (recent analyses with their state), `listado` as above.
std::string HazMonitor(const TPagina& pg, TListado& listado);
// The patient table of the name and EXTRA4 searches.
std::string HazListado2(const TPagina& pg);

}  // namespace listas
