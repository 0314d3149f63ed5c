// The session user's profile: the web user's row, the group's parameters,
// the access condition over the analyses, the rights and the defaults.
#include "web/session/Perfil.h"

#include <cstdint>
#include <string>

#include "foundation/text/Banderas.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"
#include "web/Fila.h"

namespace {

// Locked analyses are never shown.
const char kBloqueo[] = "((BLOQUEADO IS NULL) OR (BLOQUEADO<>'1'))";

std::string ConBloqueo(const std::string& sqlwhere) {
  return sqlwhere.empty() ? std::string(" ") + kBloqueo : sqlwhere + " AND " + kBloqueo;
}

std::string Nueve(std::int64_t n) {
  std::string s = IntToStr(n);
  if (s.size() < 9) s.insert(0, 9 - s.size(), '0');
  return s;
}

// A web group's row: its description, its comment and its parameters (all
// empty when the group is not there).
struct TGrupo {
  std::string descripcion, comentario;
  TStringList parametros;
};

TGrupo LeeGrupo(TNucleus& n, const std::string& grupo) {
  TFila fila(n, "SELECT DESCRIPCION, COMENTARIO, PARAMETROS FROM WEBGRUPOS WHERE CODIGO=:CODIGO",
             {Param("CODIGO", grupo)});
  TGrupo g;
  if (!fila.Existe()) return g;
  g.descripcion = fila.Texto("DESCRIPCION");
  g.comentario = fila.Texto("COMENTARIO");
  g.parametros.SetText(fila.Texto("PARAMETROS"));
  return g;
}

// Whether the group's users see validated reports: not when its comment says SOLOIMPRESOS.
bool ValidaDeGrupo(const std::string& comentario) {
  const bool valida = UpperCase(comentario).find("SOLOIMPRESOS") == std::string::npos;
  RegLOG().Registra(valida ? "Impvalidados 2" : "no impvalidados");
  return valida;
}

void DerechosDeGrupo(TUSRWEB& u, const TStringList& p) {
  u.ImprimePDF = banderas::EmpiezaPorS(p.Values("IMPPDF"));
  u.VerConsulta = banderas::EmpiezaPorS(p.Values("CONSULTA"));
  u.VerEstado = banderas::EmpiezaPorS(p.Values("ESTADO"));
  u.VerMonitor = banderas::EmpiezaPorS(p.Values("MONITOR"));
  u.VerPeticiones = banderas::EmpiezaPorS(p.Values("PETICIONES"));
  u.VerCatalogo = banderas::EmpiezaPorS(p.Values("CATALOGO"));
  const std::string peticiones = p.Values("PETICIONES");
  u.VerInformes = peticiones.empty() || peticiones[0] != 'I';
  u.Directo = p.Values("DIRECTO");
}

// Directory and automatic users are given a user id the first time they come.
void RegistraIdUsuario(TNucleus& n, TUSRWEB& u) {
  if (u.Descripcion.empty()) u.Descripcion = u.Codigo;
  const std::string sql = "SELECT ITEMS FROM CONSTS WHERE BLOQUE='IDUSR' AND ITEMS=:ITEMS";
  RegLOG().Registra(sql);
  bool existe;
  {
    TFila fila(n, sql, {Param("ITEMS", u.Codigo)});
    existe = fila.Existe();
  }
  if (!existe) {
    std::int64_t mayor = 0;
    {
      TFila fila(n, "SELECT MAX(VALORN) AS N FROM CONSTS WHERE BLOQUE='IDUSR' AND VALORN>0");
      mayor = fila.Numero("N");
    }
    n.EjecutaQuery(
        "INSERT INTO CONSTS (BLOQUE, ITEMS, DESCRIPCION, VALORT, VALORN, LIBRE) "
        "VALUES ('IDUSR', :ITEMS, :DESCRIPCION, 'WEB', :VALORN, NULL)",
        true, {Param("ITEMS", u.Codigo), Param("DESCRIPCION", u.Descripcion), Param("VALORN", mayor + 1)});
  }
  u.IdLOPD = u.Codigo;
}

// Web users, the administrator, directory users and patients: the user's
// row and the profile of the user's group (the group LDAP without one).
// Answers the group's parameters.
TStringList CargaUsuarioWeb(TNucleus& n, TUSRWEB& u) {
  bool fila;
  TDateTime login = 0;
  {
    TFila f(n, "SELECT ORDEN, GRUPO, DESCRIPCION, LOGIN FROM WEBUSR WHERE CODIGO=:CODIGO",
            {Param("CODIGO", u.Codigo)});
    fila = f.Existe();
    if (fila) {
      u.Descripcion = f.Texto("DESCRIPCION");
      u.IdLOPD = Nueve(f.Numero("ORDEN"));
      u.Grupo = f.Texto("GRUPO");
      login = f.Fecha("LOGIN");
    }
  }
  if (!fila) {
    u.Descripcion = u.Codigo;
    u.IdLOPD = u.Codigo.substr(0, 10);
    u.Grupo.clear();
  }
  if (!fila && u.Tipo == TipoUsuario::Directorio) login = Now();
  u.UltimoAcceso = login == 0 ? std::string() : FormatDateTime("dd/mm/yyyy hh:nn", login);
  if (u.Grupo.empty()) u.Grupo = "LDAP";

  TGrupo g = LeeGrupo(n, u.Grupo);
  u.DescGrupo = g.descripcion;
  const TStringList& p = g.parametros;
  std::string condicion = ConBloqueo(Trim(p.Values("SQLWHERE")));
  if (condicion.size() >= 4 && SameText(condicion.substr(0, 4), "AND ")) condicion.erase(0, 4);
  RegLOG().Registra("condicion " + condicion);
  const std::string validaweb = p.Values("VALIDAWEB");
  if (banderas::EmpiezaPorS(validaweb)) condicion += " AND " + n.global + "='W'";
  RegLOG().Registra("completos " + u.Completos);
  u.Completos = u.Completos == "X" || validaweb == "COMPLETOS" ? "S" : "";
  u.Modelo1 = p.Values("MODELO1");
  u.Modelo2 = p.Values("MODELO2");
  u.Modelo3 = p.Values("MODELO3");
  u.DemosL = p.Values("DEMOSL");
  u.ImprimePDF = banderas::EmpiezaPorS(p.Values("IMPPDF"));  // also for the administrator
  u.Propias = banderas::EmpiezaPorS(p.Values("PROPIAS"));
  u.ConLogo = banderas::EmpiezaPorS(p.Values("CONLOGO"));
  u.Valida = ValidaDeGrupo(g.comentario);
  if (!u.Valida) condicion += " AND " + n.global + "<>'A'";
  u.Condicion = condicion;
  if (u.Tipo == TipoUsuario::Administrador) {
    u.VerConsulta = u.VerEstado = u.VerMonitor = u.VerPeticiones = u.VerCatalogo = u.VerInformes = true;
    u.Directo.clear();
  } else {
    DerechosDeGrupo(u, p);
  }
  std::string filtros;
  for (int i = 0; i < 10; ++i) {
    const std::string v = p.Values("FILTRO" + IntToStr(i));
    if (v.empty()) continue;
    const std::size_t eq = v.find('=');
    // The label is the text before the first "=": none without one.
    const std::string etiqueta = eq == std::string::npos ? std::string() : v.substr(0, eq);
    filtros += "\\" + etiqueta + "=" + Tipos::ExtraeCampo(v, 2, '\\');
  }
  if (!filtros.empty()) filtros.erase(0, 1);
  u.Filtros = filtros;
  for (int i = 0; i < 10; ++i) {
    const std::string v = p.Values("DEMO" + IntToStr(i));
    if (!v.empty()) u.Demos[static_cast<std::size_t>(i)] = v;
  }
  return std::move(g.parametros);
}

}  // namespace

namespace sesion {

std::optional<TStringList> CargaUSR(TNucleus& n, TUSRWEB& u) {
  RegLOG().Registra("USER_" + IntToStr(NumeroDeTipo(u.Tipo)));
  const TipoUsuario tipo = u.Tipo;
  if (tipo == TipoUsuario::Directorio || tipo == TipoUsuario::Automatico) RegistraIdUsuario(n, u);
  if (tipo != TipoUsuario::Grupo && tipo != TipoUsuario::Automatico) return CargaUsuarioWeb(n, u);
  if (tipo == TipoUsuario::Grupo) {
    TGrupo g = LeeGrupo(n, u.Codigo);
    const TStringList& p = g.parametros;
    u.Descripcion = u.DescGrupo = g.descripcion;
    u.Condicion = ConBloqueo(p.Values("SQLWHERE"));
    u.ConLogo = banderas::EmpiezaPorS(p.Values("CONLOGO"));
    // The group's request-sheet models, as for its users: without them a
    // group that may place requests gets an empty model list and a blank sheet.
    u.Modelo1 = p.Values("MODELO1");
    u.Modelo2 = p.Values("MODELO2");
    u.Modelo3 = p.Values("MODELO3");
    u.Valida = ValidaDeGrupo(g.comentario);
    u.Grupo = u.Codigo;
    DerechosDeGrupo(u, p);
    u.UltimoAcceso = FormatDateTime("dd/mm/yyyy hh:nn", Now());
    return std::move(g.parametros);
  }
  if (u.Grupo.empty()) return std::nullopt;
  TGrupo g = LeeGrupo(n, u.Grupo);
  const TStringList& p = g.parametros;
  u.DescGrupo = g.descripcion;
  u.Condicion = ConBloqueo(p.Values("SQLWHERE"));
  u.Modelo1 = p.Values("MODELO1");
  u.Modelo2 = p.Values("MODELO2");
  u.Modelo3 = p.Values("MODELO3");
  u.DemosL = p.Values("DEMOSL");
  u.ImprimePDF = banderas::EmpiezaPorS(p.Values("IMPPDF"));
  u.UltimoAcceso = FormatDateTime("dd/mm/yyyy hh:nn", Now());
  return std::move(g.parametros);
}

}  // namespace sesion
