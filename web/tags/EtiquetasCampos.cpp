// Page tags: request fields prepared for display ("<#_NAME key>"), the debug
// table of the request, and the variables of the access-condition formulas.
#include "foundation/text/Banderas.h"
#include "foundation/Fechas.h"
#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"
#include "web/tags/Etiquetas.h"
#include "web/session/Fichero.h"
#include "web/session/SesionId.h"

namespace {

// Escapes both cells itself, so callers pass raw text; text escaped beforehand would show its
// entities.
std::string FilaDebug(const std::string& name, const std::string& value) {
  return Format("<tr><td>%s</td><td>%s</td></tr>", Tipos::TrataHTML(name), Tipos::TrataHTML(value)) + "\r\n";
}

std::string Debug(const TPagina& pg) {
  // Without Detalle the tag is replaced by empty text and nothing reaches the log.
  if (!pg.respuesta.Detalle) return {};
  std::string r = "<table class=\"debug\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\">\r\n";
  r += FilaDebug("VERSION", "VeredADU " + Tipos::CalculaVersion());
  r += FilaDebug("ALIAS", files::ParamStr(1));
  // The table is also logged, so the id goes through SesionParaLog instead of being written as it
  // stands.
  r += FilaDebug("SESION", pg.sesion.Usuario.SesionID.empty() ? std::string() : SesionParaLog(pg.sesion.Usuario.SesionID, pg.sesion.Usuario.Codigo));
  r += FilaDebug("USR", pg.sesion.Usuario.Codigo);
  r += FilaDebug("ACCION", pg.peticion.Accion);
  r += FilaDebug("Plantilla", pg.ajustes.DirPlantillas);
  r += FilaDebug("Servidor", pg.ajustes.DirPrograma);
  r += FilaDebug("Página Principal"_w, pg.ajustes.PaginaPrincipal);
  const TStringList campos = sesion::CamposDecididos(pg.Campos(), pg.sesion);
  for (std::size_t i = 0; i < campos.Count(); ++i) {
    const std::string name = campos.Names(i);
    // Skipped before a row is built, which keeps secret fields out of both the page and the log.
    // The trim lets a name with blanks around it match too.
    if (EsCampoSecreto(Trim(name))) continue;
    r += FilaDebug(name, campos.ValueFromIndex(i));
  }
  r += "</table>\r\n";
  RegLOG().Registra(r);
  return r;
}

}  // namespace

namespace etiquetas {

std::string CampoMostrado(const TStringList& campos, const TListasPagina& listas, const std::string& campo,
                          const std::string& clave) {
  if (!clave.empty()) {
    // The field's own value is read as a list of name=value lines. With campo PARAMETROS and clave
    // X, X is sought inside PARAMETROS first, then as a request field of its own.
    std::string v = TStringList(campos.Values(campo)).Values(clave);
    if (v.empty()) v = campos.Values(clave);
    // Campos compares against this exact word for its ":C" mark, so the two must change together.
    if (banderas::EsSOSi(v)) v = "checked";
    return Tipos::TrataHTML(v);
  }
  // A computed special field is markup of its own builder.
  if (listas.CamposEspeciales) {
    const std::string especial = listas.CamposEspeciales(campo);
    // An empty answer means the field is not special, and the plain value below is used.
    if (!especial.empty()) return especial;
  }
  std::string v = campos.Values(campo);
  const int demo = Tipos::DemoCampo(campo);
  if (demo >= 0 && demo <= 14) {
    // The first part between bars wins, the second stands in when it is empty: "A|B" shows A, "|B"
    // shows B.
    const std::string primera = Tipos::ExtraeCampo(v, 1, '|');
    v = primera.empty() ? Tipos::ExtraeCampo(v, 2, '|') : primera;
  } else if (campo == "SEXO") {
    if (v == "H" || v == "1") v = "Hombre";
    else if (v == "M" || v == "2") v = "Mujer";
  } else if (campo == "FNAC") {
    int fecha = 0;
    // Only a whole number is converted; other text is shown as it came.
    if (TryStrToInt(v, fecha)) v = FechaToDDMMAAAA(fecha);
  }
  return Tipos::TrataHTML(v);
}


Valor Campos(const TPagina& pg, const std::string& t, const std::string& tag, const TStringList& p) {
  if (t == "DEBUG") return Debug(pg);
  if (tag.empty() || tag[0] != '_') return std::nullopt;
  const std::string nombre = UpperCase(tag.substr(1));
  std::string clave;
  char conversion = '\0';
  if (p.Count() > 0) {
    const std::string primero = UpperCase(p[0]);
    // A first parameter such as ":E" is a conversion, not a key, so a tag has one or the other
    // here.
    if (!primero.empty() && primero[0] == ':')
      conversion = primero.size() > 1 ? primero[1] : '\0';
    else
      clave = primero;
  }
  std::string v = CampoMostrado(sesion::CamposDecididos(pg.Campos(), pg.sesion), pg.listas, nombre, clave);
  // A check box's mark: "checked" for a yes value and nothing else, so that
  // the tag may stand outside quotes inside an input tag.
  if (!clave.empty() && p.Count() > 1 && UpperCase(p[1]) == ":C") return v == "checked" ? v : std::string();
  if (conversion == 'E') {
    try {
      // Works on the display text from CampoMostrado, not on the stored value. A text that is no
      // date becomes a message in the page instead of an exception that would end it.
      v = IntToStr(StrToFecha(v));
    } catch (const std::exception&) {
      v = "Error de Fecha";
    }
  }
  return v;
}

}  // namespace etiquetas
