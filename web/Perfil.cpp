// The session user's profile: the web user's row, the group's parameters,
// the access condition over the analyses, the rights and the defaults.
#include "foundation/Banderas.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"
#include "web/DMVeredadu.h"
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

}  // namespace

bool TDMVEREDADU::LeeGrupo(const std::string& grupo, std::string& descripcion,
                           std::string& comentario) {
  TFila fila(*Nucleus,
             "SELECT DESCRIPCION, COMENTARIO, PARAMETROS FROM WEBGRUPOS WHERE CODIGO=:CODIGO",
             {Param("CODIGO", grupo)});
  ListaTrabajo.Clear();
  descripcion.clear();
  comentario.clear();
  if (!fila.Existe()) return false;
  descripcion = fila.Texto("DESCRIPCION");
  comentario = fila.Texto("COMENTARIO");
  ListaTrabajo.SetText(fila.Texto("PARAMETROS"));
  return true;
}

void TDMVEREDADU::ValidaDeGrupo(const std::string& comentario) {
  Usuario.Valida = UpperCase(comentario).find("SOLOIMPRESOS") == std::string::npos;
  RegLOG().Registra(Usuario.Valida ? "Impvalidados 2" : "no impvalidados");
}

void TDMVEREDADU::DerechosDeGrupo() {
  const TStringList& p = ListaTrabajo;
  Usuario.ImprimePDF = banderas::EmpiezaPorS(p.Values("IMPPDF"));
  Usuario.VerConsulta = banderas::EmpiezaPorS(p.Values("CONSULTA"));
  Usuario.VerEstado = banderas::EmpiezaPorS(p.Values("ESTADO"));
  Usuario.VerMonitor = banderas::EmpiezaPorS(p.Values("MONITOR"));
  Usuario.VerPeticiones = banderas::EmpiezaPorS(p.Values("PETICIONES"));
  Usuario.VerCatalogo = banderas::EmpiezaPorS(p.Values("CATALOGO"));
  const std::string peticiones = p.Values("PETICIONES");
  Usuario.VerInformes = peticiones.empty() || peticiones[0] != 'I';
  Usuario.Directo = p.Values("DIRECTO");
}

// Directory and automatic users are given a user id the first time they come.
void TDMVEREDADU::RegistraIdUsuario() {
  if (Usuario.Descripcion.empty()) Usuario.Descripcion = Usuario.Codigo;
  const std::string sql = "SELECT ITEMS FROM CONSTS WHERE BLOQUE='IDUSR' AND ITEMS=:ITEMS";
  RegLOG().Registra(sql);
  bool existe;
  {
    TFila fila(*Nucleus, sql, {Param("ITEMS", Usuario.Codigo)});
    existe = fila.Existe();
  }
  if (!existe) {
    std::int64_t mayor = 0;
    {
      TFila fila(*Nucleus, "SELECT MAX(VALORN) AS N FROM CONSTS WHERE BLOQUE='IDUSR' AND VALORN>0");
      mayor = fila.Numero("N");
    }
    Nucleus->EjecutaQuery(
        "INSERT INTO CONSTS (BLOQUE, ITEMS, DESCRIPCION, VALORT, VALORN, LIBRE) "
        "VALUES ('IDUSR', :ITEMS, :DESCRIPCION, 'WEB', :VALORN, NULL)",
        true,
        {Param("ITEMS", Usuario.Codigo), Param("DESCRIPCION", Usuario.Descripcion),
         Param("VALORN", mayor + 1)});
  }
  Usuario.IdLOPD = Usuario.Codigo;
}

void TDMVEREDADU::CargaUSR() {
  RegLOG().Registra("USER_" + IntToStr(Usuario.Tipo));
  const int tipo = Usuario.Tipo;
  if (tipo == 3 || tipo == 4) RegistraIdUsuario();
  if (tipo != 2 && tipo != 4) {
    CargaUsuarioWeb();
  } else if (tipo == 2) {
    std::string descripcion, comentario;
    LeeGrupo(Usuario.Codigo, descripcion, comentario);
    Usuario.Descripcion = Usuario.DescGrupo = descripcion;
    Usuario.Condicion = ConBloqueo(ListaTrabajo.Values("SQLWHERE"));
    Usuario.ConLogo = banderas::EmpiezaPorS(ListaTrabajo.Values("CONLOGO"));
    // The group's request-sheet models, as for its users: without them a
    // group that may place requests gets an empty model list and a blank sheet.
    Usuario.Modelo1 = ListaTrabajo.Values("MODELO1");
    Usuario.Modelo2 = ListaTrabajo.Values("MODELO2");
    Usuario.Modelo3 = ListaTrabajo.Values("MODELO3");
    ValidaDeGrupo(comentario);
    Usuario.Grupo = Usuario.Codigo;
    DerechosDeGrupo();
    Usuario.UltimoAcceso = FormatDateTime("dd/mm/yyyy hh:nn", Now());
  } else if (!Usuario.Grupo.empty()) {
    std::string descripcion, comentario;
    LeeGrupo(Usuario.Grupo, descripcion, comentario);
    Usuario.DescGrupo = descripcion;
    Usuario.Condicion = ConBloqueo(ListaTrabajo.Values("SQLWHERE"));
    Usuario.Modelo1 = ListaTrabajo.Values("MODELO1");
    Usuario.Modelo2 = ListaTrabajo.Values("MODELO2");
    Usuario.Modelo3 = ListaTrabajo.Values("MODELO3");
    Usuario.DemosL = ListaTrabajo.Values("DEMOSL");
    Usuario.ImprimePDF = banderas::EmpiezaPorS(ListaTrabajo.Values("IMPPDF"));
    Usuario.UltimoAcceso = FormatDateTime("dd/mm/yyyy hh:nn", Now());
  }
}

// Web users, the administrator, directory users and patients: the user's
// row and the profile of the user's group (the group LDAP without one).
void TDMVEREDADU::CargaUsuarioWeb() {
  bool fila;
  TDateTime login = 0;
  {
    TFila f(*Nucleus, "SELECT ORDEN, GRUPO, DESCRIPCION, LOGIN FROM WEBUSR WHERE CODIGO=:CODIGO",
            {Param("CODIGO", Usuario.Codigo)});
    fila = f.Existe();
    if (fila) {
      Usuario.Descripcion = f.Texto("DESCRIPCION");
      Usuario.IdLOPD = Nueve(f.Numero("ORDEN"));
      Usuario.Grupo = f.Texto("GRUPO");
      login = f.Fecha("LOGIN");
    }
  }
  if (!fila) {
    Usuario.Descripcion = Usuario.Codigo;
    Usuario.IdLOPD = Usuario.Codigo.substr(0, 10);
    Usuario.Grupo.clear();
  }
  if (!fila && Usuario.Tipo == 3) login = Now();
  Usuario.UltimoAcceso = login == 0 ? std::string() : FormatDateTime("dd/mm/yyyy hh:nn", login);
  if (Usuario.Grupo.empty()) Usuario.Grupo = "LDAP";

  std::string descripcion, comentario;
  LeeGrupo(Usuario.Grupo, descripcion, comentario);
  Usuario.DescGrupo = descripcion;
  const TStringList& p = ListaTrabajo;
  std::string condicion = ConBloqueo(Trim(p.Values("SQLWHERE")));
  if (condicion.size() >= 4 && SameText(condicion.substr(0, 4), "AND ")) condicion.erase(0, 4);
  RegLOG().Registra("condicion " + condicion);
  const std::string validaweb = p.Values("VALIDAWEB");
  if (banderas::EmpiezaPorS(validaweb)) condicion += " AND " + Nucleus->global + "='W'";
  RegLOG().Registra("completos " + Usuario.Completos);
  Usuario.Completos = Usuario.Completos == "X" || validaweb == "COMPLETOS" ? "S" : "";
  Usuario.Modelo1 = p.Values("MODELO1");
  Usuario.Modelo2 = p.Values("MODELO2");
  Usuario.Modelo3 = p.Values("MODELO3");
  Usuario.DemosL = p.Values("DEMOSL");
  Usuario.ImprimePDF = banderas::EmpiezaPorS(p.Values("IMPPDF"));  // also for the administrator
  Usuario.Propias = banderas::EmpiezaPorS(p.Values("PROPIAS"));
  Usuario.ConLogo = banderas::EmpiezaPorS(p.Values("CONLOGO"));
  ValidaDeGrupo(comentario);
  if (!Usuario.Valida) condicion += " AND " + Nucleus->global + "<>'A'";
  Usuario.Condicion = condicion;
  if (Usuario.Tipo == 1) {
    Usuario.VerConsulta = Usuario.VerEstado = Usuario.VerMonitor = Usuario.VerPeticiones =
        Usuario.VerCatalogo = Usuario.VerInformes = true;
    Usuario.Directo.clear();
  } else {
    DerechosDeGrupo();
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
  Usuario.Filtros = filtros;
  for (int i = 0; i < 10; ++i) {
    const std::string v = p.Values("DEMO" + IntToStr(i));
    if (!v.empty()) Usuario.Demos[i] = v;
  }
}
