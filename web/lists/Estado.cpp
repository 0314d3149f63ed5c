// The state of an analysis from the status letters of its results, the small
// icons beside it (web mark, lock, incident) and the notice page.
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "labcore/Nucleus.h"
#include "labcore/NucleusConsulta.h"
#include "platform/base/Files.h"
#include "platform/cgi/PageProducer.h"
#include "platform/base/SysUtils.h"
#include "web/lists/Celdas.h"
#include "web/lists/Estado.h"
#include "web/lists/EstadoAnalisis.h"
#include "web/lists/Listas.h"

namespace {

const char kImagenes[] = "../public/images/";

// A state icon says its state, a mark what it marks; the placeholder of an
// empty column says nothing.
std::string Icono(const char* nombre, const std::string& alt) {
  return std::string("<img src=\"") + kImagenes + nombre + "\" border=\"0\" alt=\"" + alt + "\">";
}
std::string Marca(const char* nombre, const std::string& alt = {}) {
  return std::string("<img src=\"") + kImagenes + nombre + "\" title=\"\" alt=\"" + alt + "\">";
}

listas::EstadoDeAnalisis EstadoDeLetra(char letra) {
  listas::EstadoDeAnalisis e;
  e.letra = letra;
  switch (letra) {
    case 'N': e.imagen = Icono("rojo.gif", listas::TextoDeEstado('N')); break;
    case 'P': e.imagen = Icono("naranja.gif", listas::TextoDeEstado('P')); break;
    case 'I': e.imagen = Icono("azul.gif", listas::TextoDeEstado('I')); break;
    default: e.imagen = Icono("verde.gif", listas::TextoDeEstado(letra)); break;
  }
  return e;
}

}  // namespace

listas::EstadoDeAnalisis listas::EstadoRemoto(const std::string& remoto) {
  RegLOG().Registra(" estado " + remoto);
  return EstadoDeLetra(estado_analisis::LetraRemota(remoto));
}

listas::EstadoDeAnalisis listas::CalculaEstado(TNucleus& n, const TListado& listado, std::int64_t sid, int fecha,
                                               const std::string& remoto) {
  if (listado.ListaRemota) return EstadoRemoto(remoto);
  estado_analisis::Recuento r;
  if (const listas::Precarga::Estados* leidos = listado.Precargados.EstadosDe(sid, fecha)) {
    for (const auto& [st, veces] : *leidos) r.Cuenta(st, veces);
  } else {
    odbc::TQuery q(*n.Conexion);
    consulta::Prepara(q, "SELECT SID,FECHA,STATUS FROM AVALOR WHERE SID=:SID  AND FECHA=:FECHA AND BAJA=" + n.T3000,
                      {Param("SID", sid), Param("FECHA", fecha)});
    consulta::Cierra cierra{q};
    for (q.Open(); !q.Eof(); q.Next()) r.Cuenta(q.FieldByName("STATUS").AsString());
  }
  return EstadoDeLetra(r.Letra());
}

bool listas::EsPendiente(TNucleus& n, std::int64_t sid, int fecha) {
  return !n.LeeDato("SELECT SID,FECHA FROM AVALOR WHERE SID=:SID  AND FECHA=:FECHA AND BAJA=" + n.T3000 +
                        "\r\nAND STATUS IN " + estado_analisis::ListaSQL(estado_analisis::kPendientes),
                    {Param("SID", sid), Param("FECHA", fecha)})
              .empty();
}

std::string listas::CalculaIncidencia(TNucleus& n, const TAjustes& ajustes, const TListado& listado,
                                      std::int64_t sid, int fecha) {
  if (Trim(n.INCI).empty()) return {};
  const std::string nada = Marca("nada.gif");
  std::string comentario;
  if (const listas::Precarga::Incidencia* leida = listado.Precargados.IncidenciaDe(sid, fecha)) {
    if (!leida->hay) return nada;
    comentario = leida->comentario;
  } else {
    // An incident test measured in several samples: the hint is the comment
    // of the lowest sample code (the live rows of one test differ only in
    // their sample), as the list's preloading reads it, so that the same
    // analysis gives the same hint whichever road reads it.
    odbc::TQuery q(*n.Conexion);
    consulta::Prepara(q,
                      "SELECT VALOR,COMENTARIO FROM AVALOR WHERE SID=:SID  AND FECHA=:FECHA AND BAJA=" + n.T3000 +
                          " AND PRUEBA=:PRUEBA ORDER BY MUESTRA",
                      {Param("SID", sid), Param("FECHA", fecha), Param("PRUEBA", n.INCI)});
    consulta::Cierra cierra{q};
    q.Open();
    if (q.Eof()) return nada;
    const odbc::TField* c = q.FindField("COMENTARIO");
    comentario = c && !c->IsNull() ? c->AsString() : std::string();
  }
  return std::string("<img src=\"") + kImagenes + "warning.png\" title=\"" +
         listas::Html(CambiaIdioma(ajustes, comentario)) + "\" alt=\"Incidencia\">";
}

std::string listas::CalculaWeb(const TNucleus& n, const std::string& valor) {
  if (Trim(n.WEB).empty() && Trim(n.WEB1).empty()) return {};
  return valor.empty() ? Marca("nada.gif") : Marca("web.gif", "Marca de la web");
}

std::string listas::CalculaBloqueo(const TNucleus& n, const std::string& valor) {
  if (Trim(n.BLOQUEO).empty()) return {};
  return valor == "1" ? Marca("Candado.png", listas::TextoDeEstado('B')) : Marca("nada.gif");
}

std::string listas::Aviso(const TTagHandler& etiquetas) {
  const std::string documento = Tipos::StringFromFile(files::BesideProgram("aviso.htm"));
  return ProduceContent(documento, etiquetas);
}
