/*
 * Answers a patient's portal login and builds the list of analyses shown after it. HazEntradaWEB
 * counts the attempt, looks for the account in WEBDniAcceso and then in WEBDniAccesoB, checks
 * password and activation, and gives back either a refusal page or an account. The caller then
 * opens a session and calls PaginaLista with the same TIntentosPaciente; that takes the attempt
 * back and gets the rows from the database or from the remote service. Both kinds of row share the
 * same helpers and take their extra cells from CAMPOS in the WEBDNI setting.
 */
#include "web/portal/Entrada.h"

#include <vector>

#include "foundation/codes/Claves.h"
#include "foundation/text/Escapado.h"
#include "foundation/Fechas.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "foundation/codes/Tokens.h"
#include "platform/text/Cp1252.h"
#include "platform/base/DateTime.h"
#include "platform/base/Files.h"
#include "platform/base/SysUtils.h"
#include "web/Fila.h"
#include "web/lists/EstadoAnalisis.h"
#include "web/lists/Listas.h"
#include "web/portal/Accesos.h"
#include "web/portal/Paginas.h"
#include "web/portal/Portal.h"
#include "web/remote/Eventos.h"

namespace portal {
namespace {

// Failed portal logins of one DNI before its logins are refused.
const char kFallosEntrada[] = "ACCESOWEB:";

const char kFilaA[] = "<tr class=\"";
// The arguments go into the markup unchanged, so a caller must first escape what comes from data,
// as FilasPortalRemoto does with the reference; `celdas` must already be whole cells.
std::string Fila(const std::string& clase, const std::string& imagen, const std::string& sid,
                 const std::string& fecha, const std::string& celdas) {
  return kFilaA + clase + "\" valign=\"top\"><td align=\"center\">" + imagen + "</td><td align=\"right\">" + sid +
         "</td><td align=\"right\">" + fecha + "</td><td>&nbsp;</td>" + celdas + "</tr>\r\n";
}

// The state icon says its state in words.
std::string Imagen(char estado) {
  const char* src = estado == 'B' ? "Candado.png" : estado == 'C' ? "ok.png" : estado == 'I' ? "printer.png"
                    : estado == 'N' ? "ko.png" : estado == 'P' ? "kok.png" : nullptr;
  if (!src) return {};
  return std::string("<img src=\"") + src + "\" alt=\"" + listas::TextoDeEstado(estado) + "\">";
}

// The report link's picture names the report.
std::string ImagenInforme(const std::string& numero, const std::string& fecha) {
  return "<img src=\"pdf.png\" alt=\"Informe de " + numero + " del " + fecha + "\">";
}

// The digit test also turns away signs and blanks that a conversion may take: "12" passes, "+12"
// and "" do not.
bool EsNatural(const std::string& s) {
  int n = 0;
  return !s.empty() && TryStrToInt(s, n) && n >= 0 && s.find_first_not_of("0123456789") == std::string::npos;
}

// Splits at commas and trims each entry, so "3, 7,,9" gives "3" and "7" and drops the 9 behind the
// empty entry. An empty text gives an empty list.
std::vector<std::string> Lista(const std::string& campos) {
  std::vector<std::string> r;
  std::size_t b = 0;
  for (;;) {
    const std::size_t c = campos.find(',', b);
    const std::string e = Trim(campos.substr(b, c == std::string::npos ? std::string::npos : c - b));
    if (e.empty()) break;  // up to the first empty entry
    r.push_back(e);
    if (c == std::string::npos) break;
    b = c + 1;
  }
  return r;
}

struct Analisis {
  std::int64_t sid = 0;
  int fecha = 0;
  bool bloqueado = false;
  std::string demos;
};

// The list's row when the centre's report service cannot be reached.
std::string SinServicioRemoto() {
  return "<tr><td colspan=\"7\" class=\"aviso\">El servicio de informes de su centro no responde en este momento: "
         "no se pueden mostrar sus análisis. Inténtelo más tarde.</td></tr>\r\n"_w;
}

}  // namespace

// Feeds the STATUS of each matching row to one Recuento, which picks the letter. 'B' is not
// decided here: FilasPortalLocal takes it from the analysis row.
char CalculaEstado2(TNucleus& n, std::int64_t sid, int fecha) {
  estado_analisis::Recuento r;
  TFila f(n, "SELECT STATUS FROM AVALOR WHERE SID=:SID AND FECHA=:FECHA AND BAJA=" + n.T3000,
          {Param("SID", sid), Param("FECHA", fecha)});
  for (; f.Existe(); f.Siguiente()) {
    r.Cuenta(f.Texto("STATUS"));
  }
  return r.Letra();
}

std::string PaginaClaveIncorrecta(const TAjustes& ajustes, const std::string& dni) {
  return PaginaPortal(ajustes, "NoDNIClave.htm", {{"[DNI]", dni}});
}

TEntradaWEB HazEntradaWEB(TNucleus& n, const TAjustes& ajustes, TIntentosPaciente& intentos, const std::string& dni,
                          const std::string& clave) {
  // The key must be the same text here and in the later Acierto calls, as the name of the count's
  // file is derived from it. Both refusals return before the account is read.
  switch (intentos.Cuenta(kFallosEntrada + dni)) {
    case TIntentosPaciente::Intento::Bloqueado:
      return {Tipos::StringFromFile(files::FindIgnoreCase(ajustes.DirPlantillas, "error15.htm")), {}};
    case TIntentosPaciente::Intento::SinContar:
      // The page of a wrong password, whatever the password.
      return {PaginaClaveIncorrecta(ajustes, dni), {}};
    case TIntentosPaciente::Intento::Contado: break;
  }
  TCuentaPortal cuenta;
  cuenta.dni = dni;
  bool existe = false;
  std::string pwd, activada;
  {
    TFila f(n, "SELECT * FROM WEBDniAcceso WHERE dni=:DNI", {Param("DNI", dni)});
    if (f.Existe()) {
      existe = true;
      pwd = f.Texto("pwd");
      activada = f.Texto("intentos");
    }
  }
  // A DNI found in WEBDniAcceso is a local account even if the other table has it too; the second
  // query runs only without a local row.
  if (!existe) {
    TFila f(n, "SELECT * FROM WEBDniAccesoB WHERE dni=:DNI", {Param("DNI", dni)});
    if (f.Existe()) {
      existe = cuenta.remoto = true;
      pwd = f.Texto("pwd");
      activada = f.Texto("intentos");
      cuenta.centro = Trim(f.Texto("HOST"));
      RegLOG().Registra("es kepla");
    }
  }
  if (!existe) return {PaginaPortal(ajustes, "NoRegistrado.htm", {{"[DNI]", dni}}), {}};
  if (!ClaveCorrecta(clave, pwd)) {
    registraintentoerrorneo(n, dni, "Clave Incorrecta");
    return {PaginaClaveIncorrecta(ajustes, dni), {}};
  }
  // A blank "intentos" column means not activated. The password has already proved right, so the
  // attempt is taken back before the refusal.
  if (Trim(activada).empty()) {
    intentos.Acierto(kFallosEntrada + dni);
    registraintentoerrorneo(n, dni, "No Activado");
    return {PaginaPortal(ajustes, "NoDNIActivado.htm", {{"[DNI]", dni}}), {}};
  }
  registraintentoerrorneo(n, dni, "Entrada");
  {
    TFila f(n, "SELECT APE1, APE2, NOMBRE FROM PACIENTE WHERE PID=:PID AND BAJA=" + n.T3000, {Param("PID", dni)});
    if (f.Existe()) cuenta.nombre = f.Texto("APE1") + " " + f.Texto("APE2") + ", " + f.Texto("NOMBRE");
  }
  if (cuenta.remoto) {
    TEventos eventos;
    eventos.CargaDatos(ajustes.DirPrograma);
    // The account's own centre wins; the one from the loaded settings fills in only when HOST was
    // blank.
    if (cuenta.centro.empty()) cuenta.centro = eventos.CENTRO;
    cuenta.conServicio = eventos.IP > " ";
  }
  return {{}, std::move(cuenta)};
}

// `intentos` has to be the object that counted this login: it holds the amounts to take back, and
// a new one would clear nothing.
std::string PaginaLista(TNucleus& n, const TAjustes& ajustes, TIntentosPaciente& intentos,
                        const TCuentaPortal& cuenta, const std::string& sesion) {
  intentos.Acierto(kFallosEntrada + cuenta.dni);
  std::string nombre = cuenta.nombre, filas;
  if (!cuenta.remoto) {
    filas = FilasPortalLocal(n, ajustes, cuenta.dni, sesion);
  } else if (cuenta.conServicio) {
    TFilasRemotas r = FilasPortalRemoto(n, ajustes, cuenta.dni, cuenta.centro, sesion, nombre);
    filas = std::move(r.filas);
    nombre = std::move(r.nombre);
  } else {
    filas = SinServicioRemoto();
  }
  // [SESION]: the session that the page's exit button ends.
  return PaginaPortal(ajustes, "DNILista.htm", {{"[NOMBRE]", nombre},
                                                {"[STAMP]", FormatDateTime("dd/mm/yyyy hh:nn", Now())},
                                                {"[LISTA]", filas},
                                                {"[SESION]", sesion}});
}

namespace {

// Both callers pass empty strings, and a failed read is logged and not thrown on, so the page is
// still built, without extra cells when CAMPOS could not be read.
void AjustesWebDNI(TNucleus& n, std::string& filtro, std::string& campos) {
  try {
    TStringList a(n.LeeDato("SELECT LIBRE FROM LOCAL WHERE BLOQUE='SISTEMA' AND ITEMS='WEBDNI'"));
    filtro = Trim(a.Values("FILTRO"));
    campos = a.Values("CAMPOS");
  } catch (const std::exception&) {
    RegLOG().Registra("No es dos!");
  }
}
}  // namespace

std::string FilasPortalLocal(TNucleus& n, const TAjustes& ajustes, const std::string& dni, const std::string& sesion) {
  std::string filtro, campos;
  AjustesWebDNI(n, filtro, campos);
  // FILTRO is an installation setting: a condition joined to the patient's own.
  std::string sql = "SELECT sid, fecha, pruebas, bloqueado, demos FROM ADATOS WHERE pid=:PID AND BAJA=" + n.T3000;
  // The brackets keep an OR inside the setting from reaching past the patient's condition: "A=1 OR
  // B=2" becomes " AND (A=1 OR B=2)". A setting that already starts with AND is appended as
  // written.
  if (!filtro.empty()) sql += StartsText("AND ", filtro) ? " " + filtro : " AND (" + filtro + ")";
  sql += " ORDER BY fecha DESC, sid DESC";
  RegLOG().Registra(sql);
  // The rows are copied out first, so this query's TFila is gone before CalculaEstado2 opens one
  // of its own per analysis.
  std::vector<Analisis> lista;
  {
    TFila f(n, sql, {Param("PID", dni)});
    for (; f.Existe(); f.Siguiente()) {
      Analisis a;
      a.sid = f.Numero("sid");
      a.fecha = static_cast<int>(f.Numero("fecha"));
      a.bloqueado = Trim(f.Texto("bloqueado")) == "1";
      a.demos = f.Texto("demos");
      lista.push_back(std::move(a));
    }
  }
  RegLOG().Registra(IntToStr(static_cast<long long>(lista.size())));
  const std::vector<std::string> numeros = Lista(campos);
  std::string filas;
  for (std::size_t i = 0; i < lista.size(); ++i) {
    const Analisis& a = lista[i];
    const char estado = a.bloqueado ? 'B' : CalculaEstado2(n, a.sid, a.fecha);
    std::string enlace;
    // N and P show a dash, B a blank cell, and the other letters get the report link.
    if (estado == 'N' || estado == 'P') {
      enlace = "<td>-</td>";
    } else if (estado == 'B') {
      enlace = "<td>&nbsp;</td>";
    } else {
      enlace = "<td><a href=\"" + escapa::HTML(ajustes.PaginaPrincipal) + "?ACCION=INFORMEWEB&KODE=" +
               escapa::HTML(esconde::Cifra(Claves().kode, a.sid, a.fecha)) + "&SESSION=" + escapa::HTML(sesion) +
               "\" target=_BLANK>" + ImagenInforme(IntToStr(a.sid), FechaToStr(a.fecha)) + "</a></td>";
    }
    std::string celdas;
    const TStringList demos(a.demos);
    for (const std::string& numero : numeros)
      if (EsNatural(numero)) celdas += "<td>" + escapa::HTML(demos.Values(numero)) + "</td>";
    filas += Fila(i % 2 ? "impar" : "par", Imagen(estado), IntToStr(a.sid), FechaToStr(a.fecha), celdas + enlace);
  }
  return filas;
}

TFilasRemotas FilasPortalRemoto(TNucleus& n, const TAjustes& ajustes, const std::string& dni,
                                const std::string& centro, const std::string& sesion, const std::string& nombreDado) {
  std::string filtro, campos;
  AjustesWebDNI(n, filtro, campos);
  TEventos e;
  e.CargaDatos(ajustes.DirPrograma);
  e.Conecta(dni, centro);
  if (e.SinServicio) return {SinServicioRemoto(), nombreDado};
  std::string nombre = nombreDado;
  // A DNI without a patient row comes with "", and a row whose three name columns are empty gives
  // " , ", three characters; both are under five and take the service's name if it has one.
  if (nombre.size() < 5 && !(e.APELLIDOS + e.NOMBRE).empty()) nombre = e.APELLIDOS + ", " + e.NOMBRE;
  const std::vector<std::string> numeros = Lista(campos);
  std::string filas;
  // Walks Resultados from its last entry to its first. The test comes before the decrement, so k
  // never wraps inside the body, and no entries means no pass.
  for (std::size_t k = e.Resultados.Count(); k-- > 0;) {
    const std::string& r = e.Resultados[k];
    // Gives the field at a zero-based position between '|' signs: for "a|b|c", 1 gives "b" and 5
    // gives an empty text. It holds r by reference, so it is good only within this pass.
    auto campo = [&r](int cual) {
      std::size_t b = 0;
      for (int i = 0; i < cual; ++i) {
        b = r.find('|', b);
        if (b == std::string::npos) return std::string();
        ++b;
      }
      const std::size_t c = r.find('|', b);
      return r.substr(b, c == std::string::npos ? std::string::npos : c - b);
    };
    const std::string fingreso = campo(0).substr(0, 8), referencia = campo(1), estado = campo(3);
    const std::string imagen = Imagen(estado_analisis::LetraRemota(estado));
    std::int64_t ref = 0, ingreso = 0;
    const bool numerico = TryStrToInt64(referencia, ref) && TryStrToInt64(fingreso, ingreso);
    std::string enlace = "<td>-</td>";
    if (numerico)
      enlace = "<td><a href=\"" + escapa::HTML(ajustes.PaginaPrincipal) + "?ACCION=INFORMEKEPLA&KODE=" +
               escapa::HTML(esconde::Cifra(Claves().kode, ref, ingreso)) + "&CENTRO=" + escapa::HTML(centro) +
               "&SESSION=" + escapa::HTML(sesion) + "\" target=_BLANK>" +
               ImagenInforme(escapa::HTML(referencia), FechaToStr(static_cast<int>(ingreso))) + "</a></td>";
    std::string celdas;
    bool primero = true;
    // The first cell gets the patient's name and the others stay empty, which keeps as many cells
    // as the local rows have for the same CAMPOS.
    for (const std::string& numero : numeros) {
      if (!EsNatural(numero)) continue;
      celdas += primero ? "<td>" + escapa::HTML(nombre) + "</td>" : "<td></td>";
      primero = false;
    }
    filas += Fila("", imagen, escapa::HTML(referencia), FechaToStr(static_cast<int>(ingreso)), celdas + enlace);
  }
  return {filas, nombre};
}

}  // namespace portal
