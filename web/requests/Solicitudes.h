// The test request pages: the mailbox lists, the computed fields and the
// input elements of the request sheet, the sheet itself, the request form,
// the save of a sheet into the mailbox BUZON, the removal of a request and
// the patient lookup. Each part takes the state it reads (the data core, the
// session user, the site settings, the request fields, the list) and
// returns what it makes; a change of the request fields comes back for the
// caller to store.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/StringList.h"
#include "web/Ajustes.h"
#include "web/Peticion.h"
#include "web/session/UsrWeb.h"
#include "web/lists/Listado.h"

class TNucleus;

namespace solicitudes {

// A text of the request's own making: the requested tests of an analysis as
// labels (from its PRUEBAS list), a field prepared for display, a test's
// description ("code" or "code@sample"); the module reads each once per request.
using TTexto = std::function<std::string(const std::string&)>;
// The icon of an analysis's state.
using TIconoEstado = std::function<std::string(std::int64_t sid, int fecha)>;
// Request fields to set, in order (name, value).
using TCampos = TCamposNuevos;

// The mailbox lists. A patient's requests (tag CITAS) of the user's group
// (every group's for the administrator), within the access condition
// `acceso` (the session's, a patient session's confined to the patient).
std::string ListaCitas(TNucleus& n, const TUSRWEB& usuario, const TAjustes& ajustes, const TStringList& campos,
                       const std::string& acceso, const TTexto& pruebas);
// A patient's analyses of the last half year (tag INFORMES).
std::string ListaUltimos(TNucleus& n, const TUSRWEB& usuario, const TAjustes& ajustes, const TStringList& campos,
                         const std::string& acceso, const TTexto& pruebas, const TIconoEstado& icono);
// The group's requests per day (tag LISTAPET).
std::string ListaPet(TNucleus& n, const TUSRWEB& usuario, const TAjustes& ajustes);
// The request search of the group (tag LISTAPETLT) by the list's filters.
std::string ListaPetLT(TNucleus& n, const TUSRWEB& usuario, const TAjustes& ajustes, const TListado& listado);

// BORRABUZON: a request of the mailbox removed by the administrator or by its
// own centre (the group the sheet wrote as QUIEN). The error text of a
// request not removed, empty when it was.
std::string BorraSolicitud(TNucleus& n, const TUSRWEB& usuario, const std::string& localizador);

// Computed request fields of the catalogue and request pages (SECCION,
// TUBO, MUESTRA, CLASE, VALREF, COMPO...). Without the data core (a page of
// the set-up errors) the fields of the database have no text.
std::string CamposEspeciales(TNucleus* n, const TStringList& campos, const std::string& nombre);
// The input element of a request field on the request sheet (the value is
// plain text; `codigos` the allowed codes of a demographic field, "*" all).
std::string TipoCampo(TNucleus* n, const TAjustes& ajustes, const std::string& campo, const std::string& valor,
                      const std::string& codigos, int ancho);
// The request sheet of the session user's model, filled with the request;
// `mostrado` gives a field for display, `descripcion` a test's description.
std::string PintaHoja(TNucleus& n, const TAjustes& ajustes, const TUSRWEB& usuario, const TStringList& campos,
                      const TTexto& mostrado, const TTexto& descripcion, int desplaza);

// The patient lookup: the laboratory's patient host (one request line over
// TCP, name=value lines back) or table PACIENTE. `hay` when the patient was
// found; `campos` the patient's fields for the request, which a row of
// PACIENTE gives also when it has none (each column then empty).
struct TPaciente {
  bool hay = false;
  TCampos campos;
};
TPaciente BuscaPaciente(TNucleus& n, const TStringList& campos);

// The group's parameters and comment as name=value lines (its "|" separators
// as line ends): the default tests PRUEBAS and codes DEMO0 to DEMO19.
TStringList TextoGrupo(TNucleus& n, const std::string& grupo);
// The description of a code of the demographic column DEMOn (CODIGOS), empty
// when the code has none.
std::string DescripcionDemo(TNucleus& n, int columna, const std::string& codigo);

// The request form, in two steps around the page's own tags. First what it
// shows: the stored request `id` of the user's group, or a new request of
// that date with the group's default tests and demographic codes, and for a
// patient the patient's demographics (whose fields come back in `paciente`
// for the request, as the page's tags show them).
struct TCita {
  bool nueva = true;
  TStringList grupo, valores, demos, extras;
  std::string pruebasDefecto;
  // The notice of a stored request that was not found.
  std::string aviso;
  TCampos paciente;
};
TCita LeeCita(TNucleus& n, const TUSRWEB& usuario, const TStringList& campos, const std::string& id, int fecha);
// Then the form page PETICION.HTM, its tags filled by `produce`, with the
// request's values, its tests and the group's fixed codes.
std::string FormularioCita(TNucleus& n, const TAjustes& ajustes, const TCita& cita,
                           const std::function<std::string(const std::string& plantilla)>& produce);

// What a sheet lacks or holds wrong, or empty when it may be saved: its
// page's token, a patient (one of the laboratory's, or a new one by name),
// a test, and fields that fit their columns without control characters.
std::string HojaIncorrecta(TNucleus& n, const TStringList& campos, const std::vector<std::string>& pruebas);
// PETICIONV: the save of a request sheet into BUZON. The error text or the
// notice for the page; `incompleta` when the sheet was refused for what it
// lacks, so that its page's token stays unused.
struct TGrabacion {
  std::string error, aviso;
  bool incompleta = false;
};
TGrabacion GrabaHoja(TNucleus& nucleo, const TUSRWEB& usuario, const TStringList& campos);

// HISTORIA with no patient found: the user's demographic defaults for the
// fields the request left empty.
TCampos DemosPorDefecto(const TUSRWEB& usuario, const TStringList& campos);

}  // namespace solicitudes
