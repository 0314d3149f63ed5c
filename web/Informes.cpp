// The module's report, document, evolution, catalogue and dispatch actions:
// each hands this request's state to its part (web/documents,
// web/catalogue, web/batches) and keeps in the answer what comes back. The
// session user is completed (CargaUSR) before the analysis is looked at, so
// that a report goes by the profile as it stands now.
#include "platform/cgi/PageProducer.h"
#include "web/DMVeredadu.h"
#include "web/batches/Lotes.h"
#include "web/catalogue/Catalogo.h"
#include "web/documents/Documentos.h"
#include "web/documents/Informes.h"

namespace {

// Runs `paso`; a refusal of the reports right leaves the error page without
// the request's details.
template <class Paso>
auto SinDetalleSiDenegado(TRespuesta& respuesta, Paso&& paso) {
  try {
    return paso();
  } catch (const documentos::EInformesDenegados&) {
    respuesta.Detalle = false;
    throw;
  }
}

}  // namespace

std::string TDMVEREDADU::PreparaInforme(std::int64_t sid, int fecha) {
  Respuesta_.NombreDescarga = documentos::NombreDescarga(sid, fecha);
  Respuesta_.HTMLPropio = std::string(1, '*');  // "*": the report is the file (a literal here trips GCC 12's -Wrestrict)
  SinDetalleSiDenegado(Respuesta_, [&] { documentos::ExigeVerInformes(Sesion_.Usuario); });
  const std::string fichero = documentos::FicheroInforme(Ajustes_.DirPDF, sid, fecha);
  CargaUSR();
  Sesion_.Usuario = documentos::PerfilDeInforme(*Nucleus, Sesion_.Usuario, sid);
  documentos::CompruebaAccesoInforme(*Nucleus, Sesion_.Usuario, CondicionAcceso(), sid, fecha);
  return fichero;
}

void TDMVEREDADU::HazInforme(std::int64_t sid, int fecha, const std::string& otras, char modo) {
  const std::string fichero = PreparaInforme(sid, fecha);
  const documentos::TInforme informe =
      documentos::HazInforme(*Nucleus, Sesion_.Usuario, sid, fecha, otras, modo, fichero);
  Respuesta_.HTMLPropio = informe.html;
  Respuesta_.FicheroEnvio = informe.fichero;
}

void TDMVEREDADU::NewHazInforme(std::int64_t sid, int fecha, const std::string&, char modo) {
  const std::string fichero = PreparaInforme(sid, fecha);
  const documentos::TInforme informe = documentos::NewHazInforme(*Nucleus, Sesion_.Usuario, sid, fecha, modo, fichero);
  Respuesta_.HTMLPropio = informe.html;
  Respuesta_.FicheroEnvio = informe.fichero;
}

bool TDMVEREDADU::EsperaLibre() {
  // One request per process: the flag is always free here.
  Ocupado = true;
  return true;
}

void TDMVEREDADU::HazPDF(std::int64_t sid, int fecha, const std::string& prueba) {
  Respuesta_.NombreDescarga = documentos::NombreDescarga(sid, fecha);
  Respuesta_.FicheroEnvio = SinDetalleSiDenegado(Respuesta_, [&] {
    documentos::ExigeVerInformes(Sesion_.Usuario);
    CargaUSR();
    return documentos::HazPDF(*Nucleus, Sesion_.Usuario, Ajustes_, CondicionAcceso(), sid, fecha, prueba);
  });
}

std::string TDMVEREDADU::Evoluciona(const std::string& pid, int pos) {
  const std::string cabecera = ProduceContent("<#CABECERA>", [this](const std::string& tag, const TStringList& p) {
    return PageProducerHTMLTag(tag, p);
  });
  return documentos::Evoluciona(*Nucleus, cabecera, Sesion_.Usuario.SesionID, CondicionAcceso(), pid, pos);
}

std::string TDMVEREDADU::HazCatalogo(bool publicado) {
  return catalogo::HazCatalogo(*Nucleus, Ajustes_, Peticion_.Campos, publicado);
}

std::string TDMVEREDADU::HazCatalogoM() { return catalogo::HazCatalogoM(*Nucleus, Ajustes_); }

void TDMVEREDADU::IniEnvios() {
  Respuesta_.HTMLRespuesta = lotes::IniEnvios(*Nucleus, Sesion_.Usuario, Ajustes_, Peticion_.Campos);
}

void TDMVEREDADU::HazLote(int fecha, char estado) {
  // The profile as it stands now, not as the session last saw it.
  CargaUSR();
  const lotes::TLote lote = SinDetalleSiDenegado(Respuesta_, [&] {
    return lotes::HazLote(*Nucleus, Sesion_.Usuario, Ajustes_, CondicionAcceso(), fecha, estado,
                          [this](std::int64_t s, int f) { return EsPendiente(s, f); });
  });
  if (lote.fichero.empty()) {
    Respuesta_.TextoAviso = lote.aviso;
    EnviaAviso();
    return;
  }
  Respuesta_.NombreDescarga = lotes::NombreLote(Sesion_.Usuario, fecha, estado);
  Respuesta_.FicheroEnvio = lote.fichero;
}
