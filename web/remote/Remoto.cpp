// The remote report service in the web module: a report of the service for
// the report links, and the analysis lists of users whose access condition
// points to the service.
#include "foundation/Escapado.h"
#include "foundation/Log.h"
#include "platform/text/Cp1252.h"
#include "platform/base/SysUtils.h"
#include "web/DMVeredadu.h"
#include "web/Fila.h"
#include "web/remote/Eventos.h"

namespace {

// Profile and centre of a condition that points to the remote service: the
// text after the "#" that follows its first "='", up to the next "'", split
// at "/". False when the condition does not point there.
bool PerfilRemoto(const std::string& condicion, std::string& perfil, std::string& centro) {
  const std::size_t p = condicion.find("='#");
  if (p == std::string::npos) return false;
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
  for (char c : s)
    if (c != '|' && static_cast<unsigned char>(c) >= 32) r += c;
  return r;
}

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

bool TDMVEREDADU::RemotoPermitido(std::string& centro, const std::string& referencia, const std::string& fecha,
                                  bool& sinServicio) {
  sinServicio = false;
  TEventos e;
  e.CargaDatos(Ajustes_.DirPrograma);
  if (e.IP <= " " || referencia.empty() || fecha.empty()) return false;
  if (SesionDePaciente()) {
    // The session's DNI must be a remote account's and no patient of this
    // laboratory: its centre is the account's.
    const Parametros p{Param("DNI", Sesion_.Usuario.Codigo)};
    std::string propio;
    {
      TFila cuenta(*Nucleus, "SELECT HOST FROM WEBDniAccesoB WHERE dni=:DNI", p);
      if (!cuenta.Existe()) return false;
      propio = Trim(cuenta.Texto("HOST"));
    }
    if (propio.empty()) propio = e.CENTRO;
    if (!Nucleus->LeeDato("SELECT dni FROM WEBDniAcceso WHERE dni=:DNI", p).empty() ||
        !Nucleus->LeeDato("SELECT PID FROM PACIENTE WHERE PID=:DNI AND BAJA=" + Nucleus->T3000, p).empty())
      return false;
    if (Trim(centro).empty()) centro = propio;
    if (centro != propio) return false;
    e.Conecta(Sesion_.Usuario.Codigo, centro);
    sinServicio = e.SinServicio;
    for (std::size_t i = 0; i < e.Resultados.Count(); ++i)
      if (Campo(e.Resultados[i], 1) == referencia && Campo(e.Resultados[i], 0).substr(0, 8) == fecha) return true;
    return false;
  }
  std::string perfil, suyo;
  if (!PerfilRemoto(Sesion_.Usuario.Condicion, perfil, suyo)) return false;
  if (Trim(centro).empty()) centro = suyo;
  if (centro != suyo) return false;
  const auto filas = e.ConectaMuchos("Perfil=" + perfil + "|Laboratorio=" + Criterio(referencia), centro);
  sinServicio = e.SinServicio;
  for (std::size_t i = 0; i < filas->Count(); ++i)
    if (Campo((*filas)[i], 0) == referencia && Campo((*filas)[i], 1).substr(0, 8) == fecha) return true;
  return false;
}

std::string TDMVEREDADU::InformeRemoto(const std::string& centro, const std::string& sid, const std::string& fecha,
                                       std::string& html) {
  html.clear();
  std::string c = Trim(centro);
  const std::string noDisponible =
      PaginaSencilla("Informe", "<br><h2>" + "El informe no está disponible en este momento"_w + "</h2>");
  bool sinServicio = false;
  if (!RemotoPermitido(c, sid, fecha, sinServicio)) {
    // Whose analysis it is cannot be told without the service.
    if (sinServicio) {
      RegLOG().Registra("Informe remoto sin servicio " + sid);
      html = noDisponible;
      return {};
    }
    RegLOG().Registra("Informe remoto no permitido " + sid);
    html = PaginaSencilla("Informe", "<br><h2>" +
                                         escapa::HTML("Acceso no válido: ("_w + Sesion_.Usuario.Codigo + ")   " +
                                                        "Análisis de otro paciente"_w) +
                                         "</h2>");
    return {};
  }
  TEventos e;
  e.CargaDatos(Ajustes_.DirPrograma);
  e.ConectaPDF(c, sid, fecha);
  if (e.PDF.empty()) html = e.Respuesta == remoto::kNoEncontrado ? e.Respuesta : noDisponible;
  return e.PDF;
}

void TDMVEREDADU::PreparaListado2() {
  std::string perfil, centro;
  PerfilRemoto(Sesion_.Usuario.Condicion, perfil, centro);
  Listado_.ListaFilas.Clear();
  Listado_.ListaPreparada = true;
  Listado_.ListaNombre = UpperCase(Listado_.ListaNombre);
  std::string p;
  if (Listado_.Desde > 0) p += "|FechaInicio=" + IntToStr(Listado_.Desde);
  if (Listado_.Hasta > 0) p += "|FechaFin=" + IntToStr(Listado_.Hasta);
  if (!Listado_.ListaPID.empty()) p += "|DNI=" + Criterio(Listado_.ListaPID);
  if (Listado_.SID > 0) p += "|Laboratorio=" + IntToStr(Listado_.SID);
  if (!Listado_.ListaNombre.empty()) p += "|Apellidos=" + Criterio(Listado_.ListaNombre);
  TEventos e;
  e.CargaDatos(Ajustes_.DirPrograma);
  Listado_.CentroRemoto = centro;
  if (e.IP <= " ") return;
  const auto filas = e.ConectaMuchos("Perfil=" + Criterio(perfil) + p, centro);
  // An empty list would say that no analysis matched.
  if (e.SinServicio)
    Respuesta_.TextoError = "El servicio de informes remoto no responde en este momento: no se pueden mostrar "
                 "sus análisis. Inténtelo más tarde."_w;
  for (std::size_t i = 0; i < filas->Count(); ++i) {
    const std::string& f = (*filas)[i];
    Listado_.ListaFilas.Add(Campo(f, 3) + "|" + Campo(f, 5) + ", " + Campo(f, 4) + "||" + Campo(f, 0) + "|" +
                   Campo(f, 1).substr(0, 8) + "||||" + Campo(f, 6) + "|" + Campo(f, 7) + "|" + Campo(f, 8));
  }
}
