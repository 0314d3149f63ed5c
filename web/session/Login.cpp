// Logins: the directory, the web users and the web groups, with the count of
// failed attempts that locks an account, and the login log LOPD1.
#include "web/session/Login.h"

#include <cstdint>
#include <vector>

#include "foundation/codes/Crc32.h"
#include "foundation/Log.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"
#include "platform/net/Ldap.h"
#include "platform/base/SysUtils.h"
#include "web/session/EstadoAcceso.h"
#include "web/Fila.h"
#include "web/admin/Administracion.h"
#include "web/portal/Portal.h"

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

// The password against the stored value: the derived form (salted and
// stretched) of the password or of its old hash, or the old eight-character
// hash of code and password itself.
bool Coincide(const std::string& codigo, const std::string& password, const std::string& clave) {
  if (portal::EsHashAntiguoDerivado(clave)) return portal::HashAntiguoCorrecto(Hash(codigo, password), clave);
  if (portal::EsClaveDerivada(clave)) return portal::ClaveCorrecta(password, clave);
  return !clave.empty() && Hash(codigo, password) == clave;
}

// The stored hash of a web user or group; none when the code is not in the table.
std::optional<std::string> LeeCredencial(TNucleus& n, const char* tabla, const std::string& codigo) {
  TFila fila(n, std::string("SELECT CLAVE FROM ") + tabla + " WHERE CODIGO=:CODIGO", {Param("CODIGO", codigo)});
  if (!fila.Existe()) return std::nullopt;
  return fila.Texto("CLAVE");
}

// Counts this attempt before its password is compared, in one statement, and
// answers the count of the attempts before it. Parallel attempts are thereby
// put in one order: a right password never opens an account that the failures
// before it have already locked. A count that was never set starts at 0.
std::int64_t CuentaIntento(TNucleus& n, const char* tabla, const std::string& codigo) {
  TFila fila(n,
             std::string("WITH X AS (SELECT 1) UPDATE ") + tabla +
                 " SET INTENTOS=COALESCE(INTENTOS,0)+1 WHERE CODIGO=:CODIGO RETURNING INTENTOS",
             {Param("CODIGO", codigo)});
  if (!fila.Existe()) throw Exception(std::string("Sin fila de ") + tabla + " para " + codigo);
  return fila.Numero("INTENTOS") - 1;
}

// One login of a web user or group: the attempt is counted first; a wrong
// password leaves it counted, a refused right one takes it back, and an
// accepted one clears the attempts up to itself (later parallel failures
// stay counted).
sesion::TCuenta CompruebaCuenta(TNucleus& n, const TAjustes& ajustes, const char* tabla, TipoUsuario tipo,
                                const std::string& codigo, const std::string& password,
                                const std::string& alAceptar, Parametros parametros) {
  const std::optional<std::string> clave = LeeCredencial(n, tabla, codigo);
  if (!clave) return {Incorrecto, std::nullopt};
  std::int64_t antes = 0;
  try {
    antes = CuentaIntento(n, tabla, codigo);
  } catch (const std::exception& e) {
    // An attempt that cannot be counted is not compared.
    RegLOG().Registra(std::string("No se pudo contar el intento en ") + tabla + ": " + e.what());
    return {Incorrecto, tipo};
  }
  if (!Coincide(codigo, password, *clave)) return {Incorrecto, tipo};
  // Refused when more than INTENTOS attempts failed before this one: with 5,
  // the sixth consecutive wrong password is the last one compared and locks
  // the account; a right one after five failures still opens it.
  if (antes >= kDesactivado || antes > ajustes.MaxIntentos) {
    try {
      n.EjecutaQuery(std::string("UPDATE ") + tabla + " SET INTENTOS=INTENTOS-1 WHERE CODIGO=:CODIGO AND INTENTOS>0",
                     false, {Param("CODIGO", codigo)});
    } catch (const std::exception&) {
    }
    return {antes >= kDesactivado ? Desactivado : Intentos, tipo};
  }
  parametros.push_back(Param("HECHOS", antes + 1));
  parametros.push_back(Param("CODIGO", codigo));
  try {
    n.EjecutaQuery(std::string("UPDATE ") + tabla +
                       " SET INTENTOS=CASE WHEN INTENTOS>:HECHOS THEN INTENTOS-:HECHOS ELSE 0 END" + alAceptar +
                       " WHERE CODIGO=:CODIGO",
                   false, parametros);
  } catch (const std::exception&) {
  }
  return {Aceptada, tipo};
}

}  // namespace

// The stored form beside the comparison with it: the same old hash both ways.
std::string administracion::ClaveParaGuardar(const TAjustes& ajustes, const std::string& codigo,
                                             const std::string& password) {
  if (ajustes.ClaveAntigua) return Hash(codigo, password);
  return portal::GuardaClave(LowerCase(password));
}

namespace sesion {

// An old value is turned into the derived form of itself, not of a password:
// a password whose old hash collides with it (made from the stored value
// alone) must not become the account's password by logging in. The check is
// one query over both tables on every request (no old value: no row); the
// conditional update leaves a value that a parallel request converted first.
void ConvierteClavesAntiguas(TNucleus& n, const TAjustes& ajustes) {
  if (ajustes.ClaveAntigua) return;
  struct Antigua {
    std::string tabla, codigo, clave;
  };
  std::vector<Antigua> antiguas;
  try {
    TFila f(n,
            "SELECT 'WEBUSR' AS TABLA, CODIGO, CLAVE FROM WEBUSR WHERE LENGTH(CLAVE)=8 "
            "UNION ALL SELECT 'WEBGRUPOS' AS TABLA, CODIGO, CLAVE FROM WEBGRUPOS WHERE LENGTH(CLAVE)=8");
    for (; f.Existe(); f.Siguiente())
      if (portal::EsHashAntiguo(f.Texto("CLAVE"))) antiguas.push_back({f.Texto("TABLA"), f.Texto("CODIGO"), f.Texto("CLAVE")});
  } catch (const std::exception& e) {
    RegLOG().Registra(std::string("No se pudieron leer las claves antiguas: ") + e.what());
    return;
  }
  if (antiguas.empty()) return;
  int hechas = 0;
  for (const Antigua& a : antiguas) {
    try {
      TFila f(n,
              "WITH X AS (SELECT 1) UPDATE " + std::string(a.tabla == "WEBUSR" ? "WEBUSR" : "WEBGRUPOS") +
                  " SET CLAVE=:NUEVA WHERE CODIGO=:CODIGO AND CLAVE=:VIEJA RETURNING CODIGO",
              {Param("NUEVA", portal::GuardaHashAntiguo(a.clave)), Param("CODIGO", a.codigo),
               Param("VIEJA", a.clave)});
      if (f.Existe()) ++hechas;
    } catch (const std::exception& e) {
      RegLOG().Registra("No se pudo convertir la clave de " + a.codigo + " en " + a.tabla + ": " + e.what());
    }
  }
  RegLOG().Registra("Claves antiguas convertidas: " + IntToStr(hechas) + " de " +
                    IntToStr(static_cast<long long>(antiguas.size())));
}

TStringList AjustesLogon(TNucleus& n) {
  TFila fila(n, "SELECT LIBRE FROM CONSTS WHERE BLOQUE='LOGON' AND ITEMS='*'");
  if (!fila.Existe()) throw Exception("Falta la fila LOGON de CONSTS");
  return TStringList(fila.Texto("LIBRE"));
}

int CheckLDAP(const std::string& codigo, const std::string& password, const TStringList& ajustes) {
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
  if (rc != 0) RegLOG().Registra("LDAP " + IntToStr(rc) + " para " + codigo);
  return rc;
}

TCuenta CheckUSR(TNucleus& n, const TAjustes& ajustes, const std::string& codigo, const std::string& password,
                 const std::string& ip) {
  return CompruebaCuenta(n, ajustes, "WEBUSR", codigo == "ADMIN" ? TipoUsuario::Administrador : TipoUsuario::Web, codigo, password,
                         ", TERMINAL=:TERMINAL, LOGIN=:LOGIN", {Param("TERMINAL", ip), ParamFecha("LOGIN", Now())});
}

TCuenta CheckGRP(TNucleus& n, const TAjustes& ajustes, const std::string& codigo, const std::string& password) {
  return CompruebaCuenta(n, ajustes, "WEBGRUPOS", TipoUsuario::Grupo, codigo, password, "", {});
}

std::string LOPD1(TNucleus& n, const std::string& quien, const std::string& ip, int status) {
  const std::string id = quien.empty() ? std::string("-") : quien;
  try {
    n.EjecutaQuery(
        "INSERT INTO LOPD1 (CUANDO, QUIEN, TERMINAL, STATUS) VALUES (:CUANDO, :QUIEN, :TERMINAL, :STATUS)", false,
        {ParamFecha("CUANDO", Now()), Param("QUIEN", id), Param("TERMINAL", ip), Param("STATUS", status)});
  } catch (const std::exception& e) {
    RegLOG().Registra(Format("Error (%s) registrando (%s) - (%s) en LOPD1", e.what(), id, ip));
  }
  return id;
}

}  // namespace sesion
