/*
 * Keeps a patient session inside its own PID and runs two logins that end in a list, a report or a
 * refusal page. Both logins count the attempt before they look at the credential and call Acierto
 * only after it has matched, so a failure in between stays counted. LoginPaciente checks a
 * password or, with PWDHASH, hands over to LoginPorCodigo; InformeUno finds an analysis by its
 * number and a patient key. Exceptions inside the two logins are logged and turned into an answer.
 * The session user and the listado are changed in place, and the later steps read them from there.
 */
#include "web/direct/Pacientes.h"

#include <cctype>
#include <vector>

#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/base/DateTime.h"
#include "platform/base/SysUtils.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"
#include "web/ErroresWeb.h"
#include "web/Fila.h"

namespace directas {

namespace {

std::int64_t Entero64(const std::string& s) {
  std::int64_t n = 0;
  // There is no default value here: text that is not a number throws, and the catch in InformeUno
  // answers error.htm instead of searching for SID 0.
  if (!TryStrToInt64(Trim(s), n)) throw EConvertError("'" + s + "' is not a valid integer value");
  return n;
}

// Column names come from the data core's settings: letters, digits and "_".
bool EsIdentificador(const std::string& s) {
  // These names are joined into the SQL text, because a parameter can carry a value but not a
  // column name. Both callers throw when the check fails, before any query uses the name.
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// "000123" -> "123"; a key of zeros keeps its last one.
std::string SinCerosIniciales(const std::string& s) {
  // An empty key must leave here: size() - 1 below would wrap round and substr would throw.
  if (s.empty()) return s;
  std::size_t z = s.find_first_not_of('0');
  if (z == std::string::npos) z = s.size() - 1;
  return s.substr(z);
}

// Grants the four report rights together. The two report logins call it once the credential has
// matched; the password login, which opens a list, does not.
void AbreInformes(TUSRWEB& usuario) {
  usuario.VerInformes = usuario.Valida = usuario.ConLogo = usuario.ImprimePDF = true;
}

// PWDHASH: the password is the access code printed on one of the patient's
// analyses; the newest analysis whose code matches is reported.
TContestacion LoginPorCodigo(TNucleus& n, const std::string& password, const std::string& clave, TUSRWEB& usuario,
                           TListado& listado, TIntentosPaciente& intentos, const TPasosPaciente& pasos) {
  // The comparison with HazPwdHash below is exact, so the typed code is brought to upper case
  // first.
  const std::string codigo = UpperCase(password);
  bool encontrado = false;
  {
    TFila fila(n, "SELECT SID, FECHA FROM ADATOS WHERE PID=:PID AND BAJA=" + n.T3000 + " ORDER BY ALTA DESC",
               {Param("PID", listado.ListaPID)});
    // An empty code never enters the loop and so ends in the refusal. SID and Fecha are written
    // before the comparison, so after a failed search they hold the last analysis tried; only
    // encontrado tells a match.
    for (; fila.Existe() && !codigo.empty(); fila.Siguiente()) {
      listado.SID = fila.Numero("SID");
      listado.Fecha = static_cast<int>(fila.Numero("FECHA"));
      if (n.HazPwdHash(listado.ListaPID, IntToStr(listado.SID), IntToStr(listado.Fecha)) == codigo) {
        encontrado = true;
        break;
      }
    }
  }
  if (!encontrado) {
    RegLOG().Registra("Procesa Acceso no válido"_w);
    return contesta::Plantilla{"errorno.htm"};
  }
  // The code was right, so this counts as a success even when the report then turns out to be too
  // old.
  intentos.Acierto(clave);
  AbreInformes(usuario);
  // A DIAS of zero or less switches the age limit off.
  if (n.DIAS > 0 && n.CargaAnalisis(IntToStr(listado.SID), IntToStr(listado.Fecha))) {
    const TDateTime informe = n.FechaInforme();
    // The cast drops the part of a day: with DIAS at 30, a report 30.9 days old gives 30 and still
    // opens, while one of 31 days is refused.
    if (informe != 0 && static_cast<long long>(Now() - informe) > n.DIAS) {
      RegLOG().Registra("Procesa Informe caducado");
      return contesta::Plantilla{"errorcaducado.htm"};
    }
  }
  // The report is laid out before the log row is written, so a layout that throws leaves no row.
  TContestacion informe = pasos.informe(listado.SID, listado.Fecha, "", false);
  n.InsertLopd2("", "W");
  return informe;
}

}  // namespace

std::string AccesoNoValido(const TUSRWEB& usuario, const std::string& motivo) {
  return "Acceso no válido: ("_w + usuario.Codigo + ")   " + motivo;
}

bool SesionDePaciente(const TUSRWEB& usuario) {
  // All three conditions are needed. LoginPaciente empties SesionID when the session could not be
  // saved, which also makes this false.
  return usuario.Tipo == TipoUsuario::Ninguno && !usuario.SesionID.empty() && !SameText(usuario.SesionID, "XSID");
}

void CompruebaPaciente(const TUSRWEB& usuario, const std::string& pid) {
  // The ids are compared as exact text, so "00123" and "123" count as different patients. Sessions
  // that are not a patient's pass without a comparison.
  if (SesionDePaciente(usuario) && pid != usuario.Codigo)
    throw EMensajeWeb(AccesoNoValido(usuario, "Análisis de otro paciente"_w));
}

std::string CondicionAcceso(const TUSRWEB& usuario) {
  if (!SesionDePaciente(usuario)) return usuario.Condicion;
  const std::string propio = "PID=" + Tipos::PoneComas(usuario.Codigo);
  // The parentheses keep an OR inside the condition: without them "A OR B AND PID=..." would let
  // the rows of A through for any patient, since AND binds tighter.
  return Trim(usuario.Condicion).empty() ? propio : "(" + usuario.Condicion + ") AND " + propio;
}

TContestacion LoginPaciente(TNucleus& n, const TStringList& campos, TSesionWeb& sesion, TListado& listado,
                            const std::string& plantillaLista, TIntentosPaciente& intentos,
                            const TPasosPaciente& pasos) {
  // This list page is the answer unless a later step replaces it or returns another.
  TContestacion contestacion = contesta::Plantilla{plantillaLista};
  listado.ListaPID = Trim(campos.Values("PID"));
  if (listado.ListaPID.empty()) listado.ListaPID = campos.Values("USR");
  // The listado is filled in place, so filters left from an earlier use are cleared before the new
  // patient's list is prepared.
  listado.ListaNombre.clear();
  listado.ListaExtra4.clear();
  listado.ListaDemos.clear();
  listado.CondicionDemos.clear();
  listado.SID = 0;
  listado.Fecha = listado.Hasta = listado.Desde = 0;
  const std::string clave = "PACIENTE:" + listado.ListaPID;
  const std::string password = sesion.Usuario.Clave;
  try {
    // Only Contado goes on to the credential. An attempt that could not be counted is refused with
    // the page of a wrong password.
    switch (intentos.Cuenta(clave)) {
      case Intento::Bloqueado: return contesta::Plantilla{"error15.htm"};
      case Intento::SinContar:
        RegLOG().Registra("Procesa Acceso no válido"_w);
        return contesta::Plantilla{"errorno.htm"};
      case Intento::Contado: break;
    }
    if (n.PWDHASH) {
      contestacion = LoginPorCodigo(n, password, clave, sesion.Usuario, listado, intentos, pasos);
    } else {
      const std::string guardada = n.LeeDato("SELECT pwd FROM PACIENTE WHERE PID=:PID AND BAJA=" + n.T3000,
                                             {Param("PID", listado.ListaPID)});
      // Both empty tests matter: a patient with no stored password would otherwise match an empty
      // one.
      if (password.empty() || guardada.empty() || !SameText(password, guardada)) {
        RegLOG().Registra("Procesa Acceso no válido"_w);
        return contesta::Plantilla{"errorno.htm"};
      }
      if (!pasos.grabaUso()) {
        // The attempt stays counted, and the page is that of a wrong
        // password: no answer tells a right password from a wrong one.
        sesion.Usuario.SesionID.clear();  // never saved: no page may offer it
        RegLOG().Registra("No se ha podido abrir la sesión"_w);
        return contesta::Plantilla{"errorno.htm"};
      }
      intentos.Acierto(clave);
      sesion.Usuario.Codigo = listado.ListaPID;  // the session's patient, as the session file names it
      // Set only after the session file is written, because the catch below reads it to choose
      // between refusal and list.
      sesion.SesionAceptada = true;
      pasos.preparaListado();
    }
  } catch (const std::exception& e) {
    RegLOG().Registra(e.what());
    // A login that could not check or record its attempt is refused.
    if (!sesion.SesionAceptada) {
      RegLOG().Registra("Procesa Acceso no válido"_w);
      return contesta::Plantilla{"errorno.htm"};
    }
  }
  return contestacion;
}

TContestacion InformeUno(TNucleus& n, const TStringList& campos, TUSRWEB& usuario, bool ingles,
                         TIntentosPaciente& intentos, const TPasosPaciente& pasos) {
  const std::string clave = UpperCase(campos.Values("USR"));
  const std::string sidTexto = campos.Values("PWD");
  // The lookup below also tries the key without its leading zeros: failures
  // count on that form, so that padding the key gives no further attempts.
  const std::string fallos = "UNO:" + SinCerosIniciales(Trim(clave));
  try {
    switch (intentos.Cuenta(fallos)) {
      case Intento::Bloqueado: return contesta::Plantilla{"error15.htm"};
      // The throw lands in the catch below, so an uncounted attempt gets error.htm.
      case Intento::SinContar: throw Exception("Intento sin contar");
      case Intento::Contado: break;
    }
    // Converted after the count, so a malformed number also uses up an attempt.
    const std::int64_t sid = Entero64(sidTexto);
    // An empty setting or a single blank is not greater than " ", so the column falls back to PID.
    const std::string columna = n.USAUNO > " " ? Trim(n.USAUNO) : "PID";
    if (!EsIdentificador(columna)) throw Exception("Columna no válida: "_w + columna);
    const std::string vivas =
        " AND BAJA=" + n.T3000 + (Trim(n.condicion).empty() ? "" : " AND " + n.condicion);
    // Both lambdas take the condition as SQL text, and p must carry every parameter it names
    // besides SID. MAX returns a row even when nothing matches, so it is the empty text that means
    // no analysis.
    auto mayor = [&](const std::string& where, const Parametros& p) {
      return n.LeeDato("SELECT MAX(FECHA) FROM ADATOS WHERE SID=:SID AND " + where + vivas, p);
    };
    auto otras = [&](const std::string& where, const Parametros& p) {
      std::string r;
      TFila fila(n,
                 "SELECT FECHA FROM ADATOS WHERE SID=:SID AND FECHA<:FECHA AND " + where + vivas +
                     " ORDER BY FECHA DESC",
                 p);
      // The dates come newest first, each followed by a comma, as in "20240110,20231205,".
      for (; fila.Existe(); fila.Siguiente()) r += fila.Texto("FECHA") + ",";
      return r;
    };
    std::string fecha = mayor(columna + "=:CLAVE", {Param("SID", sid), Param("CLAVE", clave)});
    // The analysis number is the credential of this login: never logged.
    RegLOG().Registra("S= ");
    RegLOG().Registra("sfecha; " + fecha);
    std::string otrasFechas;
    // Other dates and the search through PACIENTE belong to the PID column only; with another
    // column otrasFechas stays empty.
    if (columna == "PID") {
      if (!fecha.empty()) {
        otrasFechas =
            otras("PID=:CLAVE", {Param("SID", sid), Param("FECHA", Entero64(fecha)), Param("CLAVE", clave)});
      } else {
        const std::string colPac = n.USADOS > " " ? Trim(n.USADOS) : "PID";
        if (!EsIdentificador(colPac)) throw Exception("Columna no válida: "_w + colPac);
        auto ids = [&](const std::string& k) {
          std::vector<std::string> r;
          TFila fila(n, "SELECT PID FROM PACIENTE WHERE " + colPac + "=:CLAVE AND BAJA=" + n.T3000,
                     {Param("CLAVE", k)});
          for (; fila.Existe(); fila.Siguiente()) r.push_back(fila.Texto("PID"));
          return r;
        };
        std::vector<std::string> pids = ids(clave);
        // The shortened key is tried only when the full one found no patient: "00123" is looked up
        // first, then "123".
        if (pids.empty() && !clave.empty() && clave[0] == '0') pids = ids(SinCerosIniciales(clave));
        if (!pids.empty()) {
          std::string lista;
          Parametros p{Param("SID", sid)};
          for (std::size_t i = 0; i < pids.size(); ++i) {
            // Two patients give "PID IN (:P0,:P1)" with parameters P0 and P1, so the ids
            // themselves stay out of the SQL text.
            lista += (i ? ",:P" : ":P") + IntToStr(static_cast<long long>(i));
            p.push_back(Param("P" + IntToStr(static_cast<long long>(i)), pids[i]));
          }
          const std::string where = "PID IN (" + lista + ")";
          fecha = mayor(where, p);
          if (!fecha.empty()) {
            // FECHA joins the list only now, because the MAX query that has just used p has no
            // such parameter.
            p.push_back(Param("FECHA", Entero64(fecha)));
            otrasFechas = otras(where, p);
          }
        }
      }
      if (!otrasFechas.empty()) RegLOG().Registra("Existen otros " + otrasFechas);
    }
    // Returning before Acierto leaves the failed attempt counted.
    if (fecha.empty()) {
      RegLOG().Registra("Error Procesa Acceso no válido"_w);
      return contesta::Plantilla{"error.htm"};
    }
    intentos.Acierto(fallos);
    AbreInformes(usuario);
    usuario.Completos = n.TIPOINFORME;
    RegLOG().Registra((ingles ? "asigna Usrweb.completos " : "asigna Usrweb.completos hazinforme ") +
                      usuario.Completos);
    TContestacion informe = pasos.informe(sid, static_cast<int>(Entero64(fecha)), otrasFechas, ingles);
    n.InsertLopd2("", "W");
    return informe;
  } catch (const std::exception& e) {
    // Bad numbers, refused column names, database errors and a failed layout all end here, so the
    // caller gets a page and not an exception.
    RegLOG().Registra(e.what());
    RegLOG().Registra("Error Procesa Acceso no válido"_w);
    return contesta::Plantilla{"error.htm"};
  }
}

}  // namespace directas
