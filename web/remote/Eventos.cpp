#include "web/remote/Eventos.h"

#include <algorithm>
#include <regex>
#include <vector>

#include "foundation/codes/Base64.h"
#include "foundation/text/Escapado.h"
#include "foundation/Log.h"
#include "platform/text/Cp1252.h"
#include "platform/base/Files.h"
#include "platform/net/Http.h"
#include "platform/base/SysUtils.h"
#include "platform/net/Xml.h"
#include "web/remote/Lector.h"

namespace remoto {

const char* const kNoEncontrado = "<html><body><br><h2>\xA1" "An\xE1lisis no encontrado!</h2></body></html>";

}  // namespace remoto

namespace {

// The parser refuses a text of more than 10,000,000 bytes; the envelope
// around the result text adds little.
constexpr std::size_t kMaxRespuesta = 10u << 20;

const char kEnvelope[] = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">";

TStringList CuerpoListado(const std::string& uri, const std::string& parametros, const std::string& centro) {
  TStringList b;
  b.Add("<?xml version=\"1.0\"?>");
  b.Add(kEnvelope);
  b.Add("<s:Body><ObtenerListado_Particular xmlns=\"" + escapa::XML(uri) + "\">");
  b.Add("<Parametros>" + escapa::XML(parametros) + "</Parametros><Centro>" + escapa::XML(centro) +
        "</Centro></ObtenerListado_Particular>");
  b.Add("</s:Body>");
  b.Add("</s:Envelope>");
  return b;
}

// The result text of a list answer with its markup restored; false when the
// answer is not well-formed or holds no result.
bool Resultado(const std::string& respuesta, std::string& resultado) {
  std::string texto;
  resultado.clear();
  if (!xml::TextoDe(respuesta, "obtenerlistado_particularresult", false, texto)) return false;
  resultado = cp1252::Utf8To1252(texto);
  return true;
}

// An answer in UTF-16 (with its byte order mark, or "<" as its first
// character) as UTF-8, its declaration saying so; any other answer as it
// came. A character beyond the Basic Multilingual Plane, which no
// Windows-1252 text holds, and a lone surrogate become U+FFFD.
std::string EnUtf8(const std::string& b) {
  if (b.size() < 2) return b;
  const auto u0 = static_cast<unsigned char>(b[0]), u1 = static_cast<unsigned char>(b[1]);
  bool grande;
  std::size_t i = 0;
  if (u0 == 0xFF && u1 == 0xFE) grande = false, i = 2;
  else if (u0 == 0xFE && u1 == 0xFF) grande = true, i = 2;
  else if (u0 == '<' && u1 == 0) grande = false;
  else if (u0 == 0 && u1 == '<') grande = true;
  else return b;
  auto unidad = [&](std::size_t k) {
    const auto a = static_cast<unsigned char>(b[k]), c = static_cast<unsigned char>(b[k + 1]);
    return grande ? (a << 8 | c) : (c << 8 | a);
  };
  std::string r;
  r.reserve(b.size());
  for (; i + 1 < b.size(); i += 2) {
    unsigned c = static_cast<unsigned>(unidad(i));
    if (c >= 0xD800 && c < 0xE000) {
      const bool par = c < 0xDC00 && i + 3 < b.size() && unidad(i + 2) >= 0xDC00 && unidad(i + 2) < 0xE000;
      if (par) i += 2;
      c = 0xFFFD;
    }
    cp1252::AppendUtf8(r, c);
  }
  if (r.compare(0, 5, "<?xml") == 0) {
    const std::size_t fin = r.find("?>");
    if (fin != std::string::npos)
      r.replace(0, fin, std::regex_replace(r.substr(0, fin), std::regex("encoding\\s*=\\s*([\"'])[^\"']*\\1"),
                                           "encoding=\"utf-8\""));
  }
  return r;
}

// The person's fields: the record's own, outside its analyses.
void LeePersona(TEventos& e, const remoto::Lector& l, remoto::Lector::Tramo persona,
                const std::vector<remoto::Lector::Tramo>& analisis) {
  e.NIF = l.Valor("NIF", persona, analisis);
  e.NOMBRE = l.Valor("NOMBRE", persona, analisis);
  e.APELLIDOS = l.Valor("APELLIDOS", persona, analisis);
  e.FNACIMIENTO = l.Valor("FNACIMIENTO", persona, analisis);
  e.SEXO = l.Valor("SEXO", persona, analisis);
}

// The analyses of a record: its Analisis elements or, in an answer that does
// not wrap them, the text from each Referencia to the next.
std::vector<remoto::Lector::Tramo> Analisis(const remoto::Lector& l, remoto::Lector::Tramo dentro) {
  if (l.Tiene("ANALISIS", dentro)) return l.Elementos("ANALISIS", dentro);
  return l.Elementos("REFERENCIA", dentro, true);
}

void LeeAnalisis(TEventos& e, const remoto::Lector& l, remoto::Lector::Tramo a) {
  e.REFERENCIA = l.Valor("REFERENCIA", a);
  e.FINGRESO = l.Valor("FINGRESO", a);
  e.FEMISION = l.Valor("FEMISION", a);
  e.ESTADO = l.Valor("ESTADO", a);
  e.CODIGOINTERNET = l.Valor("CODIGOINTERNET", a);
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
  // A SOAP fault comes with a status of 500: no answer to read.
  const bool correcto = r.error.empty() && r.estado >= 200 && r.estado < 300;
  if (r.error.empty() && !correcto) RegLOG().Registra("Error servicio remoto: HTTP " + IntToStr(r.estado));
  SinServicio = !correcto;
  // A longer answer than the parser reads is refused whole.
  if (correcto && !r.excedido) Respuesta = EnUtf8(r.cuerpo);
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
  b.Add("<s:Body> <ObtenerInforme_Particular xmlns=\"" + escapa::XML(URI) + "\">");
  b.Add("<Parametros>" + escapa::XML(referencia) + "|" + escapa::XML(fecha) + "</Parametros>");
  b.Add("<Centro>" + escapa::XML(centro) + "</Centro>");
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
  // The stream as an element of the answer, or inside an escaped result;
  // an answer without one (a result that holds some other text, a null
  // stream) holds no document.
  std::string base64;
  if (!xml::TextoDe(Respuesta, "stream", false, base64)) {
    std::string texto;
    if (!xml::TextoDe(Respuesta, "obtenerinforme_", true, texto)) return;
    const remoto::Lector l(texto);
    if (!l.Tiene("STREAM", l.Todo())) {
      RegLOG().Registra("Informe remoto sin documento");
      return;
    }
    base64 = l.Valor("STREAM", l.Todo());
  }
  for (char c : base64) {
    const auto u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '+' || c == '/' || c == '=' || c == '\r' || c == '\n' || c == ' '))
      return;  // not Base64: no document
  }
  std::string pdf = rebase64c(base64);
  // Only a PDF file is a report.
  if (pdf.compare(0, 5, "%PDF-") != 0) {
    RegLOG().Registra("Informe remoto que no es un PDF");
    return;
  }
  PDF = std::move(pdf);
}

namespace {

// The rows of one answer may repeat the person's fields for each analysis,
// but never grow far beyond the answer itself: more is a hostile answer.
bool DemasiadoLargas(std::size_t bytes, std::size_t respuesta) { return bytes > 4 * respuesta + (1u << 20); }

}  // namespace

void TEventos::SacaDatos() {
  Resultados.Clear();
  RegLOG().Registra("Sacadatos ");
  std::string t;
  if (!Resultado(Respuesta, t)) {
    // An answer without its result is no answer.
    if (Hecho && !SinServicio) RegLOG().Registra("Respuesta remota sin resultado");
    SinServicio = SinServicio || Hecho;
    return;
  }
  if (t.empty()) return;
  const remoto::Lector l(t);
  const std::vector<remoto::Lector::Tramo> analisis = Analisis(l, l.Todo());
  LeePersona(*this, l, l.Todo(), analisis);
  std::vector<std::string> filas;
  std::size_t bytes = 0;
  for (const remoto::Lector::Tramo& a : analisis) {
    if (!l.Tiene("REFERENCIA", a)) continue;
    LeeAnalisis(*this, l, a);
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
  std::string t;
  if (!Resultado(Respuesta, t)) {
    if (Hecho && !SinServicio) RegLOG().Registra("Respuesta remota sin resultado");
    SinServicio = SinServicio || Hecho;
    return filas;
  }
  const remoto::Lector l(t);
  std::size_t bytes = 0;
  for (const remoto::Lector::Tramo& p : l.Elementos("PACIENTE", l.Todo())) {
    const std::vector<remoto::Lector::Tramo> analisis = Analisis(l, p);
    LeePersona(*this, l, p, analisis);
    for (const remoto::Lector::Tramo& a : analisis) {
      LeeAnalisis(*this, l, a);
      std::string fila = REFERENCIA + "|" + FINGRESO + "|" + FEMISION + "|" + NIF + "|" + NOMBRE + "|" + APELLIDOS +
                         "|" + SEXO + "|" + FNACIMIENTO + "|" + ESTADO + "|" + CODIGOINTERNET;
      bytes += fila.size();
      if (DemasiadoLargas(bytes, t.size())) {
        RegLOG().Registra("Respuesta remota demasiado larga");
        filas->Clear();
        return filas;
      }
      filas->Add(std::move(fila));
    }
  }
  return filas;
}
