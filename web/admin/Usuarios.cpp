// The save of the web user form: validation in order (the last failing rule
// gives the message), then the user's id row in CONSTS and his WEBUSR row,
// written together or not at all.
#include "foundation/Crc32.h"
#include "foundation/Log.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"
#include "web/DMVeredadu.h"
#include "web/Fila.h"
#include "web/admin/Comun.h"
#include "web/admin/Derechos.h"
#include "web/admin/Transaccion.h"

using administracion::HayFila;
using administracion::Linea;
using administracion::Nueve;

std::string TDMVEREDADU::ActualizaUSR() {
  const std::string modo = UpperCase(Trim(Peticion_.Campos.Values("MODO")));
  const bool crear = modo == "CREAR";
  if (!crear && modo != "MODIFICAR") return std::string();
  const std::string codigo = AnsiUpperCase(Peticion_.Campos.Values("CODIGO"));
  const std::string grupoPedido = AnsiUpperCase(Linea(Peticion_.Campos.Values("GRUPO")));
  std::string clave = LowerCase(Peticion_.Campos.Values("XCLAVE1"));
  const std::string clave2 = LowerCase(Peticion_.Campos.Values("XCLAVE2"));
  const std::string descripcion = Linea(Peticion_.Campos.Values("DESCRIPCION"));
  try {
    // Reading, checking and writing happen in one transaction: the rows the
    // rule judges are the rows written, and a new user's ids stay unique.
    administracion::TTransaccion t(*Nucleus);
    administracion::TFormaUsuario forma{codigo, crear, false, std::string(), grupoPedido};
    std::int64_t ordenGuardado = 0;
    {
      TFila f(*Nucleus, "SELECT ORDEN, GRUPO FROM WEBUSR WHERE CODIGO=:CODIGO", {Param("CODIGO", codigo)});
      forma.existe = f.Existe();
      forma.grupoGuardado = f.Texto("GRUPO");
      ordenGuardado = f.Numero("ORDEN");
    }
    if (!administracion::GuardaUsuario(Sesion_.Usuario, forma)) {
      RegLOG().Registra("Usuario no administrable por " + Sesion_.Usuario.Codigo + ": " + codigo);
      return administracion::Rechazo();
    }
    // A plain web user keeps his group whatever the form says.
    const bool suRegistro = administracion::QueAdministra(Sesion_.Usuario) == administracion::Alcance::SuRegistro;
    const std::string grupo = suRegistro ? forma.grupoGuardado : grupoPedido;
    const std::string grupoValido = suRegistro && !grupoPedido.empty() ? grupoPedido : grupo;

    std::string mensaje;
    if (!EsCodigoLargo(codigo)) mensaje = Format("(%s) código incorrecto"_w, codigo);
    if (descripcion.empty()) mensaje = "Descripción obligatoria"_w;
    if (codigo != "ADMIN" &&
        (grupoValido.empty() ||
         (!suRegistro && !HayFila(*Nucleus, "SELECT CODIGO FROM WEBGRUPOS WHERE CODIGO=:CODIGO",
                                  {Param("CODIGO", grupo)}))))
      mensaje = "Grupo obligatorio";
    if (clave != clave2) mensaje = "Las claves no coinciden";
    std::int64_t orden = ordenGuardado;
    if (crear) {
      if (clave.empty()) mensaje = "Clave Obligatoria";
      {
        TFila f(*Nucleus, "SELECT MAX(ORDEN) AS N FROM WEBUSR");
        orden = f.Numero("N") + 1;
      }
      const Parametros p{Param("CODIGO", codigo)};
      const bool corto = !codigo.empty() && codigo.size() <= 10;
      if ((corto && (HayFila(*Nucleus, "SELECT CODIGO FROM USUARIOS WHERE CODIGO=:CODIGO", p) ||
                     HayFila(*Nucleus, "SELECT CODIGO FROM WEBGRUPOS WHERE CODIGO=:CODIGO", p))) ||
          forma.existe ||
          HayFila(*Nucleus, "SELECT ITEMS FROM CONSTS WHERE BLOQUE='IDUSR' AND ITEMS=:ITEMS",
                  {Param("ITEMS", Nueve(orden))}))
        mensaje = Format("Identificador %.9d con Código (%s) ya existente"_w, orden, codigo);
    } else if (!forma.existe) {
      // Changing a user that is not there is not a success.
      mensaje = Format("(%s) código incorrecto"_w, codigo);
    }
    if (!mensaje.empty()) return mensaje;

    if (!clave.empty()) clave = ClaveParaGuardar(codigo, clave);
    const std::string items = Nueve(orden);
    if (crear) {
      Nucleus->EjecutaQuery(
          "INSERT INTO CONSTS (BLOQUE, ITEMS, DESCRIPCION, VALORT, VALORN, LIBRE) VALUES ('IDUSR', :ITEMS, "
          ":DESCRIPCION, 'WEB', (SELECT COALESCE(MAX(VALORN), 0) + 1 FROM CONSTS WHERE BLOQUE='IDUSR' AND "
          "VALORN>0), NULL)",
          false, {Param("ITEMS", items), Param("DESCRIPCION", descripcion)});
      Nucleus->EjecutaQuery(
          "INSERT INTO WEBUSR (CODIGO, ORDEN, CLAVE, GRUPO, DESCRIPCION, QUIEN, ALTA, INTENTOS, CADUCIDAD, "
          "TERMINAL, LOGIN) VALUES (:CODIGO, :ORDEN, :CLAVE, :GRUPO, :DESCRIPCION, :QUIEN, :ALTA, 0, 30000101, "
          "'', " + Nucleus->T3000 + ")",
          false,
          {Param("CODIGO", codigo), Param("ORDEN", orden), Param("CLAVE", clave), Param("GRUPO", grupo),
           Param("DESCRIPCION", descripcion), Param("QUIEN", Sesion_.Usuario.Codigo), ParamFecha("ALTA", Now())});
    } else {
      Nucleus->EjecutaQuery("UPDATE CONSTS SET DESCRIPCION=:DESCRIPCION WHERE BLOQUE='IDUSR' AND ITEMS=:ITEMS",
                            false, {Param("DESCRIPCION", descripcion), Param("ITEMS", items)});
      Parametros p{Param("GRUPO", grupo), Param("DESCRIPCION", descripcion), Param("CODIGO", codigo)};
      std::string sql = "UPDATE WEBUSR SET GRUPO=:GRUPO, DESCRIPCION=:DESCRIPCION";
      if (!clave.empty()) {
        sql += ", CLAVE=:CLAVE";
        p.push_back(Param("CLAVE", clave));
      }
      Nucleus->EjecutaQuery(sql + " WHERE CODIGO=:CODIGO", false, p);
    }
    t.Confirma();
    RegLOG().Registra((crear ? "Usuario creado: " : "Usuario modificado: ") + codigo);
    return std::string();
  } catch (const std::exception& e) {
    return administracion::ErrorDeBase(e);
  }
}
