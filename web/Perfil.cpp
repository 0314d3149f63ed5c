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

// With no group condition the lock test stands alone after a blank; otherwise "A=1" becomes "A=1
// AND (...)". Callers can therefore append further " AND " terms without checking for an empty
// condition.
std::string ConBloqueo(const std::string& sqlwhere) {
  return sqlwhere.empty() ? std::string(" ") + kBloqueo : sqlwhere + " AND " + kBloqueo;
}

// Pads with zeros to nine digits, so 42 gives "000000042"; longer numbers are left whole.
std::string Nueve(std::int64_t n) {
  std::string s = IntToStr(n);
  if (s.size() < 9) s.insert(0, 9 - s.size(), '0');
  return s;
}

}  // namespace

// Besides its two output texts it replaces ListaTrabajo with the group's parameters, which
// ValidaDeGrupo's callers and DerechosDeGrupo read next.
bool TDMVEREDADU::LeeGrupo(const std::string& grupo, std::string& descripcion,
                           std::string& comentario) {
  TFila fila(*Nucleus,
             "SELECT DESCRIPCION, COMENTARIO, PARAMETROS FROM WEBGRUPOS WHERE CODIGO=:CODIGO",
             {Param("CODIGO", grupo)});
  // Cleared before the row is tested, so an unknown group leaves no parameters or texts of the
  // group read before it.
  Sesion_.ListaTrabajo.Clear();
  descripcion.clear();
  comentario.clear();
  if (!fila.Existe()) return false;
  descripcion = fila.Texto("DESCRIPCION");
  comentario = fila.Texto("COMENTARIO");
  Sesion_.ListaTrabajo.SetText(fila.Texto("PARAMETROS"));
  return true;
}

void TDMVEREDADU::ValidaDeGrupo(const std::string& comentario) {
  // Validated results are allowed unless the group's comment contains SOLOIMPRESOS, in any mix of
  // case; an empty comment allows them.
  Sesion_.Usuario.Valida = UpperCase(comentario).find("SOLOIMPRESOS") == std::string::npos;
  RegLOG().Registra(Sesion_.Usuario.Valida ? "Impvalidados 2" : "no impvalidados");
}

// Works on ListaTrabajo as it stands, so LeeGrupo must have loaded the right group just before.
void TDMVEREDADU::DerechosDeGrupo() {
  const TStringList& p = Sesion_.ListaTrabajo;
  Sesion_.Usuario.ImprimePDF = banderas::EmpiezaPorS(p.Values("IMPPDF"));
  Sesion_.Usuario.VerConsulta = banderas::EmpiezaPorS(p.Values("CONSULTA"));
  Sesion_.Usuario.VerEstado = banderas::EmpiezaPorS(p.Values("ESTADO"));
  Sesion_.Usuario.VerMonitor = banderas::EmpiezaPorS(p.Values("MONITOR"));
  Sesion_.Usuario.VerPeticiones = banderas::EmpiezaPorS(p.Values("PETICIONES"));
  Sesion_.Usuario.VerCatalogo = banderas::EmpiezaPorS(p.Values("CATALOGO"));
  const std::string peticiones = p.Values("PETICIONES");
  // Reports work the other way round from the rights above: they are granted by default, and only
  // a PETICIONES value starting with a capital "I" takes them away.
  Sesion_.Usuario.VerInformes = peticiones.empty() || peticiones[0] != 'I';
  Sesion_.Usuario.Directo = p.Values("DIRECTO");
}

// Directory and automatic users are given a user id the first time they come.
void TDMVEREDADU::RegistraIdUsuario() {
  // The description goes into the new CONSTS row, so it is filled in before the insert.
  if (Sesion_.Usuario.Descripcion.empty()) Sesion_.Usuario.Descripcion = Sesion_.Usuario.Codigo;
  const std::string sql = "SELECT ITEMS FROM CONSTS WHERE BLOQUE='IDUSR' AND ITEMS=:ITEMS";
  RegLOG().Registra(sql);
  bool existe;
  {
    // The inner block ends the query before the next statements run on the same data core.
    TFila fila(*Nucleus, sql, {Param("ITEMS", Sesion_.Usuario.Codigo)});
    existe = fila.Existe();
  }
  if (!existe) {
    std::int64_t mayor = 0;
    {
      TFila fila(*Nucleus, "SELECT MAX(VALORN) AS N FROM CONSTS WHERE BLOQUE='IDUSR' AND VALORN>0");
      mayor = fila.Numero("N");
    }
    // The new id is one above the highest positive one: after 41 comes 42.
    Nucleus->EjecutaQuery(
        "INSERT INTO CONSTS (BLOQUE, ITEMS, DESCRIPCION, VALORT, VALORN, LIBRE) "
        "VALUES ('IDUSR', :ITEMS, :DESCRIPCION, 'WEB', :VALORN, NULL)",
        true,
        {Param("ITEMS", Sesion_.Usuario.Codigo), Param("DESCRIPCION", Sesion_.Usuario.Descripcion),
         Param("VALORN", mayor + 1)});
  }
  // For type 3 this is provisional: CargaUsuarioWeb runs next and sets IdLOPD again.
  Sesion_.Usuario.IdLOPD = Sesion_.Usuario.Codigo;
}

// Rebuilds the profile by user type: 2 is a group logging in as itself, 4 takes the group already
// in the session, and the others go through CargaUsuarioWeb. Reports and batches call it again
// within a request, so it must stand being repeated.
void TDMVEREDADU::CargaUSR() {
  RegLOG().Registra("USER_" + IntToStr(Sesion_.Usuario.Tipo));
  const int tipo = Sesion_.Usuario.Tipo;
  if (tipo == 3 || tipo == 4) RegistraIdUsuario();
  if (tipo != 2 && tipo != 4) {
    CargaUsuarioWeb();
  } else if (tipo == 2) {
    std::string descripcion, comentario;
    LeeGrupo(Sesion_.Usuario.Codigo, descripcion, comentario);
    // Here the login code is the group's code, so the group's description serves for both user and
    // group.
    Sesion_.Usuario.Descripcion = Sesion_.Usuario.DescGrupo = descripcion;
    Sesion_.Usuario.Condicion = ConBloqueo(Sesion_.ListaTrabajo.Values("SQLWHERE"));
    Sesion_.Usuario.ConLogo = banderas::EmpiezaPorS(Sesion_.ListaTrabajo.Values("CONLOGO"));
    // The group's request-sheet models, as for its users: without them a
    // group that may place requests gets an empty model list and a blank sheet.
    Sesion_.Usuario.Modelo1 = Sesion_.ListaTrabajo.Values("MODELO1");
    Sesion_.Usuario.Modelo2 = Sesion_.ListaTrabajo.Values("MODELO2");
    Sesion_.Usuario.Modelo3 = Sesion_.ListaTrabajo.Values("MODELO3");
    ValidaDeGrupo(comentario);
    Sesion_.Usuario.Grupo = Sesion_.Usuario.Codigo;
    DerechosDeGrupo();
    Sesion_.Usuario.UltimoAcceso = FormatDateTime("dd/mm/yyyy hh:nn", Now());
  } else if (!Sesion_.Usuario.Grupo.empty()) {
    std::string descripcion, comentario;
    LeeGrupo(Sesion_.Usuario.Grupo, descripcion, comentario);
    Sesion_.Usuario.DescGrupo = descripcion;
    Sesion_.Usuario.Condicion = ConBloqueo(Sesion_.ListaTrabajo.Values("SQLWHERE"));
    Sesion_.Usuario.Modelo1 = Sesion_.ListaTrabajo.Values("MODELO1");
    Sesion_.Usuario.Modelo2 = Sesion_.ListaTrabajo.Values("MODELO2");
    Sesion_.Usuario.Modelo3 = Sesion_.ListaTrabajo.Values("MODELO3");
    Sesion_.Usuario.DemosL = Sesion_.ListaTrabajo.Values("DEMOSL");
    Sesion_.Usuario.ImprimePDF = banderas::EmpiezaPorS(Sesion_.ListaTrabajo.Values("IMPPDF"));
    Sesion_.Usuario.UltimoAcceso = FormatDateTime("dd/mm/yyyy hh:nn", Now());
  }
}

// Web users, the administrator, directory users and patients: the user's
// row and the profile of the user's group (the group LDAP without one).
void TDMVEREDADU::CargaUsuarioWeb() {
  bool fila;
  TDateTime login = 0;
  {
    TFila f(*Nucleus, "SELECT ORDEN, GRUPO, DESCRIPCION, LOGIN FROM WEBUSR WHERE CODIGO=:CODIGO",
            {Param("CODIGO", Sesion_.Usuario.Codigo)});
    fila = f.Existe();
    if (fila) {
      Sesion_.Usuario.Descripcion = f.Texto("DESCRIPCION");
      Sesion_.Usuario.IdLOPD = Nueve(f.Numero("ORDEN"));
      Sesion_.Usuario.Grupo = f.Texto("GRUPO");
      login = f.Fecha("LOGIN");
    }
  }
  // Someone without a WEBUSR row, such as a directory user, is known by the code itself, cut to
  // ten characters for IdLOPD.
  if (!fila) {
    Sesion_.Usuario.Descripcion = Sesion_.Usuario.Codigo;
    Sesion_.Usuario.IdLOPD = Sesion_.Usuario.Codigo.substr(0, 10);
    Sesion_.Usuario.Grupo.clear();
  }
  // A directory user without a row has no stored login date, so the present moment is shown; other
  // users without one get an empty text.
  if (!fila && Sesion_.Usuario.Tipo == 3) login = Now();
  Sesion_.Usuario.UltimoAcceso = login == 0 ? std::string() : FormatDateTime("dd/mm/yyyy hh:nn", login);
  if (Sesion_.Usuario.Grupo.empty()) Sesion_.Usuario.Grupo = "LDAP";

  std::string descripcion, comentario;
  LeeGrupo(Sesion_.Usuario.Grupo, descripcion, comentario);
  Sesion_.Usuario.DescGrupo = descripcion;
  const TStringList& p = Sesion_.ListaTrabajo;
  // Trimming first puts a leading "AND " at the very start, where the next line can find it: " AND
  // A=1" ends as "A=1" followed by the lock test.
  std::string condicion = ConBloqueo(Trim(p.Values("SQLWHERE")));
  if (condicion.size() >= 4 && SameText(condicion.substr(0, 4), "AND ")) condicion.erase(0, 4);
  RegLOG().Registra("condicion " + condicion);
  const std::string validaweb = p.Values("VALIDAWEB");
  // Restricts the user to analyses whose status column, named by Nucleus->global, holds W.
  if (banderas::EmpiezaPorS(validaweb)) condicion += " AND " + Nucleus->global + "='W'";
  RegLOG().Registra("completos " + Sesion_.Usuario.Completos);
  // Only "X" or a VALIDAWEB of exactly COMPLETOS gives "S"; whatever else the field held becomes
  // empty.
  Sesion_.Usuario.Completos = Sesion_.Usuario.Completos == "X" || validaweb == "COMPLETOS" ? "S" : "";
  Sesion_.Usuario.Modelo1 = p.Values("MODELO1");
  Sesion_.Usuario.Modelo2 = p.Values("MODELO2");
  Sesion_.Usuario.Modelo3 = p.Values("MODELO3");
  Sesion_.Usuario.DemosL = p.Values("DEMOSL");
  Sesion_.Usuario.ImprimePDF = banderas::EmpiezaPorS(p.Values("IMPPDF"));  // also for the administrator
  Sesion_.Usuario.Propias = banderas::EmpiezaPorS(p.Values("PROPIAS"));
  Sesion_.Usuario.ConLogo = banderas::EmpiezaPorS(p.Values("CONLOGO"));
  ValidaDeGrupo(comentario);
  // Depends on ValidaDeGrupo having just set Valida, and must come before the condition is stored.
  if (!Sesion_.Usuario.Valida) condicion += " AND " + Nucleus->global + "<>'A'";
  Sesion_.Usuario.Condicion = condicion;
  // The administrator gets all the viewing rights whatever the group says, but the access
  // condition, printing and logo still come from the group.
  if (Sesion_.Usuario.Tipo == 1) {
    Sesion_.Usuario.VerConsulta = Sesion_.Usuario.VerEstado = Sesion_.Usuario.VerMonitor = Sesion_.Usuario.VerPeticiones =
        Sesion_.Usuario.VerCatalogo = Sesion_.Usuario.VerInformes = true;
    Sesion_.Usuario.Directo.clear();
  } else {
    DerechosDeGrupo();
  }
  std::string filtros;
  // Joins FILTRO0 to FILTRO9 into one text, skipping empty ones. Each entry starts with a
  // backslash, and the first backslash is removed afterwards, so labels A and B give
  // "A=...\B=...".
  for (int i = 0; i < 10; ++i) {
    const std::string v = p.Values("FILTRO" + IntToStr(i));
    if (v.empty()) continue;
    const std::size_t eq = v.find('=');
    // The label is the text before the first "=": none without one.
    const std::string etiqueta = eq == std::string::npos ? std::string() : v.substr(0, eq);
    filtros += "\\" + etiqueta + "=" + Tipos::ExtraeCampo(v, 2, '\\');
  }
  if (!filtros.empty()) filtros.erase(0, 1);
  Sesion_.Usuario.Filtros = filtros;
  for (int i = 0; i < 10; ++i) {
    const std::string v = p.Values("DEMO" + IntToStr(i));
    // Only filled parameters overwrite; a position the group leaves empty keeps what the session
    // already had.
    if (!v.empty()) Sesion_.Usuario.Demos[i] = v;
  }
}
