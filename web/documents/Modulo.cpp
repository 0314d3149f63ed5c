// The module's report, document, evolution, catalogue and dispatch actions:
// each hands this request's state to its part (web/documents,
// web/catalogue, web/batches) and answers what comes back: a file, a page,
// or the page's notice. The
// session user is completed (CargaUSR) before the analysis is looked at, so
// that a report goes by the profile as it stands now.
#include "platform/cgi/PageProducer.h"
#include "web/DMVeredadu.h"
#include "web/batches/Lotes.h"
#include "web/catalogue/Catalogo.h"
#include "web/documents/Documentos.h"
#include "web/documents/Informes.h"
#include "web/session/Fichero.h"

namespace {

// What the report producer answered: the report's file, downloaded under
// the analysis's name, or the page it made instead (none: no answer).
TContestacion DeInforme(const documentos::TInforme& informe, std::int64_t sid, int fecha) {
  if (!informe.fichero.empty()) return contesta::Fichero{informe.fichero, documentos::NombreDescarga(sid, fecha)};
  if (!informe.html.empty()) return contesta::Propia{informe.html};
  return contesta::Hecha{};
}

}  // namespace

std::string TDMVEREDADU::PreparaInforme(std::int64_t sid, int fecha) {
  documentos::ExigeVerInformes(Sesion_.Usuario);
  const std::string fichero = documentos::FicheroInforme(Ajustes_.DirPDF, sid, fecha);
  CargaUSR();
  Sesion_.Usuario = documentos::PerfilDeInforme(*Nucleus, Sesion_.Usuario, sid);
  documentos::CompruebaAccesoInforme(*Nucleus, Sesion_.Usuario, CondicionAcceso(), sid, fecha);
  return fichero;
}

TContestacion TDMVEREDADU::HazInforme(std::int64_t sid, int fecha, const std::string& otras, char modo) {
  const std::string fichero = PreparaInforme(sid, fecha);
  return DeInforme(documentos::HazInforme(*Nucleus, Sesion_.Usuario, sid, fecha, otras, modo, fichero), sid, fecha);
}

TContestacion TDMVEREDADU::NewHazInforme(std::int64_t sid, int fecha, const std::string&, char modo) {
  const std::string fichero = PreparaInforme(sid, fecha);
  return DeInforme(documentos::NewHazInforme(*Nucleus, Sesion_.Usuario, sid, fecha, modo, fichero), sid, fecha);
}

bool TDMVEREDADU::EsperaLibre() {
  // One request per process: the flag is always free here.
  Ocupado = true;
  return true;
}

void TDMVEREDADU::Libera() { Ocupado = false; }

TContestacion TDMVEREDADU::HazPDF(std::int64_t sid, int fecha, const std::string& prueba) {
  documentos::ExigeVerInformes(Sesion_.Usuario);
  CargaUSR();
  return contesta::Fichero{documentos::HazPDF(*Nucleus, Sesion_.Usuario, Ajustes_, CondicionAcceso(), sid, fecha, prueba),
                           documentos::NombreDescarga(sid, fecha)};
}

std::string TDMVEREDADU::Evoluciona(const std::string& pid, int pos) {
  const std::string cabecera = ProduceContent("<#CABECERA>", [this](const std::string& tag, const TStringList& p) {
    return PageProducerHTMLTag(tag, p);
  });
  return documentos::Evoluciona(*Nucleus, cabecera, Sesion_.Usuario.SesionID, CondicionAcceso(), pid, pos);
}

std::string TDMVEREDADU::HazCatalogo(bool publicado) {
  return catalogo::HazCatalogo(*Nucleus, Ajustes_, Campos(), publicado);
}

std::string TDMVEREDADU::HazCatalogoM() { return catalogo::HazCatalogoM(*Nucleus, Ajustes_); }

std::string TDMVEREDADU::IniEnvios() {
  return lotes::IniEnvios(*Nucleus, Sesion_.Usuario, Ajustes_, sesion::CamposDecididos(Campos(), Sesion_));
}

TContestacion TDMVEREDADU::HazLote(int fecha, char estado) {
  // The profile as it stands now, not as the session last saw it.
  CargaUSR();
  const lotes::TLote lote =
      lotes::HazLote(*Nucleus, Sesion_.Usuario, Ajustes_, CondicionAcceso(), fecha, estado,
                     [this](std::int64_t s, int f) { return EsPendiente(s, f); });
  if (lote.fichero.empty()) {
    Respuesta_.TextoAviso = lote.aviso;
    return contesta::Hecha{EnviaAviso(), std::string()};
  }
  return contesta::Fichero{lote.fichero, lotes::NombreLote(Sesion_.Usuario, fecha, estado)};
}
