// The patient lookup of the request pages: the laboratory's patient host
// (one request line over TCP, name=value lines back) or table PACIENTE.
#include "web/requests/Solicitudes.h"

#include <cctype>

#include "foundation/Log.h"
#include "foundation/Tipos.h"
#include "labcore/Nucleus.h"
#include "platform/base/SysUtils.h"
#include "platform/net/Tcp.h"
#include "web/Fila.h"
#include "web/Peticion.h"
#include "web/session/SesionId.h"

namespace {

// The host exchange: connect, one line, the answer until the host closes.
constexpr int kConexionMs = 5000;
constexpr int kLecturaMs = 5000;
constexpr std::size_t kMaxRespuesta = 64 * 1024;

// Fields that say who is asking and what for: neither a host answer nor a
// patient row may replace them.
bool Protegido(const std::string& nombre) {
  static const char* const kCampos[] = {"ACCION", "ACCIONID", "SESIONID", "IP", "USR", "INTRANET",
                                        "CLAVE", "PASSWORD", "XCITA", "MODO"};
  for (const char* c : kCampos)
    if (SameText(nombre, c)) return true;
  return EsCampoSecreto(nombre);
}

bool EsNombreCampo(const std::string& s) {
  if (s.empty() || s.size() > 40) return false;
  for (char ch : s)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') return false;
  return true;
}

}  // namespace

namespace solicitudes {

TPaciente BuscaPaciente(TNucleus& n, const TStringList& campos) {
  TPaciente paciente;
  const TStringList ajustes(
      n.Leetexto("SELECT LIBRE FROM CONSTS WHERE BLOQUE='SISTEMA' AND ITEMS='HOST'"));
  const std::string direccion = Trim(ajustes.Values("HOSTADDR"));
  const int puerto = StrToIntDef(Trim(ajustes.Values("HOSTPORT")), 0);
  std::string campo = Trim(ajustes.Values("HOSTFLD"));
  if (campo.empty()) campo = "PID";
  // The value travels as one line: control characters are left out.
  std::string valor = UnaLinea(Trim(campos.Values(campo)));
  if (SameText(campo, "PID") && valor == "-") valor.clear();
  if (!direccion.empty() && puerto > 0 && !valor.empty() && EsNombreCampo(campo)) {
    TClienteTcp cnx;
    try {
      cnx.Conecta(direccion, puerto, kConexionMs);
      cnx.Envia(campo + "=" + valor + "\r\n", kConexionMs);
      const TStringList respuesta(cnx.LeeHastaCierre(kLecturaMs, kMaxRespuesta));
      cnx.Desconecta();
      if (!AnsiSameText(Trim(respuesta.Values(campo)), valor)) {
        RegLOG().Registra("Paciente no encontrado en el host: " + campo);
        return paciente;
      }
      for (const std::string& linea : respuesta) {
        const std::size_t eq = linea.find('=');
        if (eq == std::string::npos) continue;
        const std::string nombre = Trim(linea.substr(0, eq));
        if (!EsNombreCampo(nombre) || Protegido(nombre)) continue;
        paciente.campos.emplace_back(UpperCase(nombre), UnaLinea(linea.substr(eq + 1)));
      }
      paciente.hay = true;
      return paciente;
    } catch (const std::exception& e) {
      RegLOG().Registra(std::string("Host de pacientes: ") + e.what());
      cnx.Desconecta();
    }
  }
  TFila f(n, "SELECT * FROM PACIENTE WHERE PID=:PID AND BAJA=" + n.T3000, {Param("PID", valor)});
  paciente.hay = f.Existe();
  for (std::size_t i = 0; i < f.Columnas(); ++i) {
    const std::string nombre = UpperCase(f.NombreColumna(i));
    // The patient's password (PWD) and the request's own fields stay out.
    if (Protegido(nombre)) continue;
    std::string v = paciente.hay ? f.Texto(nombre) : std::string();
    if (v == "*") v.clear();
    paciente.campos.emplace_back(nombre, std::move(v));
  }
  return paciente;
}

TCampos DemosPorDefecto(const TUSRWEB& usuario, const TStringList& campos) {
  TCampos r;
  for (int i = 0; i < 10; ++i) {
    const std::string k = "DEMO" + IntToStr(i);
    if (campos.Values(k).empty()) r.emplace_back(k, usuario.Demos[static_cast<std::size_t>(i)]);
  }
  return r;
}

}  // namespace solicitudes
