// Results of the session check and of the login checks.
#pragma once

enum EstadoAcceso {
  Aceptada = 0, NoRegistrada = 1, OtraIP = 2, Caducada = 3, FormatoFecha = 4,
  Incorrecto = 5, Intentos = 6, Desactivado = 7, Automatico = 9
};
