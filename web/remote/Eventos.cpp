#include "web/remote/Eventos.h"

#include <algorithm>
#include <vector>

#include "foundation/Base64.h"
#include "foundation/Log.h"
#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "platform/net/Http.h"
#include "platform/base/SysUtils.h"
#include "platform/net/Xml.h"
#include "web/remote/Lector.h"

namespace remoto {

const char* const kNoEncontrado = "<html><body><br><h2>\xA1" "An\xE1lisis no encontrado!</h2></body></html>";

std::string Saca(const std::string& text, const std::string& tag) {
  const std::string mayus = UpperCase(text);
  const std::size_t p = mayus.find(tag);
  if (p == std::string::npos) return {};
  std::string vacia = tag;
  if (!vacia.empty() && vacia.back() == '>') vacia.replace(vacia.size() - 1, 1, "/>");
  const std::size_t v = mayus.find(vacia);
  if (v != std::string::npos && v < p) return {};
  const std::size_t ini = text.find('>', p);
  if (ini == std::string::npos) return {};
  const std::size_t fin = text.find('<', ini + 1);
  return text.substr(ini + 1, fin == std::string::npos ? std::string::npos : fin - ini - 1);
}

std::string Elimina(const std::string& text, const std::string& tag) {
  const std::size_t p = UpperCase(text).find(tag);
  return p == std::string::npos ? std::string() : text.substr(p);
}

}  // namespace remoto

namespace {

using remoto::Saca;

// A value inside an element of the request: the markup characters as references.
std::string EscapaXML(const std::string& s) {
  std::string r;
  for (char c : s) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      case '\'': r += "&apos;"; break;
      default:
        if (static_cast<unsigned char>(c) >= 32 || c == '\t') r += c;
    }
  }
  return r;
}

// The parser refuses a text of more than 10,000,000 bytes; the envelope
// around the result text adds little.
constexpr std::size_t kMaxRespuesta = 10u << 20;

const char kEnvelope[] = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">";

TStringList CuerpoListado(const std::string& uri, const std::string& parametros, const std::string& centro) {
  TStringList b;
  b.Add("<?xml version=\"1.0\"?>");
  b.Add(kEnvelope);
  b.Add("<s:Body><ObtenerListado_Particular xmlns=\"" + EscapaXML(uri) + "\">");
  b.Add("<Parametros>" + EscapaXML(parametros) + "</Parametros><Centro>" + EscapaXML(centro) +
        "</Centro></ObtenerListado_Particular>");
  b.Add("</s:Body>");
  b.Add("</s:Envelope>");
  return b;
}

// The result text of a list answer with its markup restored; empty when the
// answer is not well-formed or holds no result.
std::string Resultado(const std::string& respuesta) {
  std::string texto;
  if (!xml::TextoDe(respuesta, "obtenerlistado_particularresult", false, texto)) return {};
  return cp1252::Utf8To1252(texto);
}

void LeePersona(TEventos& e, remoto::Lector& l) {
  e.NIF = l.Saca("<NIF>");
  e.NOMBRE = l.Saca("<NOMBRE>");
  e.APELLIDOS = l.Saca("<APELLIDOS>");
  e.FNACIMIENTO = l.Saca("<FNACIMIENTO>");
  e.SEXO = l.Saca("<SEXO>");
}

}  // namespace

void TEventos::CargaDatos(const std::string& dirPrograma) {
  TStringList datos;
  try {
    datos.LoadFromFile(files::FindIgnoreCase(dirPrograma, "kepla.txt"));
  } catch (const std::exception&) {
    datos.Clear();
  }
  IP = Trim(datos.Values("IP"));
  PORT = StrToIntDef(Trim(datos.Values("PORT")), 0);
  CENTRO = Trim(datos.Values("CENTRO"));
  if (!Trim(datos.Values("URI")).empty()) URI = Trim(datos.Values("URI"));
  const int espera = StrToIntDef(Trim(datos.Values("ESPERA")), 0);
  if (espera > 0 && espera <= 300) Espera = espera;
}

void TEventos::Envia(const std::string& operacion, const TStringList& cuerpo) {
  // Every line ends with CR LF, and the body ends with one more.
  std::string texto;
  for (std::size_t i = 0; i < cuerpo.Count(); ++i) texto += cuerpo[i] + "\r\n";
  texto += "\r\n";
  texto = cp1252::ToUtf8(texto);
  Respuesta.clear();
  Hecho = false;
  const std::vector<std::string> cabeceras = {
      "Host: " + IP, "Content-Type: text/xml; charset=utf-8", "Connection: close",
      "SOAPAction: \"" + URI + "IInformeNET/" + operacion + "\""};
  http::Limites limites;
  limites.esperaTotal = Espera;
  limites.esperaConexion = std::min(Espera, 10);
  limites.maxBytes = kMaxRespuesta;
  RegLOG().Registra("conectado " + IP);
  const http::Respuesta r = http::Post(IP, PORT, "/WS_Informes/InformeNET.svc", cabeceras, texto, limites);
  if (!r.error.empty()) RegLOG().Registra("Error servicio remoto: " + r.error);
  SinServicio = !r.error.empty();
  // A longer answer than the parser reads is refused whole.
  if (!r.excedido) Respuesta = r.cuerpo;
  RegLOG().Registra("desconectados");
  Hecho = true;
}

void TEventos::Conecta(const std::string& parametros, const std::string& centro) {
  Resultados.Clear();
  Envia("ObtenerListado_Particular", CuerpoListado(URI, parametros, centro));
  SacaDatos();
}

std::unique_ptr<TStringList> TEventos::ConectaMuchos(const std::string& parametros, const std::string& centro) {
  Envia("ObtenerListado_Particular", CuerpoListado(URI, parametros, centro));
  return SacaDatos2();
}

void TEventos::ConectaPDF(const std::string& centro, const std::string& referencia, const std::string& fecha) {
  PDF.clear();
  TStringList b;
  b.Add("<?xml version=\"1.0\"?>");
  b.Add(kEnvelope);
  b.Add("<s:Body> <ObtenerInforme_Particular xmlns=\"" + EscapaXML(URI) + "\">");
  b.Add("<Parametros>" + EscapaXML(referencia) + "|" + EscapaXML(fecha) + "</Parametros>");
  b.Add("<Centro>" + EscapaXML(centro) + "</Centro>");
  b.Add("<IncluirAdjuntos>true</IncluirAdjuntos>");
  b.Add("<Stream></Stream>");
  b.Add("</ObtenerInforme_Particular>");
  b.Add("</s:Body>");
  b.Add("</s:Envelope>");
  Envia("ObtenerInforme_Particular", b);
  if (UpperCase(Respuesta).find("ERRORANALISIS") != std::string::npos) {
    Respuesta = remoto::kNoEncontrado;
    return;
  }
  std::string texto;
  if (!xml::TextoDe(Respuesta, "obtenerinforme_", true, texto, "stream")) return;
  // The stream as an element of the answer, or inside an escaped result.
  const std::string dentro = Saca(texto, "<STREAM>");
  const std::string base64 = dentro.empty() ? texto : dentro;
  for (char c : base64) {
    const auto u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '+' || c == '/' || c == '=' || c == '\r' || c == '\n' || c == ' '))
      return;  // not Base64: no document
  }
  PDF = rebase64c(base64);
}

namespace {

// The rows of one answer may repeat the person's fields for each analysis,
// but never grow far beyond the answer itself: more is a hostile answer.
bool DemasiadoLargas(std::size_t bytes, std::size_t respuesta) { return bytes > 4 * respuesta + (1u << 20); }

}  // namespace

void TEventos::SacaDatos() {
  Resultados.Clear();
  RegLOG().Registra("Sacadatos ");
  const std::string t = Resultado(Respuesta);
  if (t.empty()) return;
  remoto::Lector l(t);
  LeePersona(*this, l);
  std::vector<std::string> filas;
  std::size_t bytes = 0;
  for (l.AvanzaA("<REFERENCIA>", 0); !l.Fin(); l.AvanzaA("<REFERENCIA>", l.Posicion() + 1)) {
    REFERENCIA = l.Saca("<REFERENCIA>");
    FINGRESO = l.Saca("<FINGRESO>");
    FEMISION = l.Saca("<FEMISION>");
    ESTADO = l.Saca("<ESTADO>");
    filas.push_back(FINGRESO + "|" + REFERENCIA + "|" + FEMISION + "|" + ESTADO);
    bytes += filas.back().size();
    if (DemasiadoLargas(bytes, t.size())) {
      RegLOG().Registra("Respuesta remota demasiado larga");
      return;
    }
  }
  std::sort(filas.begin(), filas.end());
  for (auto& f : filas) Resultados.Add(std::move(f));
}

std::unique_ptr<TStringList> TEventos::SacaDatos2() {
  auto filas = std::make_unique<TStringList>();
  RegLOG().Registra("Sacadatos 2");
  const std::string t = Resultado(Respuesta);
  remoto::Lector l(t);
  std::size_t bytes = 0;
  for (l.AvanzaA("<PACIENTE>", 0); !l.Fin(); l.AvanzaA("<PACIENTE>", l.Posicion() + 1)) {
    LeePersona(*this, l);
    for (;;) {
      REFERENCIA = l.Saca("<REFERENCIA>");
      FINGRESO = l.Saca("<FINGRESO>");
      FEMISION = l.Saca("<FEMISION>");
      ESTADO = l.Saca("<ESTADO>");
      CODIGOINTERNET = l.Saca("<CODIGOINTERNET>");
      std::string fila = REFERENCIA + "|" + FINGRESO + "|" + FEMISION + "|" + NIF + "|" + NOMBRE + "|" + APELLIDOS +
                         "|" + SEXO + "|" + FNACIMIENTO + "|" + ESTADO + "|" + CODIGOINTERNET;
      bytes += fila.size();
      if (DemasiadoLargas(bytes, t.size())) {
        RegLOG().Registra("Respuesta remota demasiado larga");
        filas->Clear();
        return filas;
      }
      filas->Add(std::move(fila));
      const std::size_t fin = l.Busca("</ANALISIS>", l.Posicion());
      l.Salta(fin == std::string::npos ? fin : fin + 11);
      // The next analysis only when it follows at once.
      if (!l.EmpiezaCon("<ANALISIS>")) break;
    }
    if (l.Fin()) break;
  }
  return filas;
}
