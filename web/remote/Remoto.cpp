// The remote report service in the web module: a report of the service for
// the report links, and the analysis lists of users whose access condition
// points to the service.
#include "foundation/text/Escapado.h"
#include "foundation/Log.h"
#include "platform/text/Cp1252.h"
#include "platform/base/SysUtils.h"
#include "labcore/Nucleus.h"
#include "web/Fila.h"
#include "web/PaginaSencilla.h"
#include "web/remote/Eventos.h"
#include "web/remote/Remoto.h"

namespace {

// Profile and centre of a condition that points to the remote service: the
// text after the "#" that follows its first "='", up to the next "'", split
// at "/". False when the condition does not point there.
bool PerfilRemoto(const std::string& condicion, std::string& perfil, std::string& centro) {
  const std::size_t p = condicion.find("='#");
  if (p == std::string::npos) return false;
  // The 3 skips "='#" itself. A condition "X='#12/7'" gives profile "12" and centre "7"; "X='#12'"
  // gives "12" and an empty centre.
  std::string t = condicion.substr(p + 3);
  t = t.substr(0, t.find('\''));
  const std::size_t barra = t.find('/');
  perfil = t.substr(0, barra);
  centro = barra == std::string::npos ? std::string() : t.substr(barra + 1);
  return true;
}

// A criterion inside the filter profile: its separators would add items.
std::string Criterio(const std::string& s) {
  std::string r;
  // Control characters go as well as the separator: "AB|DNI=1" becomes "ABDNI=1", one item still.
  // The cast keeps accented Windows-1252 letters, which would compare as negative where char is
  // signed.
  for (char c : s)
    if (c != '|' && static_cast<unsigned char>(c) >= 32) r += c;
  return r;
}

// Fields count from 0, and a missing field reads like an empty one: in "a|b||d", field 3 is "d",
// while fields 2 and 4 are both empty.
std::string Campo(const std::string& fila, int n) {
  std::size_t b = 0;
  for (int i = 0; i < n; ++i) {
    b = fila.find('|', b);
    if (b == std::string::npos) return {};
    ++b;
  }
  const std::size_t c = fila.find('|', b);
  return fila.substr(b, c == std::string::npos ? std::string::npos : c - b);
}

}  // namespace

// Decides by asking the service for a list the user may see and looking in it for the requested
// reference and date. Every early return leaves the permission as it was constructed; only a
// matching row sets `permitido`. A caller must read `sinServicio` too, since a failed request also
// yields no matching row.
remoto::Permiso remoto::RemotoPermitido(TNucleus& n, const TAjustes& ajustes, const TUSRWEB& usuario,
                                        bool dePaciente, const std::string& centroPedido,
                                        const std::string& referencia, const std::string& fecha) {
  Permiso r;
  r.centro = centroPedido;
  // A reference, so that the centre settled below travels back in the result and InformeRemoto
  // asks for the PDF with that same centre.
  std::string& centro = r.centro;
  TEventos e;
  e.CargaDatos(ajustes.DirPrograma);
  if (e.IP <= " " || referencia.empty() || fecha.empty()) return r;
  if (dePaciente) {
    // The session's DNI must be a remote account's and no patient of this
    // laboratory: its centre is the account's.
    const Parametros p{Param("DNI", usuario.Codigo)};
    std::string propio;
    {
      TFila cuenta(n, "SELECT HOST FROM WEBDniAccesoB WHERE dni=:DNI", p);
      if (!cuenta.Existe()) return r;
      propio = Trim(cuenta.Texto("HOST"));
    }
    // An account row without a HOST belongs to the centre set in kepla.txt.
    if (propio.empty()) propio = e.CENTRO;
    if (!n.LeeDato("SELECT dni FROM WEBDniAcceso WHERE dni=:DNI", p).empty() ||
        !n.LeeDato("SELECT PID FROM PACIENTE WHERE PID=:DNI AND BAJA=" + n.T3000, p).empty())
      return r;
    // A blank centre in the request takes the account's own; a different one is refused before the
    // service is contacted.
    if (Trim(centro).empty()) centro = propio;
    if (centro != propio) return r;
    e.Conecta(usuario.Codigo, centro);
    r.sinServicio = e.SinServicio;
    // Conecta's rows begin FINGRESO|REFERENCIA, so the reference is field 1 here. Only the first 8
    // characters of FINGRESO are compared with `fecha`, which drops whatever follows the date. The
    // loop stops at the first match.
    for (std::size_t i = 0; i < e.Resultados.Count() && !r.permitido; ++i)
      r.permitido = Campo(e.Resultados[i], 1) == referencia && Campo(e.Resultados[i], 0).substr(0, 8) == fecha;
    return r;
  }
  std::string perfil, suyo;
  if (!PerfilRemoto(usuario.Condicion, perfil, suyo)) return r;
  if (Trim(centro).empty()) centro = suyo;
  if (centro != suyo) return r;
  // Criterio cleans only what is sent. The rows that come back are compared with `referencia` as
  // it was requested, so the decision does not rest on how the service applies the filter.
  const auto filas = e.ConectaMuchos("Perfil=" + perfil + "|Laboratorio=" + Criterio(referencia), centro);
  r.sinServicio = e.SinServicio;
  // ConectaMuchos puts REFERENCIA first and FINGRESO second, the reverse of the patient's branch
  // above.
  for (std::size_t i = 0; i < filas->Count() && !r.permitido; ++i)
    r.permitido = Campo((*filas)[i], 0) == referencia && Campo((*filas)[i], 1).substr(0, 8) == fecha;
  return r;
}

// Checks the permission first and fetches the PDF only when it is granted, with one request to the
// service for each step. On return either `pdf` holds the report or `html` holds the page to show
// instead.
remoto::Informe remoto::InformeRemoto(TNucleus& n, const TAjustes& ajustes, const TUSRWEB& usuario,
                                      bool dePaciente, const std::string& centro, const std::string& sid,
                                      const std::string& fecha) {
  Informe r;
  const std::string noDisponible =
      PaginaSencilla("Informe", "<br><h2>" + "El informe no está disponible en este momento"_w + "</h2>");
  const Permiso permiso = RemotoPermitido(n, ajustes, usuario, dePaciente, Trim(centro), sid, fecha);
  if (!permiso.permitido) {
    // Whose analysis it is cannot be told without the service.
    if (permiso.sinServicio) {
      RegLOG().Registra("Informe remoto sin servicio " + sid);
      r.html = noDisponible;
      return r;
    }
    RegLOG().Registra("Informe remoto no permitido " + sid);
    r.html = PaginaSencilla("Informe", "<br><h2>" +
                                           escapa::HTML("Acceso no válido: ("_w + usuario.Codigo + ")   " +
                                                          "Análisis de otro paciente"_w) +
                                           "</h2>");
    return r;
  }
  TEventos e;
  e.CargaDatos(ajustes.DirPrograma);
  e.ConectaPDF(permiso.centro, sid, fecha);
  // The comparison is by content, because Respuesta is a std::string. Only the not-found page that
  // ConectaPDF put there is passed on; any other answer without a PDF becomes the unavailable
  // page, so raw service text does not reach the user.
  if (e.PDF.empty()) r.html = e.Respuesta == kNoEncontrado ? e.Respuesta : noDisponible;
  r.pdf = e.PDF;
  return r;
}

// Turns the list's filters into a profile, asks the service and stores the rows in the list's own
// column order. The returned text is an error to show, empty when there is none. The result of
// PerfilRemoto is not tested: a condition that does not point to the service leaves profile and
// centre empty.
std::string remoto::PreparaListado2(const TAjustes& ajustes, const TUSRWEB& usuario, TListado& listado) {
  std::string perfil, centro;
  PerfilRemoto(usuario.Condicion, perfil, centro);
  listado.ListaFilas.Clear();
  listado.ListaPreparada = true;
  listado.ListaNombre = UpperCase(listado.ListaNombre);
  std::string p;
  // Filters that are zero or empty are left out of the profile: `Desde` 20240101 and `SID` 55
  // alone add "|FechaInicio=20240101|Laboratorio=55".
  if (listado.Desde > 0) p += "|FechaInicio=" + IntToStr(listado.Desde);
  if (listado.Hasta > 0) p += "|FechaFin=" + IntToStr(listado.Hasta);
  if (!listado.ListaPID.empty()) p += "|DNI=" + Criterio(listado.ListaPID);
  if (listado.SID > 0) p += "|Laboratorio=" + IntToStr(listado.SID);
  if (!listado.ListaNombre.empty()) p += "|Apellidos=" + Criterio(listado.ListaNombre);
  TEventos e;
  e.CargaDatos(ajustes.DirPrograma);
  listado.CentroRemoto = centro;
  if (e.IP <= " ") return {};
  const auto filas = e.ConectaMuchos("Perfil=" + Criterio(perfil) + p, centro);
  // An empty list would say that no analysis matched.
  const std::string error =
      e.SinServicio ? "El servicio de informes remoto no responde en este momento: no se pueden mostrar "
                      "sus análisis. Inténtelo más tarde."_w
                    : std::string();
  for (std::size_t i = 0; i < filas->Count(); ++i) {
    const std::string& f = (*filas)[i];
    // The columns become NIF, "APELLIDOS, NOMBRE", an empty one, REFERENCIA, the first 8
    // characters of FINGRESO, three empty ones, SEXO, FNACIMIENTO and ESTADO. The empty columns
    // hold their places, so removing a "|" would shift all that follow.
    listado.ListaFilas.Add(Campo(f, 3) + "|" + Campo(f, 5) + ", " + Campo(f, 4) + "||" + Campo(f, 0) + "|" +
                   Campo(f, 1).substr(0, 8) + "||||" + Campo(f, 6) + "|" + Campo(f, 7) + "|" + Campo(f, 8));
  }
  return error;
}
