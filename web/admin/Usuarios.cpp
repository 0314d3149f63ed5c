// The save of the web user form: validation in order (the last failing rule
// gives the message), then the user's id row in CONSTS and his WEBUSR row,
// written together or not at all.
#include "web/admin/Administracion.h"

#include "foundation/Log.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"
#include "web/Fila.h"
#include "web/admin/Comun.h"
#include "web/admin/Derechos.h"
#include "web/admin/Transaccion.h"

// Accepts 1 to 25 bytes of capitals, digits and a few signs; 0xC7 and 0xD1 are Ç and Ñ in
// Windows-1252. Small letters fail, so the caller must upper-case first: "ana" passes only as
// "ANA".
bool EsCodigoLargo(const std::string& text) {
  if (text.empty() || text.size() > 25) return false;
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    const bool ok = c == '#' || c == '%' || c == '+' || c == '-' || c == '.' || c == '_' ||
                    (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == 0xC7 || c == 0xD1;
    if (!ok) return false;
  }
  return true;
}

namespace administracion {

// Returns an empty string once the user is saved, otherwise the message to show. A MODO other than
// CREAR or MODIFICAR also returns empty, before the database is touched.
std::string ActualizaUSR(TNucleus& n, const TUSRWEB& usuario, const TAjustes& ajustes, const TStringList& campos) {
  const std::string modo = UpperCase(Trim(campos.Values("MODO")));
  const bool crear = modo == "CREAR";
  if (!crear && modo != "MODIFICAR") return std::string();
  const std::string codigo = AnsiUpperCase(campos.Values("CODIGO"));
  const std::string grupoPedido = AnsiUpperCase(Linea(campos.Values("GRUPO")));
  // Both copies of the password are lowered before they are compared and stored, so "Sol1" and
  // "SOL1" count as the same password.
  std::string clave = LowerCase(campos.Values("XCLAVE1"));
  const std::string clave2 = LowerCase(campos.Values("XCLAVE2"));
  const std::string descripcion = Linea(campos.Values("DESCRIPCION"));
  try {
    // Reading, checking and writing happen in one transaction: the rows the
    // rule judges are the rows written, and a new user's ids stay unique.
    TTransaccion t(n);
    // Existence and stored group start as placeholders; the query below fills them in before
    // GuardaUsuario judges the form.
    TFormaUsuario forma{codigo, crear, false, std::string(), grupoPedido};
    std::int64_t ordenGuardado = 0;
    {
      TFila f(n, "SELECT ORDEN, GRUPO FROM WEBUSR WHERE CODIGO=:CODIGO", {Param("CODIGO", codigo)});
      forma.existe = f.Existe();
      forma.grupoGuardado = f.Texto("GRUPO");
      ordenGuardado = f.Numero("ORDEN");
    }
    // This return, like the one for a failed rule, leaves the transaction uncommitted, so the
    // destructor of `t` rolls it back and releases its locks.
    if (!GuardaUsuario(usuario, forma)) {
      RegLOG().Registra("Usuario no administrable por " + usuario.Codigo + ": " + codigo);
      return Rechazo();
    }
    // A plain web user keeps his group whatever the form says.
    const bool suRegistro = QueAdministra(usuario) == Alcance::SuRegistro;
    // `grupo` is the value written: with LAB stored and OTRO posted, a user limited to his own
    // record keeps LAB. `grupoValido` serves only the empty check below.
    const std::string grupo = suRegistro ? forma.grupoGuardado : grupoPedido;
    const std::string grupoValido = suRegistro && !grupoPedido.empty() ? grupoPedido : grupo;

    std::string mensaje;
    if (!EsCodigoLargo(codigo)) mensaje = Format("(%s) código incorrecto"_w, codigo);
    if (descripcion.empty()) mensaje = "Descripción obligatoria"_w;
    // ADMIN may go without a group. For the others it must not be empty, and a user who
    // administers more than his own record must also name one that exists in WEBGRUPOS.
    if (codigo != "ADMIN" &&
        (grupoValido.empty() ||
         (!suRegistro && !HayFila(n, "SELECT CODIGO FROM WEBGRUPOS WHERE CODIGO=:CODIGO",
                                  {Param("CODIGO", grupo)}))))
      mensaje = "Grupo obligatorio";
    if (clave != clave2) mensaje = "Las claves no coinciden";
    std::int64_t orden = ordenGuardado;
    if (crear) {
      // Only a creation demands a password; in a modification an empty one means that the stored
      // one stays.
      if (clave.empty()) mensaje = "Clave Obligatoria";
      {
        TFila f(n, "SELECT MAX(ORDEN) AS N FROM WEBUSR");
        orden = f.Numero("N") + 1;
      }
      const Parametros p{Param("CODIGO", codigo)};
      // Only codes of 1 to 10 characters are looked up in USUARIOS and WEBGRUPOS; those of 11 to
      // 25 skip both queries.
      const bool corto = !codigo.empty() && codigo.size() <= 10;
      if ((corto && (HayFila(n, "SELECT CODIGO FROM USUARIOS WHERE CODIGO=:CODIGO", p) ||
                     HayFila(n, "SELECT CODIGO FROM WEBGRUPOS WHERE CODIGO=:CODIGO", p))) ||
          forma.existe ||
          HayFila(n, "SELECT ITEMS FROM CONSTS WHERE BLOQUE='IDUSR' AND ITEMS=:ITEMS",
                  {Param("ITEMS", Nueve(orden))}))
        mensaje = Format("Identificador %.9d con Código (%s) ya existente"_w, orden, codigo);
    } else if (!forma.existe) {
      // Changing a user that is not there is not a success.
      mensaje = Format("(%s) código incorrecto"_w, codigo);
    }
    if (!mensaje.empty()) return mensaje;

    // Converted only after the two copies were compared; an empty password stays empty, which the
    // update below relies on.
    if (!clave.empty()) clave = ClaveParaGuardar(ajustes, codigo, clave);
    const std::string items = Nueve(orden);
    if (crear) {
      // VALORN has a count of its own, apart from ORDEN: the largest positive value plus one, so
      // 1, 2 and 7 give 8, and COALESCE makes the first one 1.
      n.EjecutaQuery(
          "INSERT INTO CONSTS (BLOQUE, ITEMS, DESCRIPCION, VALORT, VALORN, LIBRE) VALUES ('IDUSR', :ITEMS, "
          ":DESCRIPCION, 'WEB', (SELECT COALESCE(MAX(VALORN), 0) + 1 FROM CONSTS WHERE BLOQUE='IDUSR' AND "
          "VALORN>0), NULL)",
          false, {Param("ITEMS", items), Param("DESCRIPCION", descripcion)});
      n.EjecutaQuery(
          "INSERT INTO WEBUSR (CODIGO, ORDEN, CLAVE, GRUPO, DESCRIPCION, QUIEN, ALTA, INTENTOS, CADUCIDAD, "
          "TERMINAL, LOGIN) VALUES (:CODIGO, :ORDEN, :CLAVE, :GRUPO, :DESCRIPCION, :QUIEN, :ALTA, 0, 30000101, "
          "'', " + n.T3000 + ")",
          false,
          {Param("CODIGO", codigo), Param("ORDEN", orden), Param("CLAVE", clave), Param("GRUPO", grupo),
           Param("DESCRIPCION", descripcion), Param("QUIEN", usuario.Codigo), ParamFecha("ALTA", Now())});
    } else {
      // The CONSTS row is found through the ORDEN read from WEBUSR, the number its ITEMS key was
      // built from at creation.
      n.EjecutaQuery("UPDATE CONSTS SET DESCRIPCION=:DESCRIPCION WHERE BLOQUE='IDUSR' AND ITEMS=:ITEMS",
                     false, {Param("DESCRIPCION", descripcion), Param("ITEMS", items)});
      Parametros p{Param("GRUPO", grupo), Param("DESCRIPCION", descripcion), Param("CODIGO", codigo)};
      std::string sql = "UPDATE WEBUSR SET GRUPO=:GRUPO, DESCRIPCION=:DESCRIPCION";
      // CLAVE enters the statement and the parameters together, or neither, so that the
      // placeholders and the values keep matching.
      if (!clave.empty()) {
        sql += ", CLAVE=:CLAVE";
        p.push_back(Param("CLAVE", clave));
      }
      n.EjecutaQuery(sql + " WHERE CODIGO=:CODIGO", false, p);
    }
    // The log line follows the commit, so a save that fails to commit is never recorded as done.
    t.Confirma();
    RegLOG().Registra((crear ? "Usuario creado: " : "Usuario modificado: ") + codigo);
    return std::string();
  } catch (const std::exception& e) {
    // By the time this runs, unwinding has already destroyed `t`, so the rollback comes before the
    // message is made.
    return ErrorDeBase(e);
  }
}

}  // namespace administracion
