// The save of the web group form: validation in order (the last failing rule
// gives the message), the access condition and the list filters checked and
// turned into SQL, and the group's parameters written as one line per key.
#include "web/admin/Administracion.h"

#include "foundation/text/Banderas.h"
#include "foundation/codes/Crc32.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"
#include "platform/text/StringList.h"
#include "platform/base/SysUtils.h"
#include "web/Fila.h"
#include "web/admin/Comun.h"
#include "web/admin/Derechos.h"

namespace administracion {

namespace {

// The list demographics: comma-separated names among DEMO0 to DEMO9 only,
// since the lists put them into their statements as column names.
bool DemosListaValidos(const std::string& demosl) {
  // An empty list passes. Names are trimmed and upper-cased before the test, so "demo1, DEMO7"
  // passes, while "DEMO10" fails on its length.
  if (demosl.empty()) return true;
  const int n = Tipos::NCampos(demosl, ',');
  for (int i = 1; i <= n; ++i) {
    const std::string c = UpperCase(Trim(Tipos::ExtraeCampo(demosl, i, ',')));
    if (c.size() != 5 || c.compare(0, 4, "DEMO") != 0 || c[4] < '0' || c[4] > '9') return false;
  }
  return true;
}

// A key FILTRO followed by digits.
bool EsClaveFiltro(const std::string& name) {
  const std::string n = UpperCase(name);
  // At least one digit must follow: FILTRO0 and filtro12 match, a bare FILTRO does not.
  if (n.size() <= 6 || n.compare(0, 6, "FILTRO") != 0) return false;
  for (std::size_t i = 6; i < n.size(); ++i)
    if (n[i] < '0' || n[i] > '9') return false;
  return true;
}

odbc::TParameter Memo(std::string name, const std::string& text) {
  odbc::TParameter p;
  p.name = std::move(name);
  p.SetMemo(text);
  return p;
}

// The form fields stored under their own names in the group's parameters. Each is written on every
// save from the form, not from the stored text.
const char* const kClavesForma[] = {"IMPPDF", "CONSULTA", "ESTADO", "MONITOR", "PETICIONES", "MODELO1",
                                    "MODELO2", "MODELO3", "DEMOSL", "DEMO0", "DEMO1", "DEMO2",
                                    "DEMO3", "DEMO4", "DEMO5", "DEMO6", "DEMO7", "DEMO8",
                                    "DEMO9", "CATALOGO", "PROPIAS"};

}  // namespace

// Works in two halves: first it reads and validates, gathering one message, then it writes with a
// single INSERT or UPDATE. An empty result also comes back for a mode that saves nothing, so
// GuardaFormaGrupo tests the mode again before it announces a save.
std::string ActualizaGRUPO(TNucleus& n, const TUSRWEB& usuario, const TAjustes& ajustes, const TStringList& campos) {
  const std::string modo = UpperCase(Trim(campos.Values("MODO")));
  const bool crear = modo == "CREAR";
  if (!crear && modo != "MODIFICAR") return std::string();
  if (!GuardaGrupo(usuario)) {
    RegLOG().Registra("Grupo no administrable por " + usuario.Codigo);
    return Rechazo();
  }
  // Upper-cased before any check, so the lookups, the stored row and the password value all use
  // the same form of the code.
  const std::string codigo = AnsiUpperCase(campos.Values("CODIGO"));
  std::string clave = LowerCase(campos.Values("XCLAVE1"));
  const std::string clave2 = LowerCase(campos.Values("XCLAVE2"));
  const std::string descripcion = Linea(campos.Values("DESCRIPCION"));
  const std::string comentario = campos.Values("COMENTARIO");
  const std::string condicion = Linea(campos.Values("CONDICION"));
  const TStringList lineas(campos.Values("FILTROS"));
  const std::string peticiones = Linea(campos.Values("PETICIONES"));
  try {
    std::string mensaje;
    // The tests do not return early, so their order ranks the messages: passwords that differ hide
    // a missing description.
    if (!Tipos::EsCodigo(codigo, 10)) mensaje = Format("(%s) código incorrecto"_w, codigo);
    if (descripcion.empty()) mensaje = "Descripción obligatoria"_w;
    if (clave != clave2) mensaje = "Las claves no coinciden";
    if (condicion.empty()) mensaje = "Condición de Acceso a Análisis Obligatoria"_w;
    if (banderas::EmpiezaPorS(peticiones)) {
      if (Linea(campos.Values("MODELO1")).empty()) mensaje = "Modelo de Rutina Obligatorio";
      if (Linea(campos.Values("MODELO2")).empty()) mensaje = "Modelo de Volante Obligatorio";
    }
    if (!DemosListaValidos(Linea(campos.Values("DEMOSL")))) mensaje = "Demográfico para listado erroneo"_w;
    // Starts as the text typed and becomes SQL only if CheckCond succeeds. Both forms are stored
    // later, the SQL under SQLWHERE and the typed text under CONDICION.
    std::string sql = condicion;
    std::string m;
    if (!condicion.empty() && !CheckCond(n, sql, m)) mensaje = m;
    std::vector<std::string> filtros;
    for (const std::string& bruta : lineas) {
      const std::string linea = Linea(bruta);
      if (linea.empty()) continue;
      const std::size_t eq = linea.find('=');
      const std::string etiqueta = Trim(linea.substr(0, eq));
      const std::string formula = eq == std::string::npos ? std::string() : Trim(linea.substr(eq + 1));
      if (formula.empty()) {
        filtros.push_back(etiqueta + "=");
        continue;
      }
      // The stored line is label=formula\sql: a "\" of its own would move the
      // part that the lists take as the filter's SQL.
      if (linea.find('\\') != std::string::npos) {
        mensaje = "Condición errónea"_w;
        break;
      }
      std::string f = formula;
      // "*" skips the check and stands for itself in both parts: "Hoy=*" is stored as "Hoy=*\*".
      if (formula != "*" && !CheckCond(n, f, m)) {
        mensaje = m;
        break;
      }
      filtros.push_back(etiqueta + "=" + formula + "\\" + f);
    }
    bool existe = false;
    std::string guardados;
    {
      // One read gives both whether the group exists and its stored parameters. The block ends the
      // reader before the later statements run.
      TFila f(n, "SELECT PARAMETROS FROM WEBGRUPOS WHERE CODIGO=:CODIGO", {Param("CODIGO", codigo)});
      existe = f.Existe();
      guardados = f.Texto("PARAMETROS");
    }
    if (crear) {
      if (clave.empty()) mensaje = "Clave Obligatoria";
      // A new code must be free among users, the IDUSR constants, web users and groups alike, not
      // just in WEBGRUPOS.
      const Parametros p{Param("CODIGO", codigo)};
      if (HayFila(n, "SELECT CODIGO FROM USUARIOS WHERE CODIGO=:CODIGO", p) ||
          HayFila(n, "SELECT ITEMS FROM CONSTS WHERE BLOQUE='IDUSR' AND ITEMS=:CODIGO", p) ||
          HayFila(n, "SELECT CODIGO FROM WEBUSR WHERE CODIGO=:CODIGO", p) || existe)
        mensaje = Format("(%s) código ya existente"_w, codigo);
    } else if (!existe) {
      // Changing a group that is not there is not a success.
      mensaje = Format("(%s) código incorrecto"_w, codigo);
    }
    // Nothing has been written up to here, so any message leaves the group as it was.
    if (!mensaje.empty()) return mensaje;

    TStringList parametros;
    // A change starts from the stored text, so keys that this form does not handle survive the
    // save.
    if (!crear) parametros.SetText(guardados);
    // Old filters go first, or a shorter list would leave some behind: with FILTRO0 to FILTRO4
    // stored and two sent, FILTRO2 to FILTRO4 would stay. Counting down keeps the remaining
    // indexes valid after each Delete.
    for (std::size_t i = parametros.Count(); i-- > 0;)
      if (EsClaveFiltro(parametros.Names(i))) parametros.Delete(i);
    parametros.SetValue("SQLWHERE", sql);
    parametros.SetValue("CONDICION", condicion);
    for (std::size_t i = 0; i < filtros.size(); ++i)
      parametros.SetValue("FILTRO" + IntToStr(static_cast<std::int64_t>(i)), filtros[i]);
    for (const char* k : kClavesForma) parametros.SetValue(k, Linea(campos.Values(k)));

    // Empty can only happen on a change, since creating without a password was refused above. It
    // means that the stored password stays, and the UPDATE below then leaves CLAVE out.
    if (!clave.empty()) clave = ClaveParaGuardar(ajustes, codigo, clave);
    if (crear) {
      n.EjecutaQuery(
          "INSERT INTO WEBGRUPOS (CODIGO, DESCRIPCION, CLAVE, INTENTOS, PARAMETROS, COMENTARIO) "
          "VALUES (:CODIGO, :DESCRIPCION, :CLAVE, 0, :PARAMETROS, :COMENTARIO)",
          false,
          {Param("CODIGO", codigo), Param("DESCRIPCION", descripcion), Param("CLAVE", clave),
           Memo("PARAMETROS", parametros.Text()), Memo("COMENTARIO", comentario)});
    } else {
      Parametros p{Param("DESCRIPCION", descripcion), Memo("PARAMETROS", parametros.Text()),
                   Memo("COMENTARIO", comentario)};
      std::string upd = "UPDATE WEBGRUPOS SET DESCRIPCION=:DESCRIPCION, PARAMETROS=:PARAMETROS, COMENTARIO=:COMENTARIO";
      if (!clave.empty()) {
        upd += ", CLAVE=:CLAVE";
        p.push_back(Param("CLAVE", clave));
      }
      p.push_back(Param("CODIGO", codigo));
      n.EjecutaQuery(upd + " WHERE CODIGO=:CODIGO", false, p);
    }
    RegLOG().Registra((crear ? "Grupo creado: " : "Grupo modificado: ") + codigo);
    return std::string();
  } catch (const std::exception& e) {
    // Reached when a lookup or the write fails. CheckCond catches the failure of its own trial
    // query and reports it as a wrong condition instead.
    return ErrorDeBase(e);
  }
}

}  // namespace administracion
