// The session user's profile as the session file keeps it: the keys after
// the first ones (who, from where, when, the kind of user, the request's
// token, intranet mark and appointment), each written from and read into
// the session user by one rule, in the order of the file.
#pragma once

#include "platform/text/StringList.h"
#include "web/session/UsrWeb.h"

namespace sesion_perfil {

// The keys by what they hold; a writer or reader names the ones it handles.
enum Claves : unsigned {
  kImpreso = 1u << 0,      // IMPRESO: "S" when PDF printing is allowed; read: begins with "S"
  kVerInformes = 1u << 1,  // VERINFORMES: "S" when reports may be seen, else "I"; read: not "I"
  kAcceso = 1u << 2,       // CONDICION, COMPLETOS, GRUPO, DEMOSL, MODELO1..3, PROPIAS ("S"; read: begins with "S")
  kDemos = 1u << 3,        // DEMO0..DEMO9: demographic defaults of the request forms
  kValida = 1u << 4,       // VALIDA: "S" when set; read: is "S"
  kConLogo = 1u << 5,      // CONLOGO: "S" when reports carry the letterhead; read: is "S"
  kDirecto = 1u << 6,      // DIRECTO: the user's own folder
  kTodas = (1u << 7) - 1,
};

// Sets the named keys from the user, in the file's order; an empty value
// leaves its key out (a name=value list drops a name given an empty value).
void Escribe(const TUSRWEB& usuario, TStringList& fichero, unsigned claves = kTodas);
// Sets the user's members of the named keys from the file.
void Lee(const TStringList& fichero, TUSRWEB& usuario, unsigned claves);

}  // namespace sesion_perfil
