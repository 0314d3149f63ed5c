#include "web/channel/Canal.h"

#include <cstdlib>

#include "foundation/Base64.h"
#include "foundation/Cifra.h"
#include "foundation/Log.h"
#include "platform/text/Cp1252.h"
#include "platform/text/StringList.h"
#include "platform/base/SysUtils.h"
#include "web/WMVeredAdu.h"
#include "web/channel/SimpleBase.h"

namespace canal {

namespace {
std::string Entorno(const char* name, const char* def) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::string(v) : std::string(def);
}
}  // namespace

Ajustes LeeAjustes() {
  return {Entorno("YRWEB_CANAL_CLAVE", ""), Entorno("YRWEB_CANAL_USR", "AUTO"),
          Entorno("YRWEB_CANAL_CLAVE_BASE", "")};
}

bool EsOrigenValido(const std::string& base) {
  if (base.empty() || base.size() > 64) return false;
  for (char c : base) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
                    c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

bool EsSentenciaUnica(const std::string& sql) {
  // Both databases separate statements only with ";": a text without one
  // (other than at its end) is a single statement whatever its quoting, which
  // a scan of quotes cannot tell (PostgreSQL's E'\'' and $$...$$ strings, and
  // the PostgreSQL driver splits the text at its own reading of them).
  // Comments are refused as they always were.
  const std::size_t fin = sql.find_last_not_of(" \t;");
  if (fin == std::string::npos) return true;
  const std::string cuerpo = sql.substr(0, fin + 1);
  return cuerpo.find(';') == std::string::npos && cuerpo.find("--") == std::string::npos &&
         cuerpo.find("/*") == std::string::npos;
}

std::string TipoDeOrden(const std::string& orden) { return UpperCase(orden.substr(0, orden.find(' '))); }

}  // namespace canal

std::string COnvierteBD(const std::string& texto, const std::string& clave) {
  std::string t = texto;
  Cifra(clave, t);
  return Base64(t);
}

std::string RecuperaBD(const std::string& envelope, const std::string& clave) {
  std::string t = rebase64c(envelope);
  DesCifra(clave, t);
  return t;
}

std::string COnvierteBD(const std::string& texto) { return COnvierteBD(texto, canal::LeeAjustes().clave); }
std::string RecuperaBD(const std::string& envelope) { return RecuperaBD(envelope, canal::LeeAjustes().clave); }

namespace {

// The statement of a LIST or LIST2 request: its first "list " or "list2 "
// (any case) becomes "select ".
std::string ComoSelect(const std::string& orden, const std::string& palabra) {
  const std::size_t p = UpperCase(orden).find(palabra);
  if (p == std::string::npos) return orden;
  return orden.substr(0, p) + "select " + orden.substr(p + palabra.size());
}

}  // namespace

std::string TrataXCode(const std::string& xorder) {
  const canal::Ajustes ajustes = canal::LeeAjustes();
  if (ajustes.clave.empty()) {
    RegLOG().Registra("XORDER: canal sin clave configurada");
    return {};
  }
  std::string campo = xorder;
  for (char& c : campo)
    if (c == ' ') c = '+';
  const TStringList peticion(RecuperaBD(campo, ajustes.clave));
  const std::string base = peticion.Values("BASE");
  std::string orden = peticion.Values("ORDEN");
  const std::string tipo = canal::TipoDeOrden(orden);
  // Only the kind and the data source reach the log: statements and rows
  // may carry patient data.
  const bool conocido = tipo == "SELECT" || tipo == "LIST" || tipo == "LIST2";
  RegLOG().Registra("XORDER " + std::string(conocido ? tipo : "?") + " en " +
                    (canal::EsOrigenValido(base) ? base : std::string("?")));
  if (!conocido) return {};
  if (!canal::EsOrigenValido(base)) throw Exception("XORDER: origen de datos no válido"_w);
  if (!canal::EsSentenciaUnica(orden)) throw Exception("XORDER: solo se admite una sentencia");

  TSimple simple(ajustes.usuario + "|" + ajustes.password + "|" +
                 "Provider=MSDASQL.1;Persist Security Info=False;User ID=" + ajustes.usuario +
                 ";Data Source=" + base);
  simple.SoloLectura();
  std::string respuesta;
  if (tipo == "SELECT") {
    respuesta = COnvierteBD(simple.LeeRegistro(orden, true, true).Text(), ajustes.clave);
  } else if (tipo == "LIST") {
    orden = ComoSelect(orden, "LIST ");
    respuesta = COnvierteBD(simple.LeeTabla(orden, '|').Text(), ajustes.clave);
  } else {
    orden = ComoSelect(orden, "LIST2 ");
    respuesta = simple.LeeTabla(orden, '|').Text();
  }
  simple.SoloLecturaFin();
  RegLOG().Registra("XORDER respuesta de " + IntToStr(static_cast<std::int64_t>(respuesta.size())) + " bytes");
  return respuesta;
}
