// The handlers of the entries that carry their own check: the report
// verification code, the field lookup, the link of a stored request, the
// report links of the portal lists and the patient logins.
#include "foundation/Tipos.h"
#include "web/direct/Enlaces.h"
#include "web/direct/Pacientes.h"
#include "web/direct/Verificacion.h"
#include "web/dispatch/Contexto.h"
#include "web/dispatch/Manejadores.h"
#include "web/portal/IntentosPaciente.h"

namespace manejo {

namespace {

// The report links: the module's session check and report.
directas::TPasosEnlace PasosEnlace(TContexto& c) {
  return {[&c](std::string& motivo) { return c.modulo.CompruebaUSR("", c.peticion.IP, motivo); },
          [&c](std::int64_t sid, int fecha) {
            const TOcupado ocupado(c.modulo);
            return c.modulo.HazInforme(sid, fecha, "", 'x');
          }};
}

// What a link made: a refusal's text goes to the page's ERROR.
TContestacion Abre(TContexto& c, directas::TEnlace e) {
  if (!e.error.empty()) c.respuesta.TextoError = e.error;
  return std::move(e.contestacion);
}

// The patient logins: the module's session file, list and report.
directas::TPasosPaciente PasosPaciente(TContexto& c) {
  return {[&c] { return c.modulo.GrabaUso(); },
          [&c] {
            const TOcupado ocupado(c.modulo);
            c.modulo.PreparaListado();
          },
          [&c](std::int64_t sid, int fecha, const std::string& otras, bool ingles) {
            const TOcupado ocupado(c.modulo);
            return ingles ? c.modulo.NewHazInforme(sid, fecha, otras, 'x') : c.modulo.HazInforme(sid, fecha, otras, 'x');
          }};
}

}  // namespace

TContestacion CodigoVerificacion(TContexto& c, const TEntrada&) {
  const directas::TVerificacion v = directas::CodigoVerificacion(*c.nucleus, c.Campos());
  if (v.respuesta.empty()) return contesta::Plantilla{"wrong.htm"};
  if (!v.informe) return contesta::Hecha{v.respuesta, std::string()};
  // The report's file; without one, the stored answer.
  TContestacion informe = c.modulo.HazInforme(v.sid, v.fecha, "", 'x');
  c.nucleus->InsertLopd2("", "W");
  if (std::holds_alternative<contesta::Fichero>(informe)) return informe;
  return contesta::Hecha{v.respuesta, std::string()};
}

TContestacion BusquedaCampos(TContexto& c, const TEntrada&) {
  std::string motivo;
  if (!c.modulo.CompruebaUSR("", c.peticion.IP, motivo))
    return contesta::Hecha{Tipos::TrataHTML(directas::AccesoNoValido(c.sesion.Usuario, motivo)), std::string()};
  c.sesion.SesionAceptada = true;
  // The answer is data, never a page of its own.
  return contesta::Hecha{c.modulo.TrataRTabla(), "text/plain"};
}

TContestacion PeticionGuardada(TContexto& c, const TEntrada&) {
  const directas::TEnvio envio = directas::PeticionGuardada(
      *c.nucleus, c.ajustes, c.Campos(),
      [&c](const std::string& tag, const TStringList& p) { return c.modulo.PageProducerHTMLTag(tag, p); });
  if (envio.fichero.empty()) return contesta::Hecha{envio.pagina, std::string()};
  return contesta::Fichero{envio.fichero, std::string()};
}

TContestacion InformeKepla(TContexto& c, const TEntrada&) {
  return Abre(c, directas::InformeKepla(*c.nucleus, c.ajustes, c.Campos(), c.sesion, PasosEnlace(c)));
}

TContestacion InformeWeb1(TContexto& c, const TEntrada&) {
  return Abre(c, directas::InformeWeb1(*c.nucleus, c.ajustes, c.Campos(), c.sesion, PasosEnlace(c)));
}

TContestacion InformeWeb(TContexto& c, const TEntrada&) {
  return Abre(c, directas::InformeWeb(*c.nucleus, c.Campos(), c.sesion, PasosEnlace(c)));
}

TContestacion LoginPaciente(TContexto& c, const TEntrada& fila) {
  TIntentosPaciente intentos(c.ajustes, c.peticion.IP);
  return directas::LoginPaciente(*c.nucleus, c.Campos(), c.sesion, c.listado, entradas::PlantillaDe(fila.conduce),
                                 intentos, PasosPaciente(c));
}

namespace {
TContestacion Uno(TContexto& c, bool ingles) {
  TIntentosPaciente intentos(c.ajustes, c.peticion.IP);
  return directas::InformeUno(*c.nucleus, c.Campos(), c.sesion.Usuario, ingles, intentos, PasosPaciente(c));
}
}  // namespace

TContestacion InformeUno(TContexto& c, const TEntrada&) { return Uno(c, false); }

TContestacion InformeIngles(TContexto& c, const TEntrada&) { return Uno(c, true); }

}  // namespace manejo
