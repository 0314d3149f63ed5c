// Logins: the directory, the web users and the web groups, with the count of
// failed attempts that locks an account, and the login log LOPD1.
#include "foundation/Crc32.h"
#include "foundation/Log.h"
#include "platform/Cp1252.h"
#include "platform/Format.h"
#include "platform/Ldap.h"
#include "platform/SysUtils.h"
#include "web/DMVeredadu.h"
#include "web/Fila.h"

namespace {

// Bound on connecting to and binding with the directory.
constexpr int kEsperaDirectorio = 5;
// A count of failed attempts from which an account is deactivated.
constexpr std::int64_t kDesactivado = 1000;

std::string Hash(const std::string& codigo, const std::string& password) {
  std::string h = LowerCase(password);
  Scramble(codigo, h);
  return h;
}

}  // namespace

// The stored hash and failed-attempt count of a web user or group; false when
// the code is not in the table.
bool TDMVEREDADU::LeeCredencial(const char* tabla, const std::string& codigo, std::string& clave,
                                std::int64_t& intentos) {
  TFila fila(*Nucleus, std::string("SELECT CLAVE, INTENTOS FROM ") + tabla + " WHERE CODIGO=:CODIGO",
             {Param("CODIGO", codigo)});
  if (!fila.Existe()) return false;
  clave = fila.Texto("CLAVE");
  intentos = fila.Numero("INTENTOS");
  return true;
}

TStringList TDMVEREDADU::AjustesLogon() {
  TFila fila(*Nucleus, "SELECT LIBRE FROM CONSTS WHERE BLOQUE='LOGON' AND ITEMS='*'");
  if (!fila.Existe()) throw Exception("Falta la fila LOGON de CONSTS");
  return TStringList(fila.Texto("LIBRE"));
}

int TDMVEREDADU::CheckLDAP(const std::string& codigo, const std::string& password,
                           const TStringList& ajustes) {
  const std::string patron = ajustes.Values("ldap-dn");
  std::string dn = patron;
  const std::size_t p = dn.find("%s");
  if (p != std::string::npos) dn.replace(p, 2, ldapc::EscapeDnValue(codigo));
  // The server may name its port after a ":" (the standard port otherwise).
  std::string host = Trim(ajustes.Values("ldap-srv"));
  int port = 389;
  const std::size_t colon = host.rfind(':');
  if (colon != std::string::npos) {
    port = StrToIntDef(host.substr(colon + 1), 389);
    host.erase(colon);
  }
  const int rc = ldapc::SimpleBind(host, port, dn, password, kEsperaDirectorio);
  if (rc == 0) Usuario.Tipo = 3;
  else RegLOG().Registra("LDAP " + IntToStr(rc) + " para " + codigo);
  return rc;
}

int TDMVEREDADU::CheckUSR(const std::string& codigo, const std::string& password,
                          const std::string& ip) {
  std::string clave;
  std::int64_t intentos = 0;
  if (!LeeCredencial("WEBUSR", codigo, clave, intentos)) return Incorrecto;
  Usuario.Tipo = codigo == "ADMIN" ? 1 : 0;
  if (Hash(codigo, password) != clave) {
    try {
      // A count that was never set starts at 0, so that it can still lock.
      Nucleus->EjecutaQuery(
          "UPDATE WEBUSR SET INTENTOS=COALESCE(INTENTOS,0)+1 WHERE CODIGO=:CODIGO", false,
          {Param("CODIGO", codigo)});
    } catch (const std::exception&) {
    }
    return Incorrecto;
  }
  if (intentos >= kDesactivado) return Desactivado;
  if (intentos > MaxIntentos) return Intentos;
  try {
    Nucleus->EjecutaQuery(
        "UPDATE WEBUSR SET INTENTOS=0, TERMINAL=:TERMINAL, LOGIN=:LOGIN WHERE CODIGO=:CODIGO",
        false, {Param("TERMINAL", ip), ParamFecha("LOGIN", Now()), Param("CODIGO", codigo)});
  } catch (const std::exception&) {
  }
  return Aceptada;
}

int TDMVEREDADU::CheckGRP(const std::string& codigo, const std::string& password) {
  std::string clave;
  std::int64_t intentos = 0;
  if (!LeeCredencial("WEBGRUPOS", codigo, clave, intentos)) return Incorrecto;
  Usuario.Tipo = 2;
  if (Hash(codigo, password) != clave) {
    Nucleus->EjecutaQuery(
        "UPDATE WEBGRUPOS SET INTENTOS=COALESCE(INTENTOS,0)+1 WHERE CODIGO=:CODIGO", false,
        {Param("CODIGO", codigo)});
    return Incorrecto;
  }
  if (intentos >= kDesactivado) return Desactivado;
  if (intentos > MaxIntentos) return Intentos;
  try {
    Nucleus->EjecutaQuery("UPDATE WEBGRUPOS SET INTENTOS=0 WHERE CODIGO=:CODIGO", false,
                          {Param("CODIGO", codigo)});
  } catch (const std::exception&) {
  }
  return Aceptada;
}

void TDMVEREDADU::LOPD1(const std::string& ip, int status) {
  if (Usuario.IdLOPD.empty()) Usuario.IdLOPD = "-";
  try {
    Nucleus->EjecutaQuery(
        "INSERT INTO LOPD1 (CUANDO, QUIEN, TERMINAL, STATUS) VALUES (:CUANDO, :QUIEN, :TERMINAL, :STATUS)",
        false,
        {ParamFecha("CUANDO", Now()), Param("QUIEN", Usuario.IdLOPD), Param("TERMINAL", ip),
         Param("STATUS", status)});
  } catch (const std::exception& e) {
    RegLOG().Registra(
        Format("Error (%s) registrando (%s) - (%s) en LOPD1", e.what(), Usuario.IdLOPD, ip));
  }
}
