// What handlers give a page beyond the request's fields: the rows they read
// (a catalogue entry, a web user, a group, a patient), the defaults they
// chose (FILTRO, INTENTOS, the demographic fields) and the list filter's PID.
// Page tags and the work after a handler read a field here before the
// request's own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text/StringList.h"
#include "web/Peticion.h"

class TValoresPagina {
 public:
  // A value for the page under a field's name; a later value of a name
  // replaces an earlier one, and an empty one hides the request's field.
  void Pon(const std::string& nombre, const std::string& valor);
  void Pon(const TCamposNuevos& valores);
  // The value given under `nombre` (letter case ignored), if one was.
  std::optional<std::string> Valor(std::string_view nombre) const;
  // `campos` with the values given over them, in the order given.
  TStringList Sobre(TStringList campos) const;

 private:
  TCamposNuevos Valores_;
};

// The request's fields as a page and the work after a handler read them: the
// request's PID field is the request's PID, and what handlers gave the page
// stands over both.
TStringList CamposLeidos(const TPeticion& peticion, const TValoresPagina& valores);
// One of those fields by name.
std::string CampoLeido(const TPeticion& peticion, const TValoresPagina& valores, std::string_view nombre);
