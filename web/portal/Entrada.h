// The patient portal's login and its list page: the rows of the analyses of
// the laboratory (local accounts) or of the remote report service (remote
// accounts).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "labcore/Nucleus.h"
#include "web/Ajustes.h"
#include "web/portal/IntentosPaciente.h"

namespace portal {

// The account of a login whose password was right and whose account is
// active: its session is to be opened.
struct TCuentaPortal {
  std::string dni;
  // The laboratory's patient of that DNI, "APE1 APE2, NOMBRE" ("" when none).
  std::string nombre;
  // An account of a patient of the remote report service (WEBDniAccesoB).
  bool remoto = false;
  // Its centre, and whether the report service is set up (kepla.txt's IP).
  std::string centro;
  bool conServicio = false;
};

// What a portal login makes: the page of a refusal, or the account to open
// a session for.
struct TEntradaWEB {
  std::string pagina;
  std::optional<TCuentaPortal> cuenta;
};

// A portal login by DNI and password, counted on `intentos` (prefix
// "ACCESOWEB:"); every refusal is in its page, and a login whose session
// cannot be opened gets PaginaClaveIncorrecta.
TEntradaWEB HazEntradaWEB(TNucleus& n, const TAjustes& ajustes, TIntentosPaciente& intentos, const std::string& dni,
                          const std::string& clave);
// The page of a wrong password, which also answers a login whose attempt or
// session could not be recorded: no answer tells a right password from a
// wrong one then.
std::string PaginaClaveIncorrecta(const TAjustes& ajustes, const std::string& dni);
// The list page of an account once its session `sesion` is open: the login
// counts as right on `intentos`, and the page's exit button ends that session.
std::string PaginaLista(TNucleus& n, const TAjustes& ajustes, TIntentosPaciente& intentos,
                        const TCuentaPortal& cuenta, const std::string& sesion);

// The state letter of one analysis (N, P, C or I) from its results.
char CalculaEstado2(TNucleus& n, std::int64_t sid, int fecha);
// The rows of the list page of a local account: its analyses in ADATOS (with
// the installation's FILTRO) with their report links for `sesion`.
std::string FilasPortalLocal(TNucleus& n, const TAjustes& ajustes, const std::string& dni, const std::string& sesion);
// The rows of the list page of a remote account from the report service of
// `centro`, and the patient's name: `nombre`, or the service's name for it
// when `nombre` is shorter than five characters.
struct TFilasRemotas {
  std::string filas;
  std::string nombre;
};
TFilasRemotas FilasPortalRemoto(TNucleus& n, const TAjustes& ajustes, const std::string& dni,
                                const std::string& centro, const std::string& sesion, const std::string& nombre);

}  // namespace portal
