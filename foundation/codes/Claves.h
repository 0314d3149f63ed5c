// The installation's fixed cipher keys and the web password-hash separator.
//
// They are shared with whatever wrote the stored data: the enciphered
// settings files (".cft"), the password hashes in the web user, group and
// portal tables, the KODE links and the check tokens printed on reports. An
// installation whose files and hashes were made with other values sets them
// in the process environment, normally through Env.txt beside the program:
//
//   YRWEB_CLAVE_CFT        outer key of every ".cft" file   (default "YRWEBCFTKEY", 11 characters)
//   YRWEB_CLAVE_KODE       key of the KODE report links     (default "YRKD", four upper-case letters)
//   YRWEB_CLAVE_CHECK      key of the "&K=" check tokens    (default "YRCHECKKEY", ten letters)
//   YRWEB_SEPARADOR_HASH   separator of the password hash   (default "*YR*")
//
// A variable that is unset or empty leaves the default. The values are read
// on first use and again by RecargaClaves(), which start-up calls after
// loading Env.txt. None of them is ever written to the log or to a page.
#pragma once

#include <string>
#include <vector>

struct ClavesInstalacion {
  std::string cft = "YRWEBCFTKEY";
  std::string kode = "YRKD";
  std::string check = "YRCHECKKEY";
  std::string separadorHash = "*YR*";
};

// The process-wide values (tests may assign them directly).
ClavesInstalacion& Claves();
// Defaults overridden by the environment variables above.
void RecargaClaves();
// The names of the variables above that the environment leaves unset or
// empty, so that their built-in value is in use.
std::vector<std::string> ClavesSinDar();
