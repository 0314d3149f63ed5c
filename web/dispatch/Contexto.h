// What a row's handler works with: the module, for the work that only it
// does (reports, lists, the session file, the pages' tags), and this
// request's parts, each named.
#pragma once

#include <string>

#include "web/Ajustes.h"
#include "web/Peticion.h"
#include "web/Respuesta.h"
#include "web/lists/Listado.h"
#include "web/session/SesionWeb.h"

class TDMVEREDADU;
class TNucleus;

struct TContexto {
  TDMVEREDADU& dm;
  // The data core; null only before set-up.
  TNucleus* nucleus;
  const TAjustes& ajustes;
  TPeticion& peticion;
  TSesionWeb& sesion;
  // The texts the page shows (ERROR, AVISO) and the work left for after the answer.
  TRespuesta& respuesta;
  TListado& listado;
};
