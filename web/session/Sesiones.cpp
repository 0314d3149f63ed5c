// The module's login, session and profile methods: each hands this request's
// state to its part of web/session/ and keeps what comes back.
#include "platform/text/Cp1252.h"
#include "web/DMVeredadu.h"
#include "web/session/Acceso.h"
#include "web/session/Fichero.h"
#include "web/session/Login.h"
#include "web/session/Perfil.h"

bool TDMVEREDADU::CompruebaUSR(const std::string& password, const std::string& ip, std::string& motivo) {
  sesion::TDecision d = sesion::CompruebaUSR(*Nucleus, Ajustes_, Peticion_, Sesion_, password, ip);
  // The session is taken over before either throw below, so whatever the login check changed in it
  // also stays when the login ends in an exception.
  Sesion_ = std::move(d.sesion);
  // An error caught during the check travels inside the decision and goes on from here; it takes
  // precedence over the unsaved session, and in both cases motivo is left as the caller passed it.
  if (d.error) std::rethrow_exception(d.error);
  if (d.sinGuardar) throw EMensajeWeb("No se ha podido abrir la sesión"_w);
  motivo = std::move(d.motivo);
  return d.Aceptada();
}

int TDMVEREDADU::CheckLDAP(const std::string& codigo, const std::string& password, const TStringList& ajustes) {
  const int rc = sesion::CheckLDAP(codigo, password, ajustes);
  // Only code 0 makes this a directory user; with another code the kind set earlier stays.
  if (rc == 0) Sesion_.Usuario.Tipo = TipoUsuario::Directorio;
  return rc;
}

int TDMVEREDADU::CheckUSR(const std::string& codigo, const std::string& password, const std::string& ip) {
  const sesion::TCuenta r = sesion::CheckUSR(*Nucleus, Ajustes_, codigo, password, ip);
  // The kind is optional: without one the session's kind is untouched, while estado is returned
  // either way.
  if (r.tipo) Sesion_.Usuario.Tipo = *r.tipo;
  return r.estado;
}

int TDMVEREDADU::CheckGRP(const std::string& codigo, const std::string& password) {
  const sesion::TCuenta r = sesion::CheckGRP(*Nucleus, Ajustes_, codigo, password);
  if (r.tipo) Sesion_.Usuario.Tipo = *r.tipo;
  return r.estado;
}

void TDMVEREDADU::LOPD1(const std::string& ip, int status) {
  // The id returned replaces the one passed in, so the next call starts from it.
  Sesion_.Usuario.IdLOPD = sesion::LOPD1(*Nucleus, Sesion_.Usuario.IdLOPD, ip, status);
}

void TDMVEREDADU::ConvierteClavesAntiguas() {
  if (Nucleus) sesion::ConvierteClavesAntiguas(*Nucleus, Ajustes_);
}

void TDMVEREDADU::CargaUSR() {
  // No list in the answer means the current work list stays; an empty list would replace it.
  if (std::optional<TStringList> p = sesion::CargaUSR(*Nucleus, Sesion_.Usuario)) Sesion_.ListaTrabajo = std::move(*p);
}

bool TDMVEREDADU::GrabaUso() { return sesion::GrabaUso(Ajustes_, Peticion_, Sesion_, Listado_.ListaPID); }

bool TDMVEREDADU::GrabaSesion(const std::string& ip) {
  return sesion::GrabaSesion(Ajustes_, Sesion_, sesion::DePeticion(Peticion_, Sesion_), ip);
}

