// The state of an analysis from the status letters of its results (or the
// remote service's state of a remote list), the small icons beside it in the
// lists (web mark, lock, incident) and the notice page.
#pragma once

#include <cstdint>
#include <string>

#include "platform/cgi/PageProducer.h"
#include "web/Ajustes.h"
#include "web/lists/Listado.h"

class TNucleus;

namespace listas {

// The state letter of an analysis (N, P, C, I, or "-" for an unknown remote
// state) and its icon.
struct EstadoDeAnalisis {
  char letra = 'N';
  std::string imagen;
};
// The state of an analysis of a remote list, from the service's state.
EstadoDeAnalisis EstadoRemoto(const std::string& remoto);
// From the states that `listado` preloaded, else its results in the database;
// for a remote list, EstadoRemoto of `remoto`.
EstadoDeAnalisis CalculaEstado(TNucleus& n, const TListado& listado, std::int64_t sid, int fecha,
                               const std::string& remoto);
// Whether the analysis has a pending result.
bool EsPendiente(TNucleus& n, std::int64_t sid, int fecha);
// The incident mark of an analysis (its incident result's comment as hint);
// empty when the site names no incident test.
std::string CalculaIncidencia(TNucleus& n, const TAjustes& ajustes, const TListado& listado, std::int64_t sid,
                              int fecha);
// The web mark of a row's web field, and the lock of its lock field; empty
// when the site sets no such field.
std::string CalculaWeb(const TNucleus& n, const std::string& valor);
std::string CalculaBloqueo(const TNucleus& n, const std::string& valor);
// The notice page aviso.htm beside the program, its tags filled by `etiquetas`.
std::string Aviso(const TTagHandler& etiquetas);

}  // namespace listas
