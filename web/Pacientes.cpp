// Patients: the logins by patient id and password or access code and by
// analysis number, the count of their failed attempts, and the confinement of
// a patient session to that patient's own analyses.
#include <cctype>
#include <vector>

#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/crypto/Digest.h"
#include "platform/base/Files.h"
#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"
#include "web/DMVeredadu.h"
#include "web/Fila.h"

namespace {

// Surrounding blanks are accepted, but empty or non-numeric text throws. InformeUno relies on
// that: its catch turns the exception into error.htm.
std::int64_t Entero64(const std::string& s) {
  std::int64_t n = 0;
  if (!TryStrToInt64(Trim(s), n)) throw EConvertError("'" + s + "' is not a valid integer value");
  return n;
}

// Column names come from the data core's settings: letters, digits and "_".
bool EsIdentificador(const std::string& s) {
  // A column name cannot be bound as a parameter and is joined into the SQL text, so anything but
  // a plain identifier must be refused first. The casts matter because isdigit and isalnum are
  // undefined for negative chars, which accented Windows-1252 letters can be.
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// "000123" -> "123"; a key of zeros keeps its last one.
std::string SinCerosIniciales(const std::string& s) {
  if (s.empty()) return s;
  // For "000" nothing but zeros is found, so z becomes 2 and the result is "0", not an empty key.
  std::size_t z = s.find_first_not_of('0');
  if (z == std::string::npos) z = s.size() - 1;
  return s.substr(z);
}

}  // namespace

std::string TrataDemos(const std::string& text) { return "DEMO2=" + Tipos::PoneComas(text); }

bool TDMVEREDADU::SesionDePaciente() const {
  // Type -1 alone is not enough: without a session id, or with the id XSID in any case, the user
  // is not treated as a patient session.
  return Sesion_.Usuario.Tipo == -1 && !Sesion_.Usuario.SesionID.empty() && !SameText(Sesion_.Usuario.SesionID, "XSID");
}

void TDMVEREDADU::CompruebaPaciente(const std::string& pid) const {
  // Other kinds of session pass untouched. The comparison is exact, so Codigo must hold the PID
  // just as LoginPaciente stored it.
  if (SesionDePaciente() && pid != Sesion_.Usuario.Codigo)
    throw EMensajeWeb("Acceso no válido: ("_w + Sesion_.Usuario.Codigo + ")   " +
                      "Análisis de otro paciente"_w);
}

std::string TDMVEREDADU::CondicionAcceso() const {
  if (!SesionDePaciente()) return Sesion_.Usuario.Condicion;
  const std::string propio = "PID=" + Tipos::PoneComas(Sesion_.Usuario.Codigo);
  // The parentheses keep an OR inside the profile's condition from widening access: "A OR B"
  // becomes "(A OR B) AND PID=...", so the patient's own PID is required on both sides.
  return Trim(Sesion_.Usuario.Condicion).empty() ? propio : "(" + Sesion_.Usuario.Condicion + ") AND " + propio;
}

// Answers the name of the page to show, or the "*" or "-" of LoginPorCodigo. The list state is
// reset first, so nothing of an earlier list mixes with this patient's.
std::string TDMVEREDADU::LoginPaciente() {
  Peticion_.Accion = "LISTA";
  std::string plantilla = PlantillaDe("LISTA");
  Listado_.ListaPID = Trim(Peticion_.Campos.Values("PID"));
  if (Listado_.ListaPID.empty()) Listado_.ListaPID = Peticion_.Campos.Values("USR");
  Listado_.ListaNombre.clear();
  Listado_.ListaExtra4.clear();
  Listado_.ListaDemos.clear();
  Listado_.CondicionDemos.clear();
  Listado_.SID = 0;
  Listado_.Fecha = Listado_.Hasta = Listado_.Desde = 0;
  const std::string clave = "PACIENTE:" + Listado_.ListaPID;
  const std::string password = Sesion_.Usuario.Clave;
  Peticion_.IPCliente = Peticion_.Campos.Values("IP");
  try {
    // The attempt is counted before the password is looked at, so a check that fails or throws
    // later has already been counted. An attempt that cannot be counted is refused.
    switch (CuentaIntentoPaciente(clave)) {
      case Intento::Bloqueado: return "error15.htm";
      case Intento::SinContar:
        RegLOG().Registra("Procesa Acceso no válido"_w);
        return "errorno.htm";
      case Intento::Contado: break;
    }
    // This path never sets SesionAceptada, so an exception while the code is checked or the report
    // is built ends in errorno.htm through the catch below.
    if (Nucleus->PWDHASH) {
      plantilla = LoginPorCodigo(password, clave);
    } else {
      const std::string guardada = Nucleus->LeeDato(
          "SELECT pwd FROM PACIENTE WHERE PID=:PID AND BAJA=" + Nucleus->T3000,
          {Param("PID", Listado_.ListaPID)});
      // A patient without a stored password cannot enter, not even with an empty one. Case is
      // ignored in the comparison.
      if (password.empty() || guardada.empty() || !SameText(password, guardada)) {
        RegLOG().Registra("Procesa Acceso no válido"_w);
        return "errorno.htm";
      }
      if (!GrabaUso()) {
        // The attempt stays counted, and the page is that of a wrong
        // password: no answer tells a right password from a wrong one.
        Sesion_.Usuario.SesionID.clear();  // never saved: no page may offer it
        RegLOG().Registra("No se ha podido abrir la sesión"_w);
        return "errorno.htm";
      }
      // The count is cleared only once the session has been saved; clearing it earlier would
      // forget the attempt when GrabaUso fails.
      AciertoPaciente(clave);
      Sesion_.Usuario.Codigo = Listado_.ListaPID;  // the session's patient, as the session file names it
      Sesion_.SesionAceptada = true;
      {
        const TOcupado ocupado(*this);
        PreparaListado();
      }
    }
  } catch (const std::exception& e) {
    RegLOG().Registra(e.what());
    // A login that could not check or record its attempt is refused.
    if (!Sesion_.SesionAceptada) {
      RegLOG().Registra("Procesa Acceso no válido"_w);
      return "errorno.htm";
    }
  }
  return plantilla;
}

// PWDHASH: the password is the access code printed on one of the patient's
// analyses; the newest analysis whose code matches is reported.
std::string TDMVEREDADU::LoginPorCodigo(const std::string& password, const std::string& clave) {
  // The code is recomputed from PID, SID and FECHA for each candidate and compared in capitals, so
  // "ab12" and "AB12" are the same password.
  const std::string codigo = UpperCase(password);
  bool encontrado = false;
  {
    TFila fila(*Nucleus,
               "SELECT SID, FECHA FROM ADATOS WHERE PID=:PID AND BAJA=" + Nucleus->T3000 +
                   " ORDER BY ALTA DESC",
               {Param("PID", Listado_.ListaPID)});
    // An empty password skips the loop altogether and so matches nothing. On a match SID and Fecha
    // stay in Listado_, and the report below is made from them.
    for (; fila.Existe() && !codigo.empty(); fila.Siguiente()) {
      Listado_.SID = fila.Numero("SID");
      Listado_.Fecha = static_cast<int>(fila.Numero("FECHA"));
      if (Nucleus->HazPwdHash(Listado_.ListaPID, IntToStr(Listado_.SID), IntToStr(Listado_.Fecha)) == codigo) {
        encontrado = true;
        break;
      }
    }
  }
  if (!encontrado) {
    RegLOG().Registra("Procesa Acceso no válido"_w);
    return "errorno.htm";
  }
  // The code was right, so the count is cleared here, before the expiry check: asking for an
  // expired report is not a failed attempt.
  AciertoPaciente(clave);
  // HazInforme starts in PreparaInforme, which demands the reports right before it calls CargaUSR,
  // so the rights must be set by now.
  Sesion_.Usuario.VerInformes = Sesion_.Usuario.Valida = Sesion_.Usuario.ConLogo = Sesion_.Usuario.ImprimePDF = true;
  const TOcupado ocupado(*this);
  if (Nucleus->DIAS > 0 && Nucleus->CargaAnalisis(IntToStr(Listado_.SID), IntToStr(Listado_.Fecha))) {
    const TDateTime informe = Nucleus->FechaInforme();
    // The cast drops the part of a day: with DIAS at 30, a report 30.9 days old is still given and
    // one of 31 days is refused. DIAS at 0 or less turns expiry off, and a report date of 0 never
    // expires.
    if (informe != 0 && static_cast<long long>(Now() - informe) > Nucleus->DIAS) {
      RegLOG().Registra("Procesa Informe caducado");
      return "errorcaducado.htm";
    }
  }
  HazInforme(Listado_.SID, Listado_.Fecha, "", 'x');
  Nucleus->InsertLopd2("", "W");
  return Respuesta_.HTMLPropio.empty() ? "*" : "-";
}

// Login with a key (USR) and an analysis number (PWD) that leads straight to one report. A locked
// key gets error15.htm; the other failures share error.htm, so the answer does not tell which part
// was wrong.
std::string TDMVEREDADU::InformeUno(bool ingles) {
  Peticion_.IPCliente = Peticion_.Campos.Values("IP");
  const std::string clave = UpperCase(Peticion_.Campos.Values("USR"));
  const std::string sidTexto = Peticion_.Campos.Values("PWD");
  // The lookup below also tries the key without its leading zeros: failures
  // count on that form, so that padding the key gives no further attempts.
  const std::string fallos = "UNO:" + SinCerosIniciales(Trim(clave));
  try {
    switch (CuentaIntentoPaciente(fallos)) {
      case Intento::Bloqueado: return "error15.htm";
      case Intento::SinContar: throw Exception("Intento sin contar");
      case Intento::Contado: break;
    }
    // Read after the attempt is counted, so a malformed number also uses one up.
    const std::int64_t sid = Entero64(sidTexto);
    // An empty setting or a single blank means the key is looked up as the PID.
    const std::string columna = Nucleus->USAUNO > " " ? Trim(Nucleus->USAUNO) : "PID";
    if (!EsIdentificador(columna)) throw Exception("Columna no válida: "_w + columna);
    const std::string vivas = " AND BAJA=" + Nucleus->T3000 +
                              (Trim(Nucleus->condicion).empty() ? "" : " AND " + Nucleus->condicion);
    // The newest date of this analysis number under the given condition; an empty text means that
    // no live analysis matches.
    auto mayor = [&](const std::string& where, const Parametros& p) {
      return Nucleus->LeeDato("SELECT MAX(FECHA) FROM ADATOS WHERE SID=:SID AND " + where + vivas, p);
    };
    // The older dates of the same number, newest first and each followed by a comma, as in
    // "45200,45100,". Its parameters need FECHA besides those of `mayor`.
    auto otras = [&](const std::string& where, const Parametros& p) {
      std::string r;
      TFila fila(*Nucleus,
                 "SELECT FECHA FROM ADATOS WHERE SID=:SID AND FECHA<:FECHA AND " + where + vivas +
                     " ORDER BY FECHA DESC",
                 p);
      for (; fila.Existe(); fila.Siguiente()) r += fila.Texto("FECHA") + ",";
      return r;
    };
    std::string fecha = mayor(columna + "=:CLAVE", {Param("SID", sid), Param("CLAVE", clave)});
    // The analysis number is the credential of this login: never logged.
    RegLOG().Registra("S= ");
    RegLOG().Registra("sfecha; " + fecha);
    std::string otrasFechas;
    // With another column configured there is no second lookup and no list of older dates.
    if (columna == "PID") {
      if (!fecha.empty()) {
        otrasFechas = otras("PID=:CLAVE", {Param("SID", sid), Param("FECHA", Entero64(fecha)),
                                            Param("CLAVE", clave)});
      } else {
        // The key matched no PID directly, so it is looked for in the patients' table, where one
        // key may belong to several PIDs.
        const std::string colPac = Nucleus->USADOS > " " ? Trim(Nucleus->USADOS) : "PID";
        if (!EsIdentificador(colPac)) throw Exception("Columna no válida: "_w + colPac);
        auto ids = [&](const std::string& k) {
          std::vector<std::string> r;
          TFila fila(*Nucleus,
                     "SELECT PID FROM PACIENTE WHERE " + colPac + "=:CLAVE AND BAJA=" + Nucleus->T3000,
                     {Param("CLAVE", k)});
          for (; fila.Existe(); fila.Siguiente()) r.push_back(fila.Texto("PID"));
          return r;
        };
        std::vector<std::string> pids = ids(clave);
        // The form without leading zeros is tried only when the key as typed finds nobody: "00123"
        // first, then "123".
        if (pids.empty() && !clave.empty() && clave[0] == '0') pids = ids(SinCerosIniciales(clave));
        if (!pids.empty()) {
          std::string lista;
          Parametros p{Param("SID", sid)};
          for (std::size_t i = 0; i < pids.size(); ++i) {
            // Each PID gets its own bound parameter: two of them give "PID IN (:P0,:P1)", with P0
            // and P1 added to `p` in the same order.
            lista += (i ? ",:P" : ":P") + IntToStr(static_cast<long long>(i));
            p.push_back(Param("P" + IntToStr(static_cast<long long>(i)), pids[i]));
          }
          const std::string where = "PID IN (" + lista + ")";
          fecha = mayor(where, p);
          if (!fecha.empty()) {
            // FECHA joins the parameters only now, since the statement of `mayor` has no such
            // placeholder and that of `otras` does.
            p.push_back(Param("FECHA", Entero64(fecha)));
            otrasFechas = otras(where, p);
          }
        }
      }
      if (!otrasFechas.empty()) RegLOG().Registra("Existen otros " + otrasFechas);
    }
    if (fecha.empty()) {
      RegLOG().Registra("Error Procesa Acceso no válido"_w);
      return "error.htm";
    }
    AciertoPaciente(fallos);
    Sesion_.Usuario.VerInformes = Sesion_.Usuario.Valida = Sesion_.Usuario.ConLogo = Sesion_.Usuario.ImprimePDF = true;
    // Set before the report is made, because CargaUsuarioWeb, reached through CargaUSR, turns an
    // "X" here into "S".
    Sesion_.Usuario.Completos = Nucleus->TIPOINFORME;
    RegLOG().Registra((ingles ? "asigna Usrweb.completos " : "asigna Usrweb.completos hazinforme ") +
                      Sesion_.Usuario.Completos);
    const TOcupado ocupado(*this);
    // NewHazInforme ignores the older dates; only HazInforme passes them on to the report.
    if (ingles) NewHazInforme(sid, static_cast<int>(Entero64(fecha)), otrasFechas, 'x');
    else HazInforme(sid, static_cast<int>(Entero64(fecha)), otrasFechas, 'x');
    Nucleus->InsertLopd2("", "W");
    return Respuesta_.HTMLPropio.empty() ? "*" : "-";
  } catch (const std::exception& e) {
    RegLOG().Registra(e.what());
    RegLOG().Registra("Error Procesa Acceso no válido"_w);
    return "error.htm";
  }
}
