// The attempts of the patient-facing logins (patient id and password, access
// code, analysis number, the portal), counted in the sessions folder on the
// patient key and on the client address.
#pragma once

#include <string>

#include "web/Ajustes.h"

class TIntentosPaciente {
 public:
  // Counted with the sessions folder and the limits of `ajustes` (FALLOSIP
  // failures in MINUTOSIP minutes lock an address), for the client `ip`.
  TIntentosPaciente(const TAjustes& ajustes, std::string ip);

  // SinContar: the attempt could not be recorded and is refused like a
  // wrong credential.
  enum class Intento { Contado, Bloqueado, SinContar };
  // One attempt, counted before its credential is compared: on the patient
  // key (more than 15 failures lock it) and on the client address. Forgets
  // the marks of an attempt counted before by this object.
  Intento Cuenta(const std::string& clave);
  // The attempt was right: the key's failures up to it and its mark on the
  // address are taken back.
  void Acierto(const std::string& clave);

 private:
  void QuitaMarcaDireccion();

  std::string dir_;
  int fallosPorDireccion_;
  int minutosPorDireccion_;
  std::string ip_;
  // The mark of the attempt on the client address (seconds), 0 when none.
  long long marcaDireccion_ = 0;
  // The count of the patient key with the attempt, 0 when none.
  long long hechosClave_ = 0;
};
