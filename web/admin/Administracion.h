// Web user and group administration: the two lists, a user's or group's row
// into its form, the saves of the forms and the check of a condition written
// in the formula language. Each part takes the state it reads: the data core,
// the session user, the site settings and the request fields.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "labcore/Nucleus.h"
#include "platform/text/StringList.h"
#include "web/Ajustes.h"
#include "web/Peticion.h"
#include "web/session/UsrWeb.h"

// Codes of web users and groups: 1 to 25 of # % + - . 0-9 A-Z _ Ç Ñ.
bool EsCodigoLargo(const std::string& text);

namespace administracion {

// The rows of the group list (tag GRUPOSLIS) and of the user list (tag
// USRLIS), each showing what the session user administers.
std::string ListaGrupos(TNucleus& n, const TUSRWEB& usuario, const TAjustes& ajustes);
std::string ListaUSR(TNucleus& n, const TUSRWEB& usuario, const TAjustes& ajustes);

// The saves of the user and the group form (MODO CREAR or MODIFICAR; any
// other mode saves nothing): an error text, empty on success.
std::string ActualizaUSR(TNucleus& n, const TUSRWEB& usuario, const TAjustes& ajustes, const TStringList& campos);
std::string ActualizaGRUPO(TNucleus& n, const TUSRWEB& usuario, const TAjustes& ajustes, const TStringList& campos);

// A group's access condition or list filter: true with the condition
// replaced by its SQL form, else false with the message of why it fails.
bool CheckCond(TNucleus& n, std::string& condicion, std::string& mensaje);
// The variables of those formulas: DEMO0..DEMO9 and FECHA, each as itself.
std::string VariableDeCondicion(const std::string& variable, bool& existe);

// The CLAVE column's value for a new or changed web user or group password.
std::string ClaveParaGuardar(const TAjustes& ajustes, const std::string& codigo, const std::string& password);

// The columns (name, value) but the password of a web user's or group's row
// for its form; none when the row is not there or not the session user's to read.
using TColumnas = TCamposNuevos;
// USR: the administrator and a group name the user, any other kind reads its own.
TColumnas FilaUsuario(TNucleus& n, const TUSRWEB& usuario, const std::string& codigo);
// GRUPO.
TColumnas FilaGrupo(TNucleus& n, const TUSRWEB& usuario, const std::string& codigo);

// The page that follows a form's save: the template of its own row, or of
// the user form, the group form or the menu.
enum class Siguiente { Fila, Usuario, Grupo, Menu };
// What a form's save makes for the page: the error text (empty when none)
// and the notice (empty: none).
struct TGuardado {
  std::string error;
  std::string aviso;
  Siguiente pagina = Siguiente::Fila;
};
// The attempts count that a user form asks for (0 activates, 1000
// deactivates, -1 neither), which the form's INTENTOS field then shows;
// none for a save of the form (MODIFICAR.X).
std::optional<int> IntentosPedidos(const TStringList& campos);
// USRLIS: a web user's save, or his attempts count set to activate or
// deactivate him.
TGuardado GuardaFormaUsuario(TNucleus& n, const TUSRWEB& usuario, const TAjustes& ajustes, const TStringList& campos);
// GRUPOLIS: a web group's save.
TGuardado GuardaFormaGrupo(TNucleus& n, const TUSRWEB& usuario, const TAjustes& ajustes, const TStringList& campos);

}  // namespace administracion
