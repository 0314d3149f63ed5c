// The unit tests' way into the data module's state: a test sets up the
// request, the session user or the settings that the part it tries reads,
// as the set-up, the session check or a handler would have left them.
#pragma once

#include <memory>

#include "web/DMVeredadu.h"

struct TAccesoModulo {
  static TPeticion& Peticion(TDMVEREDADU& d) { return d.Peticion_; }
  static TStringList& Campos(TDMVEREDADU& d) { return d.Peticion_.Campos_; }
  static TAjustes& Ajustes(TDMVEREDADU& d) { return d.Ajustes_; }
  static TSesionWeb& Sesion(TDMVEREDADU& d) { return d.Sesion_; }
  static TRespuesta& Respuesta(TDMVEREDADU& d) { return d.Respuesta_; }
  static TListado& Listado(TDMVEREDADU& d) { return d.Listado_; }
  static TListasPagina& Listas(TDMVEREDADU& d) { return d.Listas; }
  static bool& EnCabeza(TDMVEREDADU& d) { return d.EnCabeza; }
  static std::unique_ptr<TNucleus>& Nucleus(TDMVEREDADU& d) { return d.Nucleus; }
};
