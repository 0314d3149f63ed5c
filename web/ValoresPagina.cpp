/*
 * Keeps handlers' values in the order given and lays them over the request's fields.
 */
#include "web/ValoresPagina.h"

#include "platform/base/SysUtils.h"

void TValoresPagina::Pon(const std::string& nombre, const std::string& valor) { Valores_.emplace_back(nombre, valor); }

void TValoresPagina::Pon(const TCamposNuevos& valores) {
  Valores_.insert(Valores_.end(), valores.begin(), valores.end());
}

std::optional<std::string> TValoresPagina::Valor(std::string_view nombre) const {
  // Searched from the end, because Pon only appends: after FILTRO=A and FILTRO=B this gives B, the
  // one Sobre sets last.
  for (auto i = Valores_.rbegin(); i != Valores_.rend(); ++i)
    if (AnsiSameText(i->first, nombre)) return i->second;
  return std::nullopt;
}

TStringList TValoresPagina::Sobre(TStringList campos) const {
  AplicaCampos(campos, Valores_);
  return campos;
}

TStringList CamposLeidos(const TPeticion& peticion, const TValoresPagina& valores) {
  TStringList campos = peticion.Campos();
  // Set before Sobre runs, so that a handler's PID replaces it.
  if (peticion.PID) campos.SetValue("PID", *peticion.PID);
  return valores.Sobre(std::move(campos));
}

// Asks the layers of CamposLeidos from the top down; the first hit wins and no list is copied.
std::string CampoLeido(const TPeticion& peticion, const TValoresPagina& valores, std::string_view nombre) {
  if (auto v = valores.Valor(nombre)) return *v;
  if (peticion.PID && AnsiSameText(nombre, "PID")) return *peticion.PID;
  return peticion.Campos().Values(nombre);
}
