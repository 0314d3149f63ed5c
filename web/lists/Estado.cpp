// The state of an analysis from the status letters of its results, the small
// icons beside it (web mark, lock, incident) and the notice page.
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "labcore/NucleusConsulta.h"
#include "platform/base/Files.h"
#include "platform/cgi/PageProducer.h"
#include "platform/base/SysUtils.h"
#include "web/DMVeredadu.h"
#include "web/lists/Celdas.h"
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

void ImagenDeEstado(char letra, std::string& imagen) {
  switch (letra) {
    case 'N': imagen = Icono("rojo.gif", listas::TextoDeEstado('N')); break;
    case 'P': imagen = Icono("naranja.gif", listas::TextoDeEstado('P')); break;
    case 'I': imagen = Icono("azul.gif", listas::TextoDeEstado('I')); break;
    default: imagen = Icono("verde.gif", listas::TextoDeEstado(letra)); break;
  }
}

}  // namespace

char TDMVEREDADU::CalculaEstado(std::int64_t sid, int fecha, const std::string& remoto, std::string& imagen) {
  char letra;
  if (Listado_.ListaRemota) {
    RegLOG().Registra(" estado " + remoto);
    letra = estado_analisis::LetraRemota(remoto);
  } else {
    estado_analisis::Recuento r;
    if (const listas::Precarga::Estados* leidos = Listado_.Precargados.EstadosDe(sid, fecha)) {
      for (const auto& [st, veces] : *leidos) r.Cuenta(st, veces);
    } else {
      odbc::TQuery q(*Nucleus->Conexion);
      consulta::Prepara(q,
                        "SELECT SID,FECHA,STATUS FROM AVALOR WHERE SID=:SID  AND FECHA=:FECHA AND BAJA=" +
                            Nucleus->T3000,
                        {Param("SID", sid), Param("FECHA", fecha)});
      consulta::Cierra cierra{q};
      for (q.Open(); !q.Eof(); q.Next()) r.Cuenta(q.FieldByName("STATUS").AsString());
    }
    letra = r.Letra();
  }
  ImagenDeEstado(letra, imagen);
  return letra;
}

bool TDMVEREDADU::EsPendiente(std::int64_t sid, int fecha) {
  return !Nucleus
              ->LeeDato("SELECT SID,FECHA FROM AVALOR WHERE SID=:SID  AND FECHA=:FECHA AND BAJA=" +
                            Nucleus->T3000 + "\r\nAND STATUS IN ('P','d','D','F','R','r')",
                        {Param("SID", sid), Param("FECHA", fecha)})
              .empty();
}

void TDMVEREDADU::CalculaIncidencia(std::int64_t sid, int fecha, std::string& imagen) {
  imagen.clear();
  if (Trim(Nucleus->INCI).empty()) return;
  imagen = Marca("nada.gif");
  std::string comentario;
  if (const listas::Precarga::Incidencia* leida = Listado_.Precargados.IncidenciaDe(sid, fecha)) {
    if (!leida->hay) return;
    comentario = leida->comentario;
  } else {
    // An incident test measured in several samples: the hint is the comment
    // of the lowest sample code (the live rows of one test differ only in
    // their sample), as the list's preloading reads it, so that the same
    // analysis gives the same hint whichever road reads it.
    odbc::TQuery q(*Nucleus->Conexion);
    consulta::Prepara(q,
                      "SELECT VALOR,COMENTARIO FROM AVALOR WHERE SID=:SID  AND FECHA=:FECHA AND BAJA=" +
                          Nucleus->T3000 + " AND PRUEBA=:PRUEBA ORDER BY MUESTRA",
                      {Param("SID", sid), Param("FECHA", fecha), Param("PRUEBA", Nucleus->INCI)});
    consulta::Cierra cierra{q};
    q.Open();
    if (q.Eof()) return;
    const odbc::TField* c = q.FindField("COMENTARIO");
    comentario = c && !c->IsNull() ? c->AsString() : std::string();
  }
  imagen = std::string("<img src=\"") + kImagenes + "warning.png\" title=\"" +
           listas::Html(cambiaidioma(comentario)) + "\" alt=\"Incidencia\">";
}

void TDMVEREDADU::CalculaWeb(const std::string& valor, std::string& imagen) const {
  imagen.clear();
  if (Trim(Nucleus->WEB).empty() && Trim(Nucleus->WEB1).empty()) return;
  imagen = valor.empty() ? Marca("nada.gif") : Marca("web.gif", "Marca de la web");
}

void TDMVEREDADU::CalculaBloqueo(const std::string& valor, std::string& imagen) const {
  imagen.clear();
  if (Trim(Nucleus->BLOQUEO).empty()) return;
  imagen = valor == "1" ? Marca("Candado.png", listas::TextoDeEstado('B')) : Marca("nada.gif");
}

void TDMVEREDADU::EnviaAviso() {
  const std::string documento = Tipos::StringFromFile(files::BesideProgram("aviso.htm"));
  Respuesta_.HTMLRespuesta = ProduceContent(documento, [this](const std::string& tag, const TStringList& p) {
    return PageProducerHTMLTag(tag, p);
  });
}
