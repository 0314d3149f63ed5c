#include "web/channel/Canal.h"

#include <cstdlib>

#include "foundation/codes/Base64.h"
#include "foundation/codes/Cifra.h"
#include "foundation/Enteros.h"
#include "foundation/Log.h"
#include "platform/text/Cp1252.h"
#include "platform/text/StringList.h"
#include "platform/base/SysUtils.h"
#include "web/ErroresWeb.h"
#include "web/WMVeredAdu.h"
#include "web/channel/SimpleBase.h"

namespace canal {

namespace {
std::string Entorno(const char* name, const char* def) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::string(v) : std::string(def);
}

// A bound of the environment: a positive whole number (held to `tope`), or
// `def` when unset or not one; the name of a setting that is not one is noted.
long long Limite(const char* name, long long def, long long tope, std::string& noValidos) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return def;
  bool valido = false;
  const long long n = enteros::LeeAcotado(v, tope, &valido);
  if (valido && n > 0) return n;
  noValidos += noValidos.empty() ? name : std::string(" ") + name;
  return def;
}
}  // namespace

Ajustes LeeAjustes() {
  Ajustes a;
  a.clave = Entorno("YRWEB_CANAL_CLAVE", "");
  a.usuario = Entorno("YRWEB_CANAL_USR", "AUTO");
  a.password = Entorno("YRWEB_CANAL_CLAVE_BASE", "");
  a.maxBytes = static_cast<std::size_t>(Limite("YRWEB_CANAL_MAX_BYTES", 16LL * 1024 * 1024, 1LL << 30, a.noValidos));
  a.maxSegundos = static_cast<int>(Limite("YRWEB_CANAL_MAX_SEGUNDOS", 30, 24 * 3600, a.noValidos));
  return a;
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
  if (!ajustes.noValidos.empty())
    RegLOG().Registra("XORDER: valor no válido en "_w + ajustes.noValidos + "; se usa el de omisión"_w);

  TSimple simple(ajustes.usuario + "|" + ajustes.password + "|" +
                 "Provider=MSDASQL.1;Persist Security Info=False;User ID=" + ajustes.usuario +
                 ";Data Source=" + base);
  // The answer sent holds at most maxBytes: an enciphered one is the Base64
  // (four bytes for three) of its text.
  simple.Limita(tipo == "LIST2" ? ajustes.maxBytes : ajustes.maxBytes / 4 * 3, ajustes.maxSegundos);
  simple.SoloLectura();
  std::string respuesta;
  try {
    if (tipo == "SELECT") {
      respuesta = COnvierteBD(simple.LeeRegistro(orden, true, true).Text(), ajustes.clave);
    } else if (tipo == "LIST") {
      orden = ComoSelect(orden, "LIST ");
      respuesta = COnvierteBD(simple.LeeTabla(orden, '|').Text(), ajustes.clave);
    } else {
      orden = ComoSelect(orden, "LIST2 ");
      respuesta = simple.LeeTabla(orden, '|').Text();
    }
  } catch (const ERespuestaExcedida& e) {
    const std::string limite = std::to_string(ajustes.maxBytes) + " bytes";
    RegLOG().Registra("XORDER rechazada: la respuesta pasa de " + limite + " (" + e.what() + ")");
    throw EMensajeWeb("La respuesta pasa del tamaño máximo del canal ("_w + limite + ")");
  } catch (const ESentenciaAgotada& e) {
    const std::string limite = std::to_string(ajustes.maxSegundos) + " s";
    RegLOG().Registra("XORDER rechazada: la sentencia pasa de " + limite + " (" + e.what() + ")");
    throw EMensajeWeb("La consulta pasa del tiempo máximo del canal ("_w + limite + ")");
  }
  simple.SoloLecturaFin();
  RegLOG().Registra("XORDER respuesta de " + IntToStr(static_cast<std::int64_t>(respuesta.size())) + " bytes");
  return respuesta;
}
